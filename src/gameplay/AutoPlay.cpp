/*
 * Plays the chart without touches in two stages. A cursor walks the notes in time order, scoring
 * single-moment notes on the spot and queuing each real hold as an AutoHolder. The queued holders
 * then advance once per frame, and one leaves the queue when its hold is scored or gone.
 */
#include "gameplay/AutoPlay.hpp"

#include "gameplay/Hold.hpp"
#include "gameplay/NoteFrame.hpp"

namespace tovi {

void AutoPlay::Update(std::span<const NoteFrame> frames, std::span<const NoteStore::NoteRef> byTime,
                      double now) {
    if (!isAuto) {
        return;
    }
    // Every note whose time has passed is seen once: notes keep their times, so the walk in
    // time order reaches each present one on the first frame after its time.
    while (cursor_ < byTime.size()) {
        const NoteStore::NoteRef ref = byTime[cursor_];
        const NoteFrame& frame = frames[static_cast<size_t>(ref.line)];
        Note& note = frame.at(ref.note);
        if (!note.gone && !(note.time < now)) {
            break;
        }
        ++cursor_;
        if (note.gone || note.isFake) {
            continue;
        }
        if (note.isHold()) {
            notes::RemoveNearJudgeNotes(frame, ref.note);
            // Makes Hold::CutAtLine false for this hold from here on.
            note.carried = true;
            autoHolders.push_back({0, ref, false});
            continue;
        }
        notes::Hit(frame, ref.note, HitACC::Perfect, 0);
    }
    // Runs after the walk, so a hold queued this frame also gets its start effect this frame.
    std::erase_if(autoHolders, [&](AutoHolder& holder) {
        return holder.Update(frames[static_cast<size_t>(holder.hold.line)]);
    });
}

bool AutoPlay::AutoHolder::Update(const NoteFrame& frame) {
    Note& note = frame.at(hold.note);
    if (note.gone) {
        return true;
    }
    if (note.time > frame.now) {
        Hold::SetHoldPosition(frame, hold.note);
        return false;
    }
    if (!played) {
        Hold::OnHoldStart(frame, hold.note, HitACC::Perfect);
        note.isHolding = true;
        played = true;
    }
    note.headHidden = true;
    note.posY = 0;
    note.placed = true;
    holdEffectTimer += frame.deltaTime;
    if (holdEffectTimer > Hold::HalfBeat(*frame.line)) {
        Hold::OnHold(frame, hold.note, HitACC::Perfect);
        // Restarts from zero, so time beyond the half beat is dropped and a frame gives at most
        // one effect.
        holdEffectTimer = 0;
    }
    if (frame.now - note.time > note.holdTime) {
        notes::Hit(frame, hold.note, HitACC::Perfect, 0);
        return true;
    }
    return false;
}

} // namespace tovi
