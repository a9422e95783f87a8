/*
 * Reads a level folder, its large picture or its stored best score for the menu, in three entry
 * points that build on one another. ReadLevelDetails loads the whole folder and records the
 * chart's digest, its judged note count and the illustration's path. ReadLevelPreview can later
 * make the large picture from that path alone, and FindStoredBest uses digest and count as the
 * score's key.
 */
#include "ui/LevelDetails.hpp"

#include "engine/ImageFile.hpp"
#include "engine/ImageResize.hpp"
#include "engine/Log.hpp"
#include "engine/prefs/Prefs.hpp"
#include "play/LevelInfo.hpp"
#include "play/LevelReading.hpp"
#include "play/ScoreManager.hpp"

namespace tovi {
namespace {

// Adds up both sides of each line without the fake notes: three above, one of them fake, and two
// below give 4. The result is part of the key scores are looked up under, so counting differently
// would lose sight of bests already stored.
int32_t JudgedNotes(const Chart& chart) {
    int32_t count = 0;
    for (const JudgeLineSet& line : chart.judgeLineList) {
        for (const auto* notes : {&line.notesAbove, &line.notesBelow}) {
            for (const NoteData& note : *notes) {
                count += note.isFake ? 0 : 1;
            }
        }
    }
    return count;
}

std::shared_ptr<const Image> Cover(const Image& source, int width, int height) {
    return std::make_shared<const Image>(ResizeToCover(source, width, height));
}

} // namespace

LevelDetails ReadLevelDetails(const std::filesystem::path& folder, bool withPreview) {
    LevelDetails details;
    LevelInfo info;
    info.ResourcesPath = folder.string();
    LevelReadDetails read;
    try {
        ReadLevelFolder(info, &read, BadRows::ListOnly);
    } catch (const LevelLoadError& e) {
        // Returning here leaves md5 empty, so FindStoredBest finds nothing for such a level.
        details.problem = e.PlayerMessage().value_or(e.what());
        return details;
    }
    details.format = read.detected.format;
    details.md5 = info.levelMd5;
    details.noteCount = info.Chart ? JudgedNotes(*info.Chart) : 0;
    details.chartFile = read.chartFile;
    details.illustrationFile = read.illustrationFile;
    details.pack = info.pack;
    if (info.illustration && info.illustration->texture) {
        const Image& picture = *info.illustration->texture;
        details.thumbnail = Cover(picture, kThumbnailWidth, kThumbnailHeight);
        if (withPreview) {
            details.preview = Cover(picture, kPreviewWidth, kPreviewHeight);
        }
    }
    return details;
}

std::shared_ptr<const Image> ReadLevelPreview(const std::string& illustrationFile) {
    try {
        // Reduced while it is decoded, so a large illustration never costs its full size here.
        const ImageFit fit{kPreviewWidth, kPreviewHeight, ImageFit::Mode::Cover};
        return Cover(LoadImageFile(illustrationFile, fit), kPreviewWidth, kPreviewHeight);
    } catch (const Error& e) {
        Log::Warning(e.Describe());
    } catch (const std::exception& e) {
        Log::Warning(illustrationFile + ": " + e.what());
    }
    return nullptr;
}

std::optional<StoredBest> FindStoredBest(const LevelDetails& details, PlayInput input) {
    if (details.md5.empty() || details.problem) {
        return std::nullopt;
    }
    // Asking for the key first keeps a level never scored apart from one with a stored score of 0.
    if (!Prefs::HasKey(ScoreManager::LevelScoreKey(details.md5, details.noteCount, input))) {
        return std::nullopt;
    }
    try {
        const int32_t score = ScoreManager::GetLevelScore(details.md5, details.noteCount, input);
        return StoredBest{score, RankOfScore(score)};
    } catch (const ScoreReadError& e) {
        Log::Warning(e.Describe());
        return std::nullopt;
    }
}

} // namespace tovi
