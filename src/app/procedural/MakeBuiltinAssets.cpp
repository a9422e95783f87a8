// Build step: writes the built-in level (chart, music, illustration), the hit sounds, the pause
// cue, the result sounds and the menu's sounds into a folder, and with a second folder the program's
// icon in the sizes desktops look for. Everything is synthesised or drawn here; nothing is taken from
// anywhere.
#include "app/procedural/AppIcon.hpp"
#include "app/procedural/BuiltinChart.hpp"
#include "app/procedural/BuiltinSong.hpp"
#include "app/procedural/Illustration.hpp"
#include "app/procedural/MenuSounds.hpp"
#include "app/procedural/ResultSounds.hpp"
#include "app/procedural/Synth.hpp"
#include "engine/PngWriter.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <stdexcept>
#include <string>

namespace {

// Writes the buffer as 16-bit stereo. libsndfile converts the floats while writing, and the sample
// rate comes from the buffer. The samples must be interleaved left and right, two floats to a
// frame.
void WriteWav(const std::filesystem::path& path, const tovi::synth::StereoBuffer& buffer) {
    SF_INFO info{};
    info.samplerate = buffer.sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    }
    const auto frames = static_cast<sf_count_t>(buffer.frames());
    // The count passed and returned is in frames, not single samples, so the two can be compared
    // directly. The file is closed before that comparison, so the handle is released even when the
    // short write throws.
    const sf_count_t written = sf_writef_float(file, buffer.samples.data(), frames);
    sf_close(file);
    if (written != frames) {
        throw std::runtime_error("short write to " + path.string());
    }
}

// A failed open leaves the stream in a failed state and turns the write into a no-op, so the one
// check after it covers both. Binary mode keeps line endings as they are on each platform.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

// Exits with 2 for a wrong argument count, 1 when a step throws and 0 on success. Files written
// before a failure stay in the folder.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [ICON_FOLDER]\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path out(argv[1]);
        // The writers below don't create folders themselves, so this has to come first. A folder
        // that already exists is no error.
        std::filesystem::create_directories(out);
        WriteText(out / "chart.json", tovi::builtin::BuildBuiltinChart());
        WriteWav(out / "music.wav", tovi::synth::RenderBuiltinSong());
        tovi::SavePng(tovi::builtin::DrawIllustration(1600, 900), out / "illustration.png");
        // Sound ids start at 1 and the names at 0, so id 1 goes to tap.wav and id 3 to flick.wav.
        for (int id = 1; id <= 3; ++id) {
            static const char* const kNames[] = {"tap.wav", "drag.wav", "flick.wav"};
            WriteWav(out / kNames[id - 1], tovi::synth::RenderHitSound(id, tovi::builtin::kSampleRate));
        }
        WriteWav(out / "pause.wav", tovi::synth::RenderPauseSound(tovi::builtin::kSampleRate));
        // The names are matched to the sounds by position, so a larger kResultSoundCount needs
        // another name in this list.
        for (int i = 0; i < tovi::synth::kResultSoundCount; ++i) {
            static const char* const kNames[] = {"result-ez.wav", "result-hd.wav", "result-in.wav",
                                                 "result-at.wav"};
            WriteWav(out / kNames[i], tovi::synth::RenderResultSound(i, tovi::builtin::kSampleRate));
        }
        using tovi::synth::MenuSound;
        // RenderMenuSound needs no namespace here because its MenuSound argument lets the compiler
        // look in tovi::synth.
        WriteWav(out / "menu-enter.wav", RenderMenuSound(MenuSound::Enter, tovi::builtin::kSampleRate));
        WriteWav(out / "menu-option.wav", RenderMenuSound(MenuSound::Option, tovi::builtin::kSampleRate));
        WriteWav(out / "menu-log.wav", RenderMenuSound(MenuSound::Log, tovi::builtin::kSampleRate));
        if (argc == 3) {
            const std::filesystem::path icons(argv[2]);
            std::filesystem::create_directories(icons);
            // Each size is drawn afresh rather than scaled from a larger picture, and the file is
            // named after it, as in 16.png.
            for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
                tovi::SavePng(tovi::builtin::DrawAppIcon(size), icons / (std::to_string(size) + ".png"));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
