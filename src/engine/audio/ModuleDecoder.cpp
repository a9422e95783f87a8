/*
 * Renders a tracker module held in memory to interleaved stereo floats, chunk by chunk, until the
 * library yields no more frames. The length is checked first from the stated duration and again
 * from the frames rendered after each chunk. Library exceptions leave as AudioLoadError.
 */
#include "engine/audio/ModuleDecoder.hpp"

#include "engine/audio/AudioLoadError.hpp"

#include <algorithm>
#include <cstddef>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>
#include <string>

namespace tovi {

DecodedAudio DecodeModule(std::string_view bytes, int sampleRate) {
    // The library writes its warnings to a stream that must outlive the module; they stay here.
    std::ostringstream libraryLog;
    DecodedAudio out;
    out.channels = 2;
    out.sampleRate = sampleRate;
    try {
        openmpt::module module(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size(), libraryLog);
        module.set_repeat_count(0);
        const double seconds = module.get_duration_seconds();
        if (seconds > 0) {
            // The cap at 1e12 seconds keeps the product within int64_t; converting a larger double
            // would be undefined.
            CheckSongLength(static_cast<int64_t>(std::min(seconds, 1e12) * sampleRate), sampleRate);
            out.samples.reserve(static_cast<size_t>(seconds * sampleRate + 1) * 2);
        }
        constexpr size_t kChunkFrames = 8192;
        while (true) {
            const size_t at = out.samples.size();
            // Each chunk gets full room, then is cut to what came: a read of 3000 frames adds 6000
            // samples.
            out.samples.resize(at + kChunkFrames * 2);
            const size_t got =
                module.read_interleaved_stereo(sampleRate, kChunkFrames, out.samples.data() + at);
            out.samples.resize(at + got * 2);
            if (got == 0) {
                break;
            }
            CheckSongLength(static_cast<int64_t>(out.samples.size() / 2), sampleRate);
        }
    } catch (const openmpt::exception& e) {
        throw AudioLoadError(std::string("not a module the player can read (") + e.what() + ")");
    }
    if (out.samples.empty()) {
        throw AudioLoadError("the module holds no sound");
    }
    return out;
}

} // namespace tovi
