/*
 * Moves pictures through a fixed set of slots shared by the caller, the converter threads and one
 * encoding thread. A slot goes from Free to Filling, Queued, Converting, Converted and back to
 * Free; its state changes under the one mutex, while the slow work on its buffers runs without it.
 * One condition variable serves all the waiters, so each checks its own condition when woken. The
 * first failure is kept and rethrown to the caller by Room, Queue or Finish.
 */
#include "app/VideoPipeline.hpp"

#include "engine/video/PictureConverter.hpp"
#include "engine/video/VideoEncoder.hpp"

#include <algorithm>
#include <chrono>

namespace tovi {
namespace {

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// There are at least two slots and one converter, whatever is asked for. The slots are never added
// to or removed later, so the threads can keep pointers to them, and the threads start only once
// every slot is ready.
VideoPipeline::VideoPipeline(VideoEncoder& encoder, int width, int height, int converters, int slots)
    : encoder_(encoder), width_(width), slots_(static_cast<size_t>(std::max(slots, 2))) {
    for (Slot& slot : slots_) {
        slot.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        // A frame's share of sound is far less than a second of it.
        slot.sound.reserve(48000 * 2);
        slot.converter = std::make_unique<PictureConverter>(width, height);
    }
    for (int i = 0; i < std::max(converters, 1); ++i) {
        converters_.emplace_back([this] { Convert(); });
    }
    encoding_ = std::thread([this] { Encode(); });
}

// Without a failure, pictures already queued are still converted and encoded before the threads
// end. After Finish the threads are joined already, hence the joinable checks.
VideoPipeline::~VideoPipeline() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : converters_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    if (encoding_.joinable()) {
        encoding_.join();
    }
}

// The mutex must be held by whoever calls this, as it guards failure_.
void VideoPipeline::RethrowLocked() {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void VideoPipeline::Fail(std::exception_ptr failure) {
    {
        const std::lock_guard lock(mutex_);
        if (!failure_) {
            failure_ = std::move(failure);
        }
        stopping_ = true;
    }
    changed_.notify_all();
}

uint8_t* VideoPipeline::Room() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    // A second call with no Queue in between gives the same slot again, so a picture that did not
    // arrive uses up no room.
    if (filling_ < 0) {
        // A failure has to end this wait too: the encoding thread is then gone and would never
        // free a slot.
        changed_.wait(lock, [&] {
            return failure_ != nullptr || std::any_of(slots_.begin(), slots_.end(),
                                                      [](const Slot& s) { return s.state == State::Free; });
        });
        RethrowLocked();
        const auto free =
            std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == State::Free; });
        free->state = State::Filling;
        filling_ = static_cast<int>(free - slots_.begin());
    }
    waitSeconds_ += Since(start);
    return slots_[static_cast<size_t>(filling_)].pixels.data();
}

void VideoPipeline::Queue(std::span<const float> sound, bool bottomFirst) {
    {
        const std::lock_guard lock(mutex_);
        RethrowLocked();
        if (filling_ < 0) {
            return;
        }
        Slot& slot = slots_[static_cast<size_t>(filling_)];
        slot.sound.assign(sound.begin(), sound.end());
        slot.bottomFirst = bottomFirst;
        // Numbers run from 0 in the order of queueing, and Encode follows them.
        slot.number = queued_++;
        slot.state = State::Queued;
        filling_ = -1;
    }
    changed_.notify_all();
}

void VideoPipeline::Convert() {
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock lock(mutex_);
            // The oldest picture waiting, so the encoder gets them about in order.
            const auto oldest = [&] {
                Slot* found = nullptr;
                for (Slot& s : slots_) {
                    if (s.state == State::Queued && (found == nullptr || s.number < found->number)) {
                        found = &s;
                    }
                }
                return found;
            };
            changed_.wait(lock, [&] { return stopping_ || oldest() != nullptr; });
            // Stopping does not drop pictures: a thread leaves only when no queued one is left to
            // take.
            slot = oldest();
            if (slot == nullptr) {
                return;
            }
            slot->state = State::Converting;
        }
        try {
            const auto start = std::chrono::steady_clock::now();
            const int pitch = width_ * 4;
            const size_t height = slot->pixels.size() / static_cast<size_t>(pitch);
            // At 1920 x 1080 a row is 7680 bytes and the height comes out as 1080; a bottom-first
            // picture starts at row 1079 and steps by -7680.
            if (slot->bottomFirst) {
                // Read upwards from the last row, so the picture comes out upright.
                slot->converter->Convert(slot->pixels.data() + (height - 1) * static_cast<size_t>(pitch),
                                         -pitch);
            } else {
                slot->converter->Convert(slot->pixels.data(), pitch);
            }
            const double seconds = Since(start);
            {
                const std::lock_guard lock(mutex_);
                convertSeconds_ += seconds;
                slot->state = State::Converted;
            }
            changed_.notify_all();
        } catch (...) {
            Fail(std::current_exception());
            return;
        }
    }
}

void VideoPipeline::Encode() {
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock lock(mutex_);
            const auto next = [&]() -> Slot* {
                for (Slot& s : slots_) {
                    // Converters may finish out of order: if picture 4 is ready before picture 3,
                    // encoded_ is still 3 and picture 4 waits.
                    if (s.state == State::Converted && s.number == encoded_) {
                        return &s;
                    }
                }
                return nullptr;
            };
            changed_.wait(lock, [&] {
                return (stopping_ && encoded_ == queued_) || failure_ != nullptr || next() != nullptr;
            });
            // After a failure nothing more is encoded, even if the next picture is ready.
            slot = failure_ == nullptr ? next() : nullptr;
            if (slot == nullptr) {
                return;
            }
        }
        try {
            const auto start = std::chrono::steady_clock::now();
            if (!slot->sound.empty()) {
                // The samples are interleaved stereo, so 1600 floats count as 800 frames of sound.
                encoder_.AddAudio(slot->sound.data(), slot->sound.size() / 2);
            }
            encoder_.AddFrame(*slot->converter);
            const double seconds = Since(start);
            {
                const std::lock_guard lock(mutex_);
                encodeSeconds_ += seconds;
                // The slot stays Converted while the encoder reads its converter; freeing it
                // sooner would let Room hand it out in the middle of that.
                slot->state = State::Free;
                ++encoded_;
            }
            changed_.notify_all();
        } catch (...) {
            Fail(std::current_exception());
            return;
        }
    }
}

void VideoPipeline::Finish() {
    {
        std::unique_lock lock(mutex_);
        // An empty pipeline passes straight through. The threads are joined before anything is
        // rethrown, so the encoder is no longer in use by them either way.
        changed_.wait(lock, [&] { return failure_ != nullptr || encoded_ == queued_; });
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : converters_) {
        thread.join();
    }
    encoding_.join();
    const std::lock_guard lock(mutex_);
    RethrowLocked();
}

double VideoPipeline::convertSeconds() const {
    const std::lock_guard lock(mutex_);
    return convertSeconds_;
}

double VideoPipeline::encodeSeconds() const {
    const std::lock_guard lock(mutex_);
    return encodeSeconds_;
}

} // namespace tovi
