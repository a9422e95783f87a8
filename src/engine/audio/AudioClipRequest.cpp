/*
 * Hands audio files or bytes to one background thread that turns them into clips, and lets callers
 * poll for the outcome. Load, LoadSection and FromBytes each fill a Job, to which Start adds the
 * output's rate before queueing it. The request owns the shared State while its job holds only a
 * weak reference, so dropping every copy of a request before its turn cancels the work. The worker
 * writes the clip or the error first and sets done last, which lets the caller read both without a
 * lock.
 */
#include "engine/audio/AudioClipRequest.hpp"

#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/InputFile.hpp"
#include "engine/audio/AudioDecoder.hpp"
#include "engine/audio/AudioLoadError.hpp"
#include "engine/audio/AudioSettings.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tovi {

struct AudioClipRequest::State {
    // Written by the worker before done is set; read by the caller only after it saw done.
    AudioClipPtr clip;
    std::string error;
    std::atomic<bool> done{false};
};

namespace {

// Songs are a few to a few hundred MB even uncompressed; larger files are refused unread.
constexpr uintmax_t kMaxMusicFileBytes = uintmax_t{1} << 30;

struct Job {
    // A request nobody holds any more is skipped.
    std::weak_ptr<AudioClipRequest::State> state;
    std::string name;
    std::optional<std::filesystem::path> file; // read from here, or decode bytes
    std::string bytes;
    AudioType type = AudioType::Unknown;
    int targetRate = 0;
    // Seconds of the sound to keep, when not all of it.
    std::optional<std::pair<double, double>> section;
};

// Cuts by whole frames and only then multiplies by the channel count, so a stereo pair is never
// split. At 48000 Hz, 1.5 to 2.0 seconds gives frames 72000 to 96000, which in stereo is 48000
// samples from index 144000.
AudioClipPtr Section(const AudioClip& clip, double start, double end) {
    const int64_t frames = clip.Frames();
    const auto frameAt = [&](double seconds) {
        return std::clamp(static_cast<int64_t>(seconds * clip.SampleRate()), int64_t{0}, frames);
    };
    const int64_t first = frameAt(start);
    // An end before the start gives zero frames; a negative count would turn into a huge size_t.
    const int64_t last = std::max(first, frameAt(end));
    const auto samples = clip.Samples().subspan(static_cast<size_t>(first * clip.Channels()),
                                                static_cast<size_t>((last - first) * clip.Channels()));
    return std::make_shared<const AudioClip>(clip.Name(), std::vector<float>(samples.begin(), samples.end()),
                                             clip.Channels(), clip.SampleRate());
}

void Run(Job& job, AudioClipRequest::State& state) {
    try {
        if (job.file) {
            // A header that tells of too long a sound is refused before the file is read.
            CheckAudioFileLength(job.name, InputFile(*job.file), job.type);
            job.bytes = ReadAllBytes(*job.file, {kMaxMusicFileBytes, "a music file"});
        }
        state.clip = DecodeAudioClip(job.name, job.bytes, job.type, job.targetRate);
        if (job.section) {
            state.clip = Section(*state.clip, job.section->first, job.section->second);
        }
    } catch (const AudioLoadError& e) {
        // The message already has its "Cannot load ... as ..." prefix from the decoder. This catch
        // must stay ahead of the one for Error, its base class, which would add a second prefix.
        state.error = e.what();
    } catch (const Error& e) {
        state.error = "Cannot load " + job.name + ": " + e.what();
    } catch (const std::exception& e) {
        state.error = "Cannot load " + job.name + ": " + e.what();
    }
    // Pairs with the acquire load in IsDone: a caller that sees true also sees the finished clip
    // and error. It has to stay the last write to the state.
    state.done.store(true, std::memory_order_release);
}

// One thread that decodes the requests in the order they were made.
class LoadWorker {
public:
    static LoadWorker& Instance() {
        static LoadWorker worker;
        return worker;
    }

    void Submit(Job job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            ++pending_;
        }
        wake_.notify_one();
    }

    void WaitForAll() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return pending_ == 0; });
    }

    ~LoadWorker() {
        {
            std::lock_guard lock(mutex_);
            // Set under the lock, so the loop cannot miss the wake-up between testing its
            // condition and falling asleep. Jobs still queued are dropped, but join waits for the
            // one being decoded.
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    LoadWorker() : thread_([this] { Loop(); }) {}

    void Loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) {
                return;
            }
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            // Decoding runs unlocked, so Submit on the main thread does not wait for a whole song.
            lock.unlock();
            // The locked pointer keeps the state alive through Run, even if the last request goes
            // away meanwhile.
            if (const auto state = job.state.lock()) {
                Run(job, *state);
            }
            // The file's bytes (up to a gigabyte) are freed before the lock is taken again, so a
            // request made meanwhile never waits for that.
            job = Job{};
            lock.lock();
            if (--pending_ == 0) {
                idle_.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    // Counts the queued jobs and the one being run. An empty jobs_ would not be enough for
    // WaitForAll, because a job leaves the queue before it is decoded.
    int pending_ = 0;
    bool stop_ = false;
    // Declared last: members are built in order, and Loop uses the mutex, the conditions and the
    // queue as soon as the thread starts.
    std::thread thread_;
};

void Start(const std::shared_ptr<AudioClipRequest::State>& state, Job job) {
    job.state = state;
    // Read here on the caller's thread, since AudioSettings belongs to the main thread and the
    // worker must not ask it.
    job.targetRate = AudioSettings::SampleRate();
    LoadWorker::Instance().Submit(std::move(job));
}

} // namespace

AudioClipRequest::AudioClipRequest() : state_(std::make_shared<State>()) {
    // Done from the start, so a routine that waits for IsDone on such a request goes on at once
    // and finds this text.
    state_->error = "no audio was requested";
    state_->done.store(true, std::memory_order_release);
}

AudioClipRequest AudioClipRequest::Load(std::filesystem::path file, AudioType type) {
    auto state = std::make_shared<State>();
    Job job;
    // Taken before the next line moves the path away.
    job.name = file.filename().string();
    job.file = std::move(file);
    job.type = type;
    Start(state, std::move(job));
    return AudioClipRequest(std::move(state));
}

AudioClipRequest AudioClipRequest::LoadSection(std::filesystem::path file, AudioType type, double start,
                                               double end) {
    auto state = std::make_shared<State>();
    Job job;
    job.name = file.filename().string();
    job.file = std::move(file);
    job.type = type;
    job.section = std::pair{start, end};
    Start(state, std::move(job));
    return AudioClipRequest(std::move(state));
}

AudioClipRequest AudioClipRequest::FromBytes(std::string name, std::string bytes, AudioType type) {
    auto state = std::make_shared<State>();
    Job job;
    job.name = std::move(name);
    job.bytes = std::move(bytes);
    job.type = type;
    Start(state, std::move(job));
    return AudioClipRequest(std::move(state));
}

bool AudioClipRequest::IsDone() const {
    return state_->done.load(std::memory_order_acquire);
}

AudioClipPtr AudioClipRequest::Clip() const {
    return IsDone() ? state_->clip : nullptr;
}

std::string AudioClipRequest::ErrorText() const {
    return IsDone() ? state_->error : std::string();
}

void AudioClipRequest::WaitForAll() {
    LoadWorker::Instance().WaitForAll();
}

} // namespace tovi
