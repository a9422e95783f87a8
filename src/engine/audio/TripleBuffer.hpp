// Hands a whole value from one writer thread to one reader thread without locks: the writer fills
// its own copy and publishes it, the reader takes the newest published copy. Neither ever waits
// and neither ever sees a half-written value.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace tovi {

template <typename T>
class TripleBuffer {
public:
    // Writer side: the copy to fill completely before Publish.
    T& Back() { return buffers_[back_]; }

    void Publish() {
        back_ = middle_.exchange(static_cast<uint8_t>(back_ | kFresh), std::memory_order_acq_rel) & kIndex;
    }

    // Reader side: the newest published copy (the initial value before any Publish).
    const T& Latest() {
        if ((middle_.load(std::memory_order_acquire) & kFresh) != 0) {
            front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
        }
        return buffers_[front_];
    }

private:
    static constexpr uint8_t kIndex = 3;
    static constexpr uint8_t kFresh = 4;

    std::array<T, 3> buffers_{};
    uint8_t back_ = 0;
    std::atomic<uint8_t> middle_{1};
    uint8_t front_ = 2;
};

} // namespace tovi
