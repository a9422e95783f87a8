// A play made into a video: the level played headless on the virtual clock at the video's frame
// rate and size, every frame drawn as the window draws it (the OpenGL ES renderer without a
// window, chart effects and videos included), the sound exactly as the audio device mixed it,
// both converted and encoded on threads of their own while the next frames are played and drawn.
//
// The video starts on the first frame whose game time is at or past 0, or a practice's start,
// and runs on into the result screen for kResultSeconds. The sound starts at that first frame's clock time
// and lasts exactly as long as the pictures.
#pragma once

#include "app/RenderOptions.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace tovi {

class RenderProgress;

constexpr double kResultSeconds = 5;

struct RenderSummary {
    long frames{0};
    // The virtual clock at the first frame of the video, and the sound's first sample there.
    double startSeconds{0};
    int64_t startSample{0};
    int64_t soundFrames{0};
    // Seconds of wall time, and busy time of each stage. On the playing thread: playing, making
    // batches, drawing (handing batches to the renderer, waiting for it and reading pictures
    // back) and waiting for room in the encoding's slots.
    double seconds{0};
    double playing{0};
    double building{0};
    double drawing{0};
    double waitingForRoom{0};
    // Summed over the threads that did it.
    double converting{0};
    // On the encoding thread: handing pictures and sound to the encoders.
    double encoding{0};
};

// How the render ended when it did not make the file.
enum class RenderStop { None, Interrupted, Unplayable };

struct RenderOutcome {
    RenderStop stop{RenderStop::None};
    RenderSummary summary;
};

// Renders into descriptor (open for writing and seeking); the caller commits the file when the
// outcome has no stop. A play that could not be finished says why on err. settings from
// CheckRenderOptions. Raises VideoError when encoding fails, FileError for a touch script that
// cannot be read.
RenderOutcome RenderVideo(const RenderOptions& options, const VideoSettings& settings, int descriptor,
                          RenderProgress& progress, std::ostream& err);

// "rendered 300 frames in 2.1 s (142.9 fps); a frame took 0.1 ms of playing, 0.2 ms of batches
// and 4.9 ms of drawing and reading back (74% of the playing thread's time), 3.1 ms of
// converting (2 threads) and 5.2 ms of encoding (its own thread); waited 0.0 s for the encoding
// to catch up".
std::string FormatRenderStats(const RenderSummary& summary);

} // namespace tovi
