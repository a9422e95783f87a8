/*
 * Turns the frame's touches into note hits in three steps that must run in order: UpdateTouchInput
 * fills the fingers, ProjectOntoLines writes their place along each line, and UpdateJudge asks
 * GetNearestNote for a candidate per line and hits the chosen ones. Flicks take a shorter path:
 * GetNearestNote hits them itself and never returns them. The two member vectors are working
 * storage, refilled for each lookup or finger.
 */
#include "gameplay/JudgeControl.hpp"

#include "gameplay/LineState.hpp"
#include "gameplay/NoteFrame.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {

void JudgeControl::UpdateTouchInput(std::span<const FingerTouch> touches) {
    numOfFingers = std::min(static_cast<int>(touches.size()), kFingers);
    for (int i = 0; i < numOfFingers; ++i) {
        const FingerTouch& touch = touches[static_cast<size_t>(i)];
        Finger& finger = fingers[static_cast<size_t>(i)];
        finger.phase = touch.phase;
        finger.newPosition = touch.pixel;
        finger.index = i;
        finger.CheckInput(touch.world);
        // Set after CheckInput, which clears isNewFlick and would otherwise wipe out the key's
        // flick.
        if (touch.pressFlick && touch.phase == TouchPhase::Began) {
            finger.isNewFlick = true;
        }
    }
}

void JudgeControl::ProjectOntoLines(std::span<LineState> lines) const {
    if (numOfFingers == 0) {
        return;
    }
    for (LineState& line : lines) {
        const AffineMatrix& toLine = line.toLocal();
        for (int j = 0; j < numOfFingers; ++j) {
            // Only x along the line is kept; the distance from the line plays no part in judging.
            const Vector3 world = fingers[static_cast<size_t>(j)].worldPosition;
            line.positionX[static_cast<size_t>(j)] = toLine.MultiplyPoint({world.x, world.y, 0}).x;
        }
    }
}

int32_t JudgeControl::GetNearestNote(const NoteFrame& line, Finger& finger) {
    if (finger.index < 0 || finger.index >= LineState::kFingerSlots) {
        return -1;
    }
    const float fingerX = line.line->positionX[static_cast<size_t>(finger.index)];
    // A touch that neither began nor flicked this frame can hit nothing here.
    if (!finger.isNewFlick && !finger.isFirstClick()) {
        return -1;
    }
    const std::vector<int32_t>& open = *line.open;
    if (open.empty()) {
        return -1;
    }
    auto inRange = [&](const Note& note) {
        return judgement::NoteInJudgeArea(fingerX, line.DrawnX(note), note.judgeArea);
    };

    // With a single open note there is nothing to compare, so the copy of the list is skipped.
    if (open.size() == 1) {
        const int32_t n = open.front();
        const Note& note = line.at(n);
        if (!inRange(note)) {
            return -1;
        }
        if (note.type == NoteType::Flick) {
            if (finger.isNewFlick) {
                notes::HitNote(line, n, finger);
            }
            // A flick is either caught above or left open; returning it would let a plain tap hit
            // it.
            return -1;
        }
        return finger.isFirstClick() ? n : -1;
    }

    // Catching a flick takes it out of the list, so walk the notes registered when the lookup
    // began. The earliest candidate is kept as it comes, so any number of notes in range works.
    scratch_.assign(open.begin(), open.end());
    int32_t earliest = -1;
    for (const int32_t n : scratch_) {
        const Note& note = line.at(n);
        if (note.gone || !inRange(note)) {
            continue;
        }
        if (note.type == NoteType::Flick) {
            if (finger.isNewFlick) {
                notes::HitNote(line, n, finger);
            }
            continue;
        }
        // On equal times the note registered first stays, because the comparison is strict.
        if (earliest < 0 || note.time < line.at(earliest).time) {
            earliest = n;
        }
    }
    // A flicking finger that did not begin this frame walks the list for flicks but gets no note
    // to tap.
    return earliest >= 0 && finger.isFirstClick() ? earliest : -1;
}

void JudgeControl::UpdateJudge(std::span<const NoteFrame> frames) {
    for (int i = 0; i < numOfFingers; ++i) {
        Finger& finger = fingers[static_cast<size_t>(i)];
        candidates_.clear();
        double earliest = 0;
        for (size_t l = 0; l < frames.size(); ++l) {
            // Asked even for fingers that are not tapping, since the lookup is also what catches
            // flicks.
            const int32_t n = GetNearestNote(frames[l], finger);
            if (n < 0) {
                continue;
            }
            const double time = frames[l].at(n).time;
            if (candidates_.empty() || time < earliest) {
                earliest = time;
            }
            // Indices into the line's notes, not into its open list, so they stay valid when a hit
            // shortens that list.
            candidates_.push_back({l, n});
        }
        if (!finger.isFirstClick() || candidates_.empty()) {
            continue;
        }
        // A lone candidate needs no comparison of times.
        if (candidates_.size() == 1) {
            notes::HitNote(frames[candidates_.front().line], candidates_.front().note, finger);
            continue;
        }
        // A chord: every note within 0.03 s of the earliest, on its own line.
        for (const Candidate& c : candidates_) {
            const NoteFrame& frame = frames[c.line];
            // With the earliest note at 5.00 s, one at 5.02 s is hit too and one at 5.04 s is left
            // for another touch.
            if (std::abs(static_cast<float>(frame.at(c.note).time - earliest)) < judgement::kChordWindow) {
                notes::HitNote(frame, c.note, finger);
            }
        }
    }
}

} // namespace tovi
