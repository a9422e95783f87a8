/*
 * Reads the built-in chart text, music and illustration from one folder and hands them, with the
 * play request, to LevelInfo::LoadLevelInfo.
 */
#include "app/BuiltinLevel.hpp"

#include "app/AppAssets.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/audio/AudioClipRequest.hpp"
#include "play/LevelInfo.hpp"

namespace tovi {

std::shared_ptr<LevelInfo> LoadBuiltinLevel(PlayRequest play) {
    const std::filesystem::path folder = AppAssets::BuiltinFolder();
    std::string chart = ReadAllText(folder / "chart.json");
    AudioClipRequest request = AudioClipRequest::Load((folder / "music.wav").string(), AudioType::WAV);
    // The clip is looked at right below, so loading has to be finished here; without a clip the
    // request's own error text goes into the FileError.
    AudioClipRequest::WaitForAll();
    if (!request.Clip()) {
        throw FileError("the built-in music cannot be loaded: " + request.ErrorText());
    }
    auto illustration = LevelInfo::GetSprite((folder / "illustration.png").string());
    return LevelInfo::LoadLevelInfo("Sunset Grid", request.Clip(), std::move(chart), illustration,
                                    illustration, ",", 8, LevelInfo::HarderLV::IN, false, "tovi",
                                    std::move(play));
}

} // namespace tovi
