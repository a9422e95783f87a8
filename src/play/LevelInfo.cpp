/*
 * Gives a difficulty its short name and loads a picture as a sprite whose world size doesn't
 * depend on how far decoding reduced it.
 */
#include "play/LevelInfo.hpp"

#include "engine/ImageFile.hpp"

namespace tovi {

std::string_view LevelInfo::HarderName(HarderLV lv) {
    switch (lv) {
    case HarderLV::EZ:
        return "EZ";
    case HarderLV::HD:
        return "HD";
    case HarderLV::IN:
        return "IN";
    case HarderLV::AT:
        return "AT";
    case HarderLV::SP:
        return "SP";
    }
    return "?";
}

std::shared_ptr<const Sprite> LevelInfo::GetSprite(const std::string& path,
                                                   const std::optional<ImageFit>& fit) {
    ImageSize fileSize;
    auto image = std::make_shared<const Image>(LoadImageFile(path, fit, &fileSize));
    // A file 7680 wide decoded to 3840 gets 50 pixels per unit: 3840 / 50 is 76.8 units, the same
    // as 7680 / 100.
    const float pixelsPerUnit =
        100.0f * static_cast<float>(image->width) / static_cast<float>(fileSize.width);
    return Sprite::FromImage(std::move(image), pixelsPerUnit);
}

} // namespace tovi
