/*
 * Words a level's difficulty, picks its badge class and loads pictures as sprites. The text and
 * the badge both start from OwnDifficultyText, so a text the level states itself outranks the
 * record's class and number in both.
 */
#include "play/LevelInfo.hpp"

#include "engine/ImageFile.hpp"

#include <algorithm>
#include <cctype>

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

// Points into the record, so the result is valid only while info.pack stays unchanged. An empty
// text counts as none.
const std::string* OwnDifficultyText(const LevelInfo& info) {
    return info.pack && info.pack->levelText && !info.pack->levelText->empty() ? &*info.pack->levelText
                                                                               : nullptr;
}

// The class name must end where a word does, and letter case does not matter: "hd Lv.13" gives HD,
// while "INSANE" starts with IN but goes on with S and gives nothing.
std::optional<LevelInfo::HarderLV> OwnDifficultyClass(const std::string& text) {
    for (int i = 0; i < 5; ++i) {
        const auto lv = static_cast<LevelInfo::HarderLV>(i);
        const std::string_view name = LevelInfo::HarderName(lv);
        const bool named = text.size() >= name.size() &&
                           std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) {
                               return a == std::toupper(static_cast<unsigned char>(b));
                           });
        if (named &&
            (text.size() == name.size() || !std::isalnum(static_cast<unsigned char>(text[name.size()])))) {
            return lv;
        }
    }
    return std::nullopt;
}

std::optional<LevelInfo::HarderLV> DifficultyBadgeClass(const LevelInfo& info) {
    const std::string* own = OwnDifficultyText(info);
    return own != nullptr ? OwnDifficultyClass(*own) : std::optional(info.levelHarderLv);
}

std::string DifficultyText(const LevelInfo& info) {
    if (const std::string* own = OwnDifficultyText(info)) {
        return *own;
    }
    return std::string(LevelInfo::HarderName(info.levelHarderLv)) + "  Lv." +
           (info.levelHarder == -1 ? std::string("?") : std::to_string(info.levelHarder));
}

std::shared_ptr<const Sprite> LevelInfo::GetSprite(const std::string& path,
                                                   const std::optional<ImageFit>& fit) {
    ImageSize fileSize;
    auto image = std::make_shared<const Image>(LoadImageFile(path, fit, &fileSize));
    // Scaled by the reduction, so the size in world units holds: a file 4000 pixels wide decoded
    // at 2000 gets 50 pixels per unit, and both make 40 units.
    const float pixelsPerUnit =
        100.0f * static_cast<float>(image->width) / static_cast<float>(fileSize.width);
    return Sprite::FromImage(std::move(image), pixelsPerUnit);
}

} // namespace tovi
