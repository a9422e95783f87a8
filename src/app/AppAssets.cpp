/*
 * Locates the folder of built-in files and keeps the sounds loaded from it in process-wide
 * variables. Load has to run before the getters are of use: until then they return references to
 * empty clips, and a clip that failed to load stays empty in its slot. The getters hand out sounds
 * by position, so the order in Load matters.
 */
#include "app/AppAssets.hpp"

#include "engine/Log.hpp"
#include "engine/audio/AudioClipRequest.hpp"

#include <cstdlib>

#ifndef TOVI_BUILTIN_DIR
#define TOVI_BUILTIN_DIR "builtin"
#endif
#ifndef TOVI_BUILTIN_FROM_BIN
#define TOVI_BUILTIN_FROM_BIN "../share/toviplayer/builtin"
#endif

namespace tovi {
namespace {

std::array<AudioClipPtr, 3> g_hitSounds;
AudioClipPtr g_pause;
std::array<AudioClipPtr, 4> g_resultSounds;
std::array<AudioClipPtr, 3> g_menuSounds;

// Waits for the request to finish, since its clip and error text are read right after. A failure
// is logged and the empty clip returned, so the remaining sounds still load.
AudioClipPtr LoadClip(const std::filesystem::path& path) {
    AudioClipRequest request = AudioClipRequest::Load(path.string(), AudioType::WAV);
    AudioClipRequest::WaitForAll();
    if (!request.Clip()) {
        Log::Warning("Sound " + path.string() + " is missing: " + request.ErrorText());
    }
    return request.Clip();
}

} // namespace

std::filesystem::path AppAssets::BuiltinFolder() {
    // An empty variable counts as unset; a set one is returned as it is, without checking that the
    // folder exists.
    if (const char* folder = std::getenv("TOVI_BUILTIN_DIR"); folder != nullptr && *folder != '\0') {
        return folder;
    }
    // An installed program has its level beside it; one run from the build tree, in the build.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // With the default value, a program in /opt/bin gives
        // /opt/bin/../share/toviplayer/builtin, which is then normalised to
        // /opt/share/toviplayer/builtin.
        const std::filesystem::path installed = program.parent_path() / TOVI_BUILTIN_FROM_BIN;
        if (std::filesystem::is_directory(installed, error)) {
            return installed.lexically_normal();
        }
    }
    return TOVI_BUILTIN_DIR;
}

void AppAssets::Load() {
    const std::filesystem::path folder = BuiltinFolder();
    g_hitSounds = {LoadClip(folder / "tap.wav"), LoadClip(folder / "drag.wav"),
                   LoadClip(folder / "flick.wav")};
    g_pause = LoadClip(folder / "pause.wav");
    g_resultSounds = {LoadClip(folder / "result-ez.wav"), LoadClip(folder / "result-hd.wav"),
                      LoadClip(folder / "result-in.wav"), LoadClip(folder / "result-at.wav")};
    // EnterSound, OptionSound and LogSound read slots 0, 1 and 2, in this order.
    g_menuSounds = {LoadClip(folder / "menu-enter.wav"), LoadClip(folder / "menu-option.wav"),
                    LoadClip(folder / "menu-log.wav")};
}

const std::array<AudioClipPtr, 3>& AppAssets::HitSounds() {
    return g_hitSounds;
}

const AudioClipPtr& AppAssets::PauseSound() {
    return g_pause;
}

const std::array<AudioClipPtr, 4>& AppAssets::ResultSounds() {
    return g_resultSounds;
}

const AudioClipPtr& AppAssets::EnterSound() {
    return g_menuSounds[0];
}

const AudioClipPtr& AppAssets::OptionSound() {
    return g_menuSounds[1];
}

const AudioClipPtr& AppAssets::LogSound() {
    return g_menuSounds[2];
}

} // namespace tovi
