// The level record: what a play's request holds of its level, and so what the play scene, the
// pause menu and the result screen read about it. Filled by level reading (LevelReading.hpp) from
// a level folder or from a built-in level.
#pragma once

#include "chart/Chart.hpp"
#include "chart/ChartEffects.hpp"
#include "engine/ImageFile.hpp"
#include "engine/Sprite.hpp"
#include "engine/audio/AudioClip.hpp"
#include "play/PackInfo.hpp"
#include "play/PlayRequest.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

class LevelInfo {
public:
    enum class HarderLV : int32_t { EZ = 0, HD = 1, IN = 2, AT = 3, SP = 4 };

    // "EZ", "HD", "IN", "AT" or "SP": the difficulty text is this + "  Lv." + the level number.
    static std::string_view HarderName(HarderLV lv);

    // A folder level chosen in the menu: a new record is read and played as `request` asks
    // (StartLoad). Returns the record, which tells why it could not be read if it could not.
    static std::shared_ptr<LevelInfo> LoadLevelInfo(std::string resPath, std::string musicName,
                                                    int32_t levelHarder, HarderLV levelHarderLv,
                                                    bool encryptChart, std::string levelInfo,
                                                    PlayRequest request);
    // A built-in level: its chart text, music and pictures come with the program.
    static std::shared_ptr<LevelInfo>
    LoadLevelInfo(std::string musicName, AudioClipPtr music, std::string chart,
                  std::shared_ptr<const Sprite> illustration, std::shared_ptr<const Sprite> illustrationBlur,
                  std::string levelInfo, int32_t levelHarder, HarderLV levelHarderLv, bool encryptChart,
                  std::string type, PlayRequest request);

    // Reads the folder level (`self`) and asks for the play scene with the request made for it; a
    // level that cannot be read shows its short message (when it has one) and goes back to the
    // menu.
    static void StartLoad(const std::shared_ptr<LevelInfo>& self, PlayRequest request);
    // Reads the built-in level's text by its type and asks for the play scene.
    static void StartLoadSimple(const std::shared_ptr<LevelInfo>& self, std::string_view type,
                                PlayRequest request);
    // Plays the request's level again: the play scene is reloaded with the chart already read.
    static void Restart(PlayRequest request);
    // Drops `chart`, the text, once `Chart` has been read from it.
    void ReleaseChartText();

    // The image file as a sprite of the whole picture, pivot at the centre, 100 pixels per unit
    // of the file's own size. Raises FileError when the file cannot be read and ImageError when
    // it is not an image. With `fit` the picture is reduced as it is decoded, and the sprite
    // keeps the size in world units that the whole picture would have.
    static std::shared_ptr<const Sprite> GetSprite(const std::string& path,
                                                   const std::optional<ImageFit>& fit = std::nullopt);

    // Illustrations cover the screen and are shown on the result screen; the largest screen
    // drawn on is 3840 x 2160, so more pixels than cover it are never needed.
    static constexpr ImageFit kIllustrationFit{3840, 2160, ImageFit::Mode::Cover};

    // The level folder (no trailing separator); absent for a built-in level.
    std::optional<std::string> ResourcesPath;
    // The chart file's text as UTF-8, decrypted when the level was encrypted; let go once the
    // level has been read for play (StartLoad, StartLoadSimple), as a chart's text can be large.
    std::optional<std::string> chart;
    // The chart read from `chart`; absent until reading succeeds.
    std::shared_ptr<const tovi::Chart> Chart;
    // The music of a built-in level; absent for a folder level (the play scene loads the file).
    AudioClipPtr music;
    std::shared_ptr<const Sprite> illustration;
    // The play background; the same sprite as `illustration`.
    std::shared_ptr<const Sprite> illustrationBlur;
    std::string musicName;
    // Two comma-separated descriptive fields from the folder name.
    std::string levelInfo{"Unknown,Unknown"};
    HarderLV levelHarderLv{HarderLV::EZ};
    // The level number from the folder name; -1 when it gives none.
    int32_t levelHarder{-1};
    // MD5 of `chart` as 32 lowercase hex digits: the chart's identity for stored best scores.
    std::string levelMd5;
    // The chart file holds encrypted text; cleared once decrypted.
    bool EncryptedChart{false};
    // What the folder's pack info file says, when it has one: its files, offset and preview.
    std::optional<PackInfo> pack;
    // The effects and background videos of the folder's extra.json, when it has one (with the
    // warnings of what was left out); absent for a built-in level and a folder without one.
    std::shared_ptr<const ChartEffects> effects;

    // Why reading the level failed: the cause (also in the log) and its finer detail, for the
    // command line; absent while reading has not failed.
    struct LoadFailure {
        std::string cause;
        std::string detail;
    };
    std::optional<LoadFailure> loadFailure;
};

// The difficulty text the level states itself (a pack's "HD Lv.13"), or null: such a text is
// shown alone, without the menu's class.
const std::string* OwnDifficultyText(const LevelInfo& info);
// The class a level's own difficulty text begins with ("HD Lv.13" is HD), whose colour its badge
// takes; nothing for a text that names none, which is shown without a badge.
std::optional<LevelInfo::HarderLV> OwnDifficultyClass(const std::string& text);
// The class whose badge the difficulty text sits on: the one the level's own text names, the
// chosen class for a level without one, nothing for an own text that names no class.
std::optional<LevelInfo::HarderLV> DifficultyBadgeClass(const LevelInfo& info);
// The difficulty text of play and the result screen: the level's own, else the class name, two
// spaces, "Lv." and the level number ("?" without one).
std::string DifficultyText(const LevelInfo& info);

} // namespace tovi
