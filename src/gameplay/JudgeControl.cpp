/*
 * Turns touch events into hits on notes, by way of ten finger slots. Apply finds or takes the slot
 * of an event's touch, Project or ProjectAll writes the finger's x along the lines into each
 * LineState, and Judge compares that x with the notes, so projection has to come before judging.
 * Release comes last, since it frees the slot for another touch to overwrite.
 */
#include "gameplay/JudgeControl.hpp"

#include "gameplay/LineState.hpp"
#include "gameplay/NoteFrame.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {

JudgeControl::JudgeControl() {
    candidates_.reserve(64);
    for (int i = 0; i < kFingers; ++i) {
        fingers[static_cast<size_t>(i)].index = i;
    }
}

int JudgeControl::SlotOf(int id) const {
    for (int i = 0; i < kFingers; ++i) {
        const Finger& finger = fingers[static_cast<size_t>(i)];
        // Release leaves the old id in the slot, so without the down test a lifted touch would
        // still be found.
        if (finger.down && finger.id == id) {
            return i;
        }
    }
    return -1;
}

int JudgeControl::Apply(const PlayInputEvent& event) {
    int slot = SlotOf(event.id);
    TouchPhase phase = event.phase;
    if (slot < 0) {
        // A touch without a slot has nothing to end or hold still. A Moved touch does go on to
        // take a slot, and keeps its phase, so it is not taken for one that began now.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled || phase == TouchPhase::Stationary) {
            return -1;
        }
        auto free = [this](int s) { return !fingers[static_cast<size_t>(s)].down; };
        // Id 3 takes slot 3 when that is free. Ids of 10 or more, such as those KeyFingers makes,
        // would index past the array and go to the search instead.
        if (event.id >= 0 && event.id < kFingers && free(event.id)) {
            slot = event.id;
        } else {
            for (int s = 0; s < kFingers && slot < 0; ++s) {
                if (free(s)) {
                    slot = s;
                }
            }
        }
        if (slot < 0) {
            return -1;
        }
        Finger& finger = fingers[static_cast<size_t>(slot)];
        finger.down = true;
        finger.id = event.id;
        downMask_ |= 1u << slot;
        ++numOfFingers;
    } else if (phase == TouchPhase::Began) {
        // Down again while down: it only moves.
        phase = TouchPhase::Moved;
    }
    // A stationary event only puts a finger at rest elsewhere (an older replay's key riding its
    // line): it is looked at for a flick but records no path.
    Finger& finger = fingers[static_cast<size_t>(slot)];
    finger.phase = phase;
    finger.newPosition = event.pixel;
    finger.CheckInput(event.world);
    // Set after CheckInput, so this has the last word. A repeated Began was turned into Moved
    // above and makes no flick here.
    if (event.pressFlick && phase == TouchPhase::Began) {
        finger.isNewFlick = true;
    }
    return slot;
}

void JudgeControl::Release(int slot) {
    Finger& finger = fingers[static_cast<size_t>(slot)];
    // Clear also calls this for slots that are up; counting those again would take numOfFingers
    // below zero.
    if (finger.down) {
        finger.down = false;
        downMask_ &= ~(1u << slot);
        --numOfFingers;
    }
}

void JudgeControl::Clear() {
    for (int i = 0; i < kFingers; ++i) {
        Release(i);
    }
}

void JudgeControl::Project(int slot, std::span<LineState> lines, std::span<const uint32_t> which) const {
    const Vector3 world = fingers[static_cast<size_t>(slot)].worldPosition;
    for (const uint32_t l : which) {
        LineState& line = lines[l];
        line.positionX[static_cast<size_t>(slot)] = line.toLocal().MultiplyPoint({world.x, world.y, 0}).x;
    }
}

// Slots that are up keep the x of their last projection, so a reader has to check the mask before
// using positionX.
void JudgeControl::ProjectAll(std::span<LineState> lines) const {
    if (downMask_ == 0) {
        return;
    }
    for (LineState& line : lines) {
        const AffineMatrix& toLine = line.toLocal();
        for (int j = 0; j < kFingers; ++j) {
            if ((downMask_ >> j & 1u) != 0) {
                const Vector3 world = fingers[static_cast<size_t>(j)].worldPosition;
                line.positionX[static_cast<size_t>(j)] = toLine.MultiplyPoint({world.x, world.y, 0}).x;
            }
        }
    }
}

int32_t JudgeControl::GetNearestNote(const NoteFrame& line, Finger& finger) {
    if (finger.index < 0 || finger.index >= LineState::kFingerSlots) {
        return -1;
    }
    if (!finger.isNewFlick && !finger.isFirstClick()) {
        return -1;
    }
    const float fingerX = line.line->positionX[static_cast<size_t>(finger.index)];
    // The notes that can be open now lie in time order: catching a flick only marks it, and the
    // earliest candidate is kept as it comes, so any number of notes in range works.
    int32_t earliest = -1;
    for (int32_t n = line.nearFrom; n < line.nearTo; ++n) {
        const Note& note = line.at(n);
        if (!notes::OpenAt(note, line.now) ||
            !judgement::NoteInJudgeArea(fingerX, line.DrawnX(note), note.judgeArea)) {
            continue;
        }
        // A flick is never the note a tap takes, so one lying earlier does not keep the tap from
        // the note behind it.
        if (note.type == NoteType::Flick) {
            if (finger.isNewFlick) {
                notes::HitNote(line, n, finger);
            }
            continue;
        }
        if (earliest < 0 || note.time < line.at(earliest).time) {
            earliest = n;
        }
    }
    // A finger that only flicks has made its catches in the loop and takes no other note, even
    // when one was found.
    return earliest >= 0 && finger.isFirstClick() ? earliest : -1;
}

void JudgeControl::Judge(int slot, std::span<const NoteFrame> frames, std::span<const uint32_t> which) {
    Finger& finger = fingers[static_cast<size_t>(slot)];
    if (!finger.isNewFlick && !finger.isFirstClick()) {
        return;
    }
    candidates_.clear();
    double earliest = 0;
    for (const uint32_t l : which) {
        const int32_t n = GetNearestNote(frames[l], finger);
        if (n < 0) {
            continue;
        }
        const double time = frames[l].at(n).time;
        if (candidates_.empty() || time < earliest) {
            earliest = time;
        }
        candidates_.push_back({l, n});
    }
    if (!finger.isFirstClick() || candidates_.empty()) {
        return;
    }
    if (candidates_.size() == 1) {
        notes::HitNote(frames[candidates_.front().line], candidates_.front().note, finger);
        return;
    }
    // A chord: every note within 0.03 s of the earliest, on its own line.
    for (const Candidate& c : candidates_) {
        const NoteFrame& frame = frames[c.line];
        // Measured from the earliest note, not from the neighbour: with notes at 2.00, 2.02 and
        // 2.04 s on three lines the first two are hit and the third is left.
        if (std::abs(static_cast<float>(frame.at(c.note).time - earliest)) < judgement::kChordWindow) {
            notes::HitNote(frame, c.note, finger);
        }
    }
}

} // namespace tovi
