#include "app/VideoRender.hpp"

#include "app/InterruptSignal.hpp"
#include "app/PlayCommand.hpp"
#include "app/PlaySession.hpp"
#include "app/PlaySettings.hpp"
#include "app/RenderProgress.hpp"
#include "app/VideoPipeline.hpp"
#include "engine/Error.hpp"
#include "engine/NumberFormat.hpp"
#include "engine/sdl/PictureStream.hpp"
#include "engine/video/VideoError.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <span>

namespace tovi {
namespace {

// The caller plays, makes the batches and reads the pictures back (the GL rasteriser has threads
// of its own); two threads convert pictures, one hands them to the video encoder, which runs three
// of its own. Six pictures may be on their way at once.
constexpr int kConverters = 2;
constexpr int kEncoderThreads = 3;
constexpr int kSlots = 6;

constexpr int64_t kNotYet = std::numeric_limits<int64_t>::max();

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Percent(double part, double whole) {
    return std::to_string(whole > 0 ? static_cast<int>(std::lround(part / whole * 100)) : 0) + "%";
}

// The sound mixed since the video began, kept until frames take it. Its room is reserved once:
// a frame's share is far less.
class SoundQueue {
public:
    explicit SoundQueue(size_t capacityFrames) { samples_.reserve(capacityFrames * 2); }

    // A buffer the device mixed; keeps its part within [start, end).
    void Mixed(const float* samples, int frames) {
        const int64_t first = mixed_;
        mixed_ += frames;
        const int64_t from = std::max(first, start_);
        const int64_t to = std::min(mixed_, end_);
        if (from < to) {
            samples_.insert(samples_.end(), samples + (from - first) * 2, samples + (to - first) * 2);
        }
    }

    void SetStart(int64_t sample) { start_ = sample; }
    void SetEnd(int64_t sample) { end_ = sample; }
    int64_t mixed() const { return mixed_; }

    // Hands everything queued to the encoder.
    void Drain(VideoEncoder& encoder) {
        if (!samples_.empty()) {
            encoder.AddAudio(samples_.data(), samples_.size() / 2);
            samples_.clear();
        }
    }
    // Everything queued, which the next Clear drops.
    std::span<const float> queued() const { return samples_; }
    void Clear() { samples_.clear(); }

private:
    std::vector<float> samples_;
    int64_t mixed_{0};
    int64_t start_{kNotYet};
    int64_t end_{kNotYet};
};

PlayOptions HeadlessPlay(const RenderOptions& options, const VideoSettings& settings) {
    PlayOptions play = options.play;
    play.headless = true;
    play.fps = settings.fps;
    play.screenshotWidth = settings.width;
    play.screenshotHeight = settings.height;
    play.wavOut.reset();
    play.screenshots.clear();
    play.resultScreenshot.reset();
    play.json = false;
    // A replay plays at the video's rate, not at its own.
    play.fpsGiven = true;
    return play;
}

// About how many frames the video will have, once the level's length is known.
long EstimatedFrames(const RenderOptions& options, long done) {
    const LevelController* controller = LevelController::instance();
    if (controller == nullptr) {
        return done + 1;
    }
    double seconds = controller->musicLength;
    if (const std::optional<PracticeOptions>& practice = options.play.practice) {
        seconds = (practice->to.value_or(seconds) - practice->from) * practice->loops / practice->speed;
    }
    return std::max(done + 1, static_cast<long>((seconds + kResultSeconds) * options.fps));
}

// However long the music, a render ends: ten minutes past the music's end (every pass of a
// practice) at the latest.
long FrameBudget(const RenderOptions& options) {
    const LevelController* controller = LevelController::instance();
    double seconds =
        std::max(controller != nullptr ? static_cast<double>(controller->musicLength) : 0.0, 600.0);
    if (const std::optional<PracticeOptions>& practice = options.play.practice) {
        seconds *= practice->loops / practice->speed;
    }
    return static_cast<long>((seconds + 600) * options.fps);
}

} // namespace

RenderOutcome RenderVideo(const RenderOptions& options, const VideoSettings& settings, int descriptor,
                          RenderProgress& progress, std::ostream& err) {
    const auto began = std::chrono::steady_clock::now();
    const PlayOptions play = HeadlessPlay(options, settings);
    err << PlaySettingsNotice(play);
    // Made before the play, so that the device never mixes into it once it is gone.
    const int rate = VirtualAudioDevice::kDefaultSampleRate;
    SoundQueue sound(static_cast<size_t>(rate) * 2);
    std::unique_ptr<PlaySession> session;
    try {
        session = std::make_unique<PlaySession>(play);
    } catch (const Error& e) {
        throw FileError((play.touches ? *play.touches + ": " : std::string()) + e.what(), e.Detail());
    }
    if (session->device().SampleRate() != rate) {
        throw VideoError("the audio device mixes at " + std::to_string(session->device().SampleRate()) +
                         " Hz");
    }
    session->device().SetMixListener(
        [&sound](const float* samples, int frames) { sound.Mixed(samples, frames); });

    PictureStream pictures(settings.width, settings.height, false, true);
    VideoSettings encoderSettings = settings;
    encoderSettings.sampleRate = rate;
    encoderSettings.encoderThreads = kEncoderThreads;
    VideoEncoder encoder(descriptor, encoderSettings);
    VideoPipeline pipeline(encoder, settings.width, settings.height, kConverters, kSlots);
    // A picture goes to the encoder with the sound mixed by then, which is never past its end.
    const auto queue = [&sound, &pipeline, &pictures] {
        pipeline.Queue(sound.queued(), pictures.bottomFirst());
        sound.Clear();
    };

    RenderOutcome outcome;
    RenderSummary& summary = outcome.summary;
    // A replay brings its own practice section.
    std::optional<PracticeOptions> practice = options.play.practice;
    if (session->replayHeader()) {
        practice = session->replayHeader()->practice;
    }
    const double from = practice ? practice->from : 0;
    const long resultFrames = std::lround(kResultSeconds * settings.fps);
    long resultSeen = -1;
    bool recording = false;
    double playing = 0;
    for (;;) {
        if (InterruptGuard::Requested()) {
            outcome.stop = RenderStop::Interrupted;
            return outcome;
        }
        auto start = std::chrono::steady_clock::now();
        session->RunFrame();
        playing += Since(start);
        if (session->failed()) {
            PrintPlayFailure(*session, err);
            outcome.stop = RenderStop::Unplayable;
            return outcome;
        }
        if (session->frames() > FrameBudget(options)) {
            err << "toviplayer: the level did not reach its result screen\n";
            outcome.stop = RenderStop::Unplayable;
            return outcome;
        }
        const bool started = PauseGame::IsStart;
        if (!recording) {
            if (session->finished()) {
                err << "toviplayer: the play ended at " << FormatFixed(session->lastGameTime(), 2)
                    << " s, before its start at " << FormatFixed(from, 2) << " s\n";
                outcome.stop = RenderStop::Unplayable;
                return outcome;
            }
            if (!started || LevelController::nowTime < from) {
                continue;
            }
            recording = true;
            summary.startSeconds = session->app().backend().now();
            summary.startSample = std::llround(summary.startSeconds * rate);
            sound.SetStart(summary.startSample);
        }
        if (session->finished() && ++resultSeen > resultFrames) {
            break;
        }
        if (pictures.Draw(session->app().engine(), pipeline.Room())) {
            queue();
        }
        ++summary.frames;
        progress.Update(summary.frames, EstimatedFrames(options, summary.frames));
    }

    if (pictures.Finish(pipeline.Room())) {
        queue();
    }
    pipeline.Finish();
    // The sound goes on to the end of the last frame: the device mixes it in the frames after.
    const int64_t end =
        summary.startSample + std::llround(static_cast<double>(summary.frames) * rate / settings.fps);
    sound.SetEnd(end);
    while (sound.mixed() < end) {
        session->RunFrame();
    }
    sound.Drain(encoder);
    encoder.Finish();
    progress.Finish();
    summary.soundFrames = end - summary.startSample;
    summary.seconds = Since(began);
    summary.playing = playing;
    summary.building = pictures.buildSeconds();
    summary.drawing = pictures.drawSeconds();
    summary.waitingForRoom = pipeline.waitSeconds();
    summary.converting = pipeline.convertSeconds();
    summary.encoding = pipeline.encodeSeconds() + encoder.times().encoding;
    return outcome;
}

std::string FormatRenderStats(const RenderSummary& summary) {
    const double playingThread = summary.playing + summary.building + summary.drawing;
    const double frames = static_cast<double>(std::max(summary.frames, 1L));
    const auto perFrame = [&](double seconds) { return FormatFixed(seconds / frames * 1000, 1) + " ms"; };
    const double rate = summary.seconds > 0 ? static_cast<double>(summary.frames) / summary.seconds : 0;
    return "rendered " + std::to_string(summary.frames) + " frames in " + FormatFixed(summary.seconds, 1) +
           " s (" + FormatFixed(rate, 1) + " fps); a frame took " + perFrame(summary.playing) +
           " of playing, " + perFrame(summary.building) + " of batches and " + perFrame(summary.drawing) +
           " of drawing and reading back (" + Percent(playingThread, summary.seconds) +
           " of the playing thread's time), " + perFrame(summary.converting) + " of converting (" +
           std::to_string(kConverters) + " threads) and " + perFrame(summary.encoding) +
           " of encoding (its own thread); waited " + FormatFixed(summary.waitingForRoom, 1) +
           " s for the encoding to catch up";
}

} // namespace tovi
