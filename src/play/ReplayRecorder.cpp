#include "play/ReplayRecorder.hpp"

#include "gameplay/Finger.hpp"

#include <algorithm>

namespace tovi {

void ReplayRecorder::Begin(size_t notes) {
    touches_.clear();
    // A tap is two entries, a hold or a flick a few more: room enough for a whole play.
    touches_.reserve(notes * 8 + 1024);
    live_ = {};
}

// A real touch keeps its own number when it is a free slot; anything else takes the lowest free.
int ReplayRecorder::SlotFor(int id) const {
    auto free = [&](int s) {
        return !live_[static_cast<size_t>(s)].down && !endedNow_[static_cast<size_t>(s)];
    };
    if (id >= 0 && id < kSlots && free(id)) {
        return id;
    }
    for (int s = 0; s < kSlots; ++s) {
        if (free(s)) {
            return s;
        }
    }
    return -1;
}

void ReplayRecorder::Emit(double now, int slot, TouchPhase phase, float x, float y, bool flick) {
    touches_.push_back({now, slot, phase, x, y, flick});
    Live& live = live_[static_cast<size_t>(slot)];
    live.x = x;
    live.y = y;
    live.seen = true;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
        live.down = false;
        endedNow_[static_cast<size_t>(slot)] = true;
    }
}

void ReplayRecorder::Capture(double now, std::span<const Finger> fingers, std::span<const int> ids) {
    endedNow_ = {};
    for (Live& live : live_) {
        live.seen = false;
    }
    // Keys carry no id: a key that goes on is the next key still down, in the frame's order.
    size_t nextKey = 0;
    auto nextKeySlot = [&]() -> int {
        for (; nextKey < live_.size(); ++nextKey) {
            const Live& live = live_[nextKey];
            if (live.down && live.id < 0 && !live.seen) {
                return static_cast<int>(nextKey++);
            }
        }
        return -1;
    };
    for (size_t i = 0; i < fingers.size(); ++i) {
        const Finger& finger = fingers[i];
        const bool key = i >= ids.size();
        const int id = key ? -1 : ids[i];
        const float x = finger.worldPosition.x;
        const float y = finger.worldPosition.y;
        const bool begins = finger.phase == TouchPhase::Began;
        int slot = -1;
        if (!begins) {
            if (key) {
                slot = nextKeySlot();
            } else {
                for (int s = 0; s < kSlots; ++s) {
                    const Live& live = live_[static_cast<size_t>(s)];
                    if (live.down && !live.seen && live.id == id) {
                        slot = s;
                        break;
                    }
                }
            }
        }
        if (slot < 0) {
            if (finger.phase == TouchPhase::Ended || finger.phase == TouchPhase::Canceled) {
                // Began and ended while nothing was recorded (a pause): nothing to say.
                continue;
            }
            slot = SlotFor(id);
            if (slot < 0) {
                continue;
            }
            live_[static_cast<size_t>(slot)] = {true, id, x, y, false};
            // A key's press flicks what is open under it; a touch that was already down does not.
            Emit(now, slot, TouchPhase::Began, x, y, key && begins);
            continue;
        }
        const Live& live = live_[static_cast<size_t>(slot)];
        // A resting finger makes no entry; a key riding its line does.
        if (finger.phase == TouchPhase::Stationary && live.x == x && live.y == y) {
            live_[static_cast<size_t>(slot)].seen = true;
            continue;
        }
        Emit(now, slot, finger.phase, x, y);
    }
    for (int s = 0; s < kSlots; ++s) {
        const Live& live = live_[static_cast<size_t>(s)];
        if (live.down && !live.seen) {
            Emit(now, s, TouchPhase::Ended, live.x, live.y);
        }
    }
}

} // namespace tovi
