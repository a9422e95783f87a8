/*
 * Turns key presses into finger touches in two steps per frame. Update matches each key with a
 * slot, appends its touch to the frame's list and notes new presses in began_; Place then picks a
 * note for each new press and writes that position into the judge's finger and into the lines. The
 * slots keep a line and a line-local x between frames, so a held key's world position can be
 * worked out again from where its line is now. began_ and touchCount_ describe one frame only, so
 * Place has to follow the Update of the same frame.
 */
#include "gameplay/KeyFingers.hpp"

#include "gameplay/LineState.hpp"
#include "gameplay/NoteFrame.hpp"

#include <algorithm>
#include <limits>

namespace tovi {
namespace {

constexpr float kNowhere = 1e6f;

// A negative note means nothing has been found yet; Better lets any candidate replace that.
struct Choice {
    size_t line{0};
    int32_t note{-1};
    double time{0};
};

// The comparison is strict, so of two notes at the same time the first one looked at stays: the
// lower line index, and within a line an open note before a drag.
bool Better(const Choice& best, double time) {
    return best.note < 0 || time < best.time;
}

// The line whose centre is nearest the middle of the view.
size_t NearestLine(std::span<const LineState> lines, const std::array<Vector2, 4>& view) {
    Vector2 middle;
    for (const Vector2& corner : view) {
        middle = middle + corner * 0.25f;
    }
    size_t nearest = 0;
    float best = std::numeric_limits<float>::infinity();
    for (size_t l = 0; l < lines.size(); ++l) {
        const Vector3 centre = lines[l].world().MultiplyPoint({0, 0, 0});
        const float dx = centre.x - middle.x;
        const float dy = centre.y - middle.y;
        // Squared distances order the same way as real ones, so no root is needed. A tie keeps the
        // lower index.
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = l;
        }
    }
    return nearest;
}

} // namespace

// A released slot still holds its old key number, so the down test is what keeps it from matching.
KeyFingers::Slot* KeyFingers::Find(int key) {
    for (Slot& slot : slots_) {
        if (slot.down && slot.key == key) {
            return &slot;
        }
    }
    return nullptr;
}

KeyFingers::Slot* KeyFingers::Free() {
    for (Slot& slot : slots_) {
        if (!slot.down) {
            return &slot;
        }
    }
    return nullptr;
}

int KeyFingers::held() const {
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.down; }));
}

// Held keys are dropped without an Ended touch. One still held afterwards has no slot, so it is
// ignored until it goes down again.
void KeyFingers::Clear() {
    slots_ = {};
    began_.clear();
}

void KeyFingers::Update(std::span<const KeyTouch> keys, std::span<const LineState> lines,
                        const std::array<Vector2, 4>& view, std::vector<FingerTouch>& touches) {
    began_.clear();
    // Counted before any key is appended, so that Place can tell real touches from the touches of
    // keys.
    touchCount_ = static_cast<int>(touches.size());
    if (lines.empty()) {
        return;
    }
    for (Slot& slot : slots_) {
        slot.seen = false;
    }
    auto touchAt = [&](const Slot& slot, TouchPhase phase) {
        // Until Place puts it on its note, a new key is nowhere near any: nothing catches it on
        // the way.
        const Vector3 world = phase == TouchPhase::Began
                                  ? Vector3{kNowhere, kNowhere, 0}
                                  : lines[slot.line].world().MultiplyPoint({slot.x, 0, 0});
        touches.push_back({phase, {world.x, world.y}, world});
    };
    for (const KeyTouch& key : keys) {
        Slot* slot = Find(key.key);
        // A Began for a key that already has a slot counts as held and gives a Stationary touch.
        const bool begins = key.phase == TouchPhase::Began && slot == nullptr;
        if (begins) {
            slot = Free();
            // With all ten slots in use the press is dropped, and its later held and up events
            // find no slot either.
            if (slot == nullptr) {
                continue;
            }
            *slot = {key.key, true, false, NearestLine(lines, view), 0};
        } else if (slot == nullptr) {
            // Up, or held, without having found a slot: it was never a finger.
            continue;
        }
        // One touch per key and frame. If a key goes down and up within one list, only the Began
        // is used; the slot stays down and the loop below ends it in a later frame that no longer
        // names the key.
        if (slot->seen) {
            continue;
        }
        slot->seen = true;
        const bool ends = key.phase == TouchPhase::Ended || key.phase == TouchPhase::Canceled;
        if (begins) {
            // Recorded before the touch is appended, so the list's size is the index it will get:
            // after two real touches the first new key is finger 2.
            began_.push_back({static_cast<size_t>(slot - slots_.data()), static_cast<int>(touches.size())});
        }
        touchAt(*slot, begins ? TouchPhase::Began : ends ? TouchPhase::Ended : TouchPhase::Stationary);
        if (ends) {
            slot->down = false;
        }
    }
    for (Slot& slot : slots_) {
        if (slot.down && !slot.seen) {
            touchAt(slot, TouchPhase::Ended);
            slot.down = false;
        }
    }
}

void KeyFingers::Place(std::span<const NoteFrame> frames, JudgeControl& judge) {
    if (began_.empty() || frames.empty()) {
        return;
    }
    // Keys going down together take different notes: the chosen ones so far.
    std::array<Choice, kSlots> taken{};
    size_t takenCount = 0;
    // Only real touches can reserve a note here; keys are kept apart through the taken list.
    const int touches = std::min(touchCount_, judge.numOfFingers);
    auto isTaken = [&](size_t line, int32_t n) {
        if (std::any_of(taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(takenCount),
                        [&](const Choice& c) { return c.line == line && c.note == n; })) {
            return true;
        }
        const NoteFrame& frame = frames[line];
        for (int t = 0; t < touches; ++t) {
            if (judge.fingers[static_cast<size_t>(t)].isFirstClick() &&
                judgement::NoteInJudgeArea(frame.line->positionX[static_cast<size_t>(t)],
                                           frame.DrawnX(frame.at(n)), frame.at(n).judgeArea)) {
                return true;
            }
        }
        return false;
    };
    for (const Began& began : began_) {
        Slot& slot = slots_[began.slot];
        Choice best;
        for (size_t l = 0; l < frames.size(); ++l) {
            const NoteFrame& frame = frames[l];
            for (const int32_t n : *frame.open) {
                const Note& note = frame.at(n);
                if (!note.gone && !note.isFake && !note.caught && !isTaken(l, n) && Better(best, note.time)) {
                    best = {l, n, note.time};
                }
            }
            // Drags are never opened: they are caught by whatever rests on them while near.
            const auto from =
                std::lower_bound(frame.notes.begin(), frame.notes.end(), frame.now - judgement::kDragLate,
                                 [](const Note& note, double t) { return note.time < t; });
            // This search needs the notes sorted by time. It covers now - kDragLate up to, but not
            // including, now - kDragEarly, and DragCatches then decides on each drag.
            for (auto it = from; it != frame.notes.end() && it->time < frame.now - judgement::kDragEarly;
                 ++it) {
                const auto n = static_cast<int32_t>(it - frame.notes.begin());
                if (it->type == NoteType::Drag && !it->gone && !it->isFake && !it->caught &&
                    judgement::DragCatches(frame.Offset(*it)) && !isTaken(l, n) && Better(best, it->time)) {
                    best = {l, n, it->time};
                }
            }
        }
        // Without a note the slot keeps what Update gave it, x 0 on the nearest line. The taken
        // array cannot overflow, since each new press of a frame has a slot of its own.
        if (best.note >= 0) {
            const NoteFrame& frame = frames[best.line];
            slot.line = best.line;
            slot.x = frame.DrawnX(frame.at(best.note));
            taken[takenCount++] = best;
        }
        // A finger beyond either limit gets no position this frame, but its slot already remembers
        // the note and later frames use it.
        if (began.finger >= judge.numOfFingers || began.finger >= LineState::kFingerSlots) {
            continue;
        }
        Finger& finger = judge.fingers[static_cast<size_t>(began.finger)];
        const Vector3 world = frames[slot.line].Place(slot.x, 0);
        finger.worldPosition = world;
        finger.newPosition = {world.x, world.y};
        // A key cannot travel: pressing it is its flick.
        finger.isNewFlick = true;
        // The touch began at kNowhere, so the finger's local x is replaced on each line, not just
        // on the chosen one.
        for (const NoteFrame& frame : frames) {
            frame.line->positionX[static_cast<size_t>(began.finger)] =
                frame.line->toLocal().MultiplyPoint(world).x;
        }
    }
}

} // namespace tovi
