/*
 * Turns the text and numbers of a render command into the encoder's settings, or raises an error
 * that tells the user what to change. CheckRenderOptions starts with the play's own options, goes
 * on to codec and container, and ends with quality and preset. That order matters, because the
 * range of --crf depends on the codec, which may itself come from the ending of the output name.
 */
#include "app/RenderOptions.hpp"

#include "app/ExitCode.hpp"
#include "engine/NumberFormat.hpp"
#include "engine/video/VideoError.hpp"
#include "engine/video/VideoFormat.hpp"

#include <cstdio>
#include <filesystem>

namespace tovi {
namespace {

constexpr int kMaxFps = 240;

} // namespace

void ParseVideoSize(const std::string& text, int& width, int& height) {
    int w = 0;
    int h = 0;
    int used = 0;
    // %n stores how many characters were read and is not counted in the 2, so comparing it with
    // the length refuses text after the size: "1280x720p" reads 8 of 9 characters. %5d takes at
    // most five characters, which keeps the numbers well inside an int. It would also accept signs
    // and leading spaces, so those are searched for separately.
    const bool parsed = std::sscanf(text.c_str(), "%5dx%5d%n", &w, &h, &used) == 2 &&
                        static_cast<size_t>(used) == text.size() &&
                        text.find_first_of("+- ") == std::string::npos;
    if (!parsed || w <= 0 || h <= 0) {
        throw UsageError("--size takes WIDTHxHEIGHT in pixels, for example 1280x720; got \"" + text + "\"");
    }
    if (w % 2 != 0 || h % 2 != 0) {
        throw UsageError("--size " + text +
                         ": the width and height must be even (the video's colours are "
                         "kept for each 2 x 2 pixels)");
    }
    // Each side has its own limit, so 4320x7680 is refused although 7680x4320 is allowed.
    if (w > kMaxVideoWidth || h > kMaxVideoHeight) {
        throw UsageError("--size " + text + " is over the largest video, " + std::to_string(kMaxVideoWidth) +
                         "x" + std::to_string(kMaxVideoHeight));
    }
    width = w;
    height = h;
}

VideoSettings CheckRenderOptions(const RenderOptions& options) {
    CheckLevelChoice(options.play);
    VideoSettings settings;
    ParseVideoSize(options.size, settings.width, settings.height);
    if (options.fps < 1 || options.fps > kMaxFps) {
        throw UsageError("--fps must be between 1 and " + std::to_string(kMaxFps));
    }
    const PlayOptions& play = options.play;
    // A replay header can carry a practice section of its own, so the practice options clash with
    // it as well.
    if (play.replay && (play.touches || play.autoplay || play.keyboard || play.hyper || play.practice)) {
        throw UsageError("--replay plays the replay's own touches and settings: it does not go with "
                         "--touches, --autoplay, --keyboard, --hyper or a practice's options");
    }
    if (options.play.practice && options.play.practice->loops == 0) {
        throw UsageError("--loop 0 plays the section until it is left, which a video never does; give a "
                         "number of passes");
    }
    std::optional<VideoCodec> codec;
    if (options.codec) {
        codec = VideoCodecNamed(*options.codec);
        if (!codec) {
            throw UsageError("--codec takes h264 or vp9, not \"" + *options.codec + "\"");
        }
    }
    const std::optional<VideoFormat> format = VideoFormatFor(options.out, codec);
    if (!format) {
        // Asking again without the codec tells the two failures apart. An ending that no format
        // uses fails here too and gets the list of endings; h264 with .webm passes, so the error
        // below names the containers for that codec.
        if (!codec || !VideoFormatFor(options.out)) {
            throw UsageError(options.out +
                             ": the video's name must end in .mp4 (H.264 and AAC), .mkv (either "
                             "codec) or .webm (VP9 and Opus)");
        }
        throw UsageError(options.out + ": " + std::string(VideoCodecName(*codec)) +
                         " video goes in .mkv or " + (*codec == VideoCodec::VP9 ? ".webm" : ".mp4"));
    }
    settings.format = *format;
    if (const std::optional<std::string> missing = MissingEncoder(settings.format)) {
        throw VideoError("the installed FFmpeg libraries have no " + *missing + " encoder, which " +
                         std::filesystem::path(options.out).extension().string() + " files need");
    }
    const int maxCrf = MaxCrf(settings.format.codec);
    // The codec decides both the default and the limit: 55 is fine for VP9, which goes to 63, and
    // refused for H.264, which ends at 51.
    settings.crf = options.crf.value_or(DefaultCrf(settings.format.codec));
    if (settings.crf < 0 || settings.crf > maxCrf) {
        throw UsageError("--crf for " + std::string(VideoCodecName(settings.format.codec)) +
                         " is 0 (best) to " + std::to_string(maxCrf));
    }
    if (!IsVideoPreset(options.preset)) {
        throw UsageError("--preset takes one of " + VideoPresetList());
    }
    settings.preset = options.preset;
    settings.fps = options.fps;
    return settings;
}

} // namespace tovi
