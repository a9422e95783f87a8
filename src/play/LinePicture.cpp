/*
 * Finds the image a judge line brings of its own and decodes it into one sprite or a full set of
 * animation frames. LoadLinePicture asks LinePicturePath first, so a line without its own picture
 * gets an empty result with no file read and nothing logged.
 */
#include "play/LinePicture.hpp"

#include "engine/Error.hpp"
#include "engine/ImageFile.hpp"
#include "engine/Log.hpp"
#include "play/LevelInfo.hpp"

namespace tovi {

std::optional<std::string> LinePicturePath(const JudgeLineSet& set) {
    if (!set.useCustom || !set.customSet || !set.customSet->customLineImage) {
        return std::nullopt;
    }
    const std::string& path = *set.customSet->customLineImage;
    if (path.empty() || path == "null") {
        return std::nullopt;
    }
    return path;
}

LinePicture LoadLinePicture(const JudgeLineSet& set) {
    const std::optional<std::string> path = LinePicturePath(set);
    if (!path) {
        return {};
    }
    try {
        if (!set.isGif.value_or(false)) {
            return {LevelInfo::GetSprite(*path), nullptr};
        }
        // Frames are made whole at load: showing another one during play makes nothing.
        std::shared_ptr<const SpriteFrames> frames = SpriteFrames::FromAnimation(LoadAnimationFile(*path));
        // Braced initialisers run left to right, so the first frame is taken before `frames` is
        // moved from; the other order would dereference a null pointer.
        return {frames->frames.front(), std::move(frames)};
    } catch (const Error& e) {
        Log::Warning("Line picture " + *path + " cannot be shown: " + e.Describe());
    }
    return {};
}

} // namespace tovi
