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

std::shared_ptr<const Sprite> LevelInfo::GetSprite(const std::string& path) {
    return Sprite::FromImage(std::make_shared<const Image>(LoadImageFile(path)));
}

} // namespace tovi
