/*
 * Keeps the judged part of a play's input as two lists, one of touches and one of keys. Begin must
 * come before a play's first Capture, as it clears the lists and the record of what is down. That
 * record, down_ for slots and keysDown_ for keys, decides whether a later event continues
 * something recorded, opens it or is dropped.
 */
#include "play/ReplayRecorder.hpp"

#include "gameplay/PlayField.hpp"

#include <algorithm>

namespace tovi {

void ReplayRecorder::Begin(size_t notes) {
    touches_.clear();
    // A tap is two entries, a hold or a flick a few more: room enough for a whole play.
    touches_.reserve(notes * 8 + 1024);
    keys_.clear();
    keys_.reserve(notes * 2 + 64);
    keysDown_.clear();
    keysDown_.reserve(16);
    down_ = {};
}

void ReplayRecorder::CaptureKey(const TakenEvent& taken) {
    const PlayInputEvent& e = taken.event;
    const auto held = std::find(keysDown_.begin(), keysDown_.end(), e.id);
    if (e.phase == TouchPhase::Began) {
        // A second press of a key already down adds nothing. An unjudged press is not remembered,
        // so its release finds no match below and is dropped as well.
        if (taken.judged && held == keysDown_.end()) {
            keysDown_.push_back(e.id);
            keys_.push_back({e.time, e.id, true});
        }
    } else if (held != keysDown_.end()) {
        // The release is kept even when it was not judged; otherwise a key let go during a pause
        // would stay down in the recording.
        keysDown_.erase(held);
        keys_.push_back({e.time, e.id, false});
    }
}

void ReplayRecorder::Capture(std::span<const TakenEvent> events) {
    for (const TakenEvent& taken : events) {
        if (taken.event.source == PlayInputEvent::Source::Key) {
            CaptureKey(taken);
            continue;
        }
        if (taken.slot < 0 || taken.slot >= kSlots) {
            continue;
        }
        const PlayInputEvent& e = taken.touch;
        const auto slot = static_cast<size_t>(taken.slot);
        const bool ends = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
        if (!taken.judged) {
            // The recording picks the finger up where it is next seen in running play.
            if (ends) {
                down_[slot] = false;
            }
            continue;
        }
        const auto x = e.world.x;
        const auto y = e.world.y;
        if (!down_[slot]) {
            if (ends) {
                continue;
            }
            const bool begins = e.phase == TouchPhase::Began;
            // A finger first seen moving at 3.2 s gets two entries at that time, a held Began and
            // then its move. One first seen as it begins gets only the Began.
            touches_.push_back(
                {e.time, taken.slot, TouchPhase::Began, x, y, begins && e.pressFlick, !begins});
            down_[slot] = true;
            if (begins) {
                continue;
            }
        }
        touches_.push_back({e.time, taken.slot, e.phase, x, y, false, false});
        if (ends) {
            down_[slot] = false;
        }
    }
}

} // namespace tovi
