#include "gameplay/PlayField.hpp"

#include "chart/LineParents.hpp"
#include "gameplay/Click.hpp"
#include "gameplay/Hold.hpp"

#include <algorithm>

namespace tovi {
namespace {

// Notes ahead of the walk over the notes to draw that are fetched early.
constexpr size_t kLookAhead = 8;

NoteStore::ScreenSpan ScreenIn(const LineState& line, const std::array<Vector2, 4>& view) {
    NoteStore::ScreenSpan span{0, 0};
    for (size_t i = 0; i < view.size(); ++i) {
        const float y = line.toLocal().MultiplyPoint({view[i].x, view[i].y, 0}).y;
        span.low = i == 0 ? y : std::min(span.low, y);
        span.high = i == 0 ? y : std::max(span.high, y);
    }
    return span;
}

} // namespace

void PlayField::Build(const Chart& chart, std::span<const LineLook> looks, const FieldSettings& settings) {
    settings_ = settings;
    lines_.clear();
    lines_.reserve(chart.judgeLineList.size());
    for (size_t i = 0; i < chart.judgeLineList.size(); ++i) {
        lines_.emplace_back(chart.judgeLineList[i], i < looks.size() ? looks[i] : LineLook{});
    }
    // Parents that name no line or close a loop are refused before the play is built; should
    // some reach here, the lines keep their own places.
    // Children go by their depth below a line without a parent: each of a frame's parent steps
    // then waits on none just before it, only on those one depth up.
    follows_.clear();
    if (!FindParentProblem(chart.judgeLineList)) {
        std::vector<size_t> depth(lines_.size(), 0);
        for (const size_t l : ParentsFirstOrder(chart.judgeLineList)) {
            if (const int32_t parent = chart.judgeLineList[l].father.value_or(-1); parent >= 0) {
                depth[l] = depth[static_cast<size_t>(parent)] + 1;
                follows_.push_back({l, static_cast<size_t>(parent)});
            }
        }
        std::stable_sort(follows_.begin(), follows_.end(), [&depth](const Follow& a, const Follow& b) {
            return depth[a.child] < depth[b.child];
        });
    }
    store_.Build(chart, lines_, settings_.styleSounds);
    state_.realNotes = store_.realNotes();
    state_.hitOffsets.Reserve(static_cast<size_t>(state_.realNotes));
    autoPlay_.isAuto = settings.autoPlay;
    frames_.assign(lines_.size(), NoteFrame{});
    for (size_t l = 0; l < lines_.size(); ++l) {
        NoteFrame& frame = frames_[l];
        frame.lineIndex = static_cast<int>(l);
        frame.line = &lines_[l];
        frame.notes = store_.notes(l);
        frame.open = &store_.open(l);
        frame.log = &log_;
        frame.soundIDs = settings.noteSoundID;
        frame.holdsByTail = settings.holdPartialCover && lines_[l].cover;
    }
    keys_.Clear();
    judge_.Clear();
    taken_.clear();
    taken_.reserve(256);
    pressing_.clear();
    pressing_.reserve(256);
    activeLines_.clear();
    activeLines_.reserve(lines_.size());
    lineActive_.assign(lines_.size(), 0);
    nearDrags_.clear();
    nearDrags_.reserve(256);
    nearHolds_.clear();
    nearHolds_.reserve(256);
    shown_.reserve(4096);
    shown_.clear();
    shownListed_ = true;
}

void PlayField::Step(const FrameInput& input) {
    log_.Clear();
    shown_.clear();
    shownListed_ = true;
    taken_.clear();
    scriptedTaken_ = 0;
    state_.deltaTime = input.deltaTime;
    if (state_.phase == PlayPhase::Failed) {
        return;
    }
    const double previous = state_.nowTime;
    if (state_.IsRunning()) {
        state_.nowTime = clock_.Advance(input.dspTime);
    }
    const double now = state_.nowTime;
    view_ = input.view;
    if (state_.phase == PlayPhase::Waiting) {
        // Nothing moves before play; the fingers follow their touches.
        TakeEvents(input, previous, now, false);
        return;
    }
    noteScale_ = settings_.noteSize + kNoteSizeOffset * input.screenDelta;
    // Every line's own values, then the children's frames (parents first), then every line's
    // place: a line's matrices never wait on values worked out just before them, and lines
    // without parents pay nothing for those with them.
    for (LineState& line : lines_) {
        line.Evaluate(now, state_.fcap, input.screenDelta);
    }
    for (const Follow& follow : follows_) {
        lines_[follow.child].FollowParent(lines_[follow.parent]);
    }
    for (LineState& line : lines_) {
        line.PlaceIn(input.rootWorld, input.screenDelta);
    }
    const bool paused = state_.IsPause();
    for (NoteFrame& frame : frames_) {
        frame.deltaTime = input.deltaTime;
        frame.paused = paused;
        frame.screenDelta = input.screenDelta;
        frame.noteScale = noteScale_;
        frame.holdLengthFactor = input.holdLengthFactor;
    }
    SetMoment(now);
    if (autoPlay_.isAuto) {
        // Touches do nothing; a script's are used up all the same.
        while (scriptedTaken_ < input.scripted.size() && input.scripted[scriptedTaken_].time <= now) {
            ++scriptedTaken_;
        }
    } else {
        keys_.Follow(lines_, judge_);
        if (!paused) {
            judge_.ProjectAll(lines_);
            FindNear(previous, now);
        }
        TakeEvents(input, previous, now, !paused);
        SetMoment(now);
    }
    autoPlay_.Update(frames_, store_.byTime(), now);
    query_.now = now;
    query_.showNoteHeight = settings_.showNoteHeight;
    query_.pictureReach = settings_.pictureReach;
    query_.noteScale = noteScale_;
    query_.holdLengthFactor = input.holdLengthFactor;
    UpdateNotes();
    shownListed_ = false;
    state_.maxCombo = std::max(state_.maxCombo, state_.combo);
}

void PlayField::SetMoment(double now) {
    const uint32_t fingers = judge_.downMask();
    for (NoteFrame& frame : frames_) {
        frame.now = now;
        frame.fingers = fingers;
    }
}

void PlayField::FindNear(double previous, double now) {
    // Wider than any window: a click opens 0.2 s early, every kind is missed 0.18 s late.
    constexpr double kReach = 0.25;
    const double from = std::min(previous, now) - kReach;
    const double to = now + kReach;
    std::fill(lineActive_.begin(), lineActive_.end(), uint8_t{0});
    for (const NoteStore::NoteRef ref : pressing_) {
        lineActive_[static_cast<size_t>(ref.line)] = 1;
    }
    activeLines_.clear();
    nearDrags_.clear();
    nearHolds_.clear();
    for (size_t l = 0; l < frames_.size(); ++l) {
        NoteFrame& frame = frames_[l];
        auto byTime = [](const Note& note, double t) { return note.time < t; };
        const auto first = std::lower_bound(frame.notes.begin(), frame.notes.end(), from, byTime);
        const auto last = std::lower_bound(first, frame.notes.end(), to, byTime);
        frame.nearFrom = static_cast<int32_t>(first - frame.notes.begin());
        frame.nearTo = static_cast<int32_t>(last - frame.notes.begin());
        if (frame.nearTo > frame.nearFrom || lineActive_[l] != 0) {
            activeLines_.push_back(static_cast<uint32_t>(l));
        }
        for (int32_t n = frame.nearFrom; n < frame.nearTo; ++n) {
            const Note& note = frame.at(n);
            if (note.gone || note.isFake) {
                continue;
            }
            if (note.type == NoteType::Drag && !note.caught) {
                nearDrags_.push_back({static_cast<int32_t>(l), n});
            } else if (note.isHold() && !note.missHold) {
                nearHolds_.push_back({static_cast<int32_t>(l), n});
            }
        }
    }
}

void PlayField::SetEventMoment(double now) {
    const uint32_t fingers = judge_.downMask();
    for (const uint32_t l : activeLines_) {
        frames_[l].now = now;
        frames_[l].fingers = fingers;
    }
}

void PlayField::TakeEvents(const FrameInput& input, double previous, double now, bool judging) {
    const EventClockMap map{input.eventTime, now, previous, clock_.rate()};
    const double earliest = std::min(previous, now);
    size_t live = 0;
    size_t script = 0;
    while (true) {
        const bool haveLive = live < input.events.size();
        const bool haveScript = script < input.scripted.size() && input.scripted[script].time <= now;
        if (!haveLive && !haveScript) {
            break;
        }
        const double liveTime = haveLive ? map.GameTime(input.events[live].time) : 0;
        const double scriptTime = haveScript ? std::max(input.scripted[script].time, earliest) : 0;
        // Equal times keep the live event first: it was read from the frame before the script's.
        const bool fromScript = haveScript && (!haveLive || scriptTime < liveTime);
        PlayInputEvent event = fromScript ? input.scripted[script++] : input.events[live++];
        event.time = fromScript ? scriptTime : liveTime;
        Take(event, judging);
    }
    scriptedTaken_ = script;
}

void PlayField::Take(const PlayInputEvent& event, bool judging) {
    if (judging) {
        SetEventMoment(event.time);
    }
    PlayInputEvent touch = event;
    if (event.source == PlayInputEvent::Source::Key) {
        if (!settings_.keysAreFingers) {
            return;
        }
        std::optional<PlayInputEvent> made;
        if (event.phase == TouchPhase::Began) {
            made = keys_.Press(event, frames_, view_, !judging);
        } else if (event.phase == TouchPhase::Ended || event.phase == TouchPhase::Canceled) {
            made = keys_.Release(event, lines_);
        }
        if (!made) {
            return;
        }
        touch = *made;
    }
    if (judging) {
        // Until this moment the fingers were as the events before left them.
        CheckHolds();
    }
    const int slot = judge_.Apply(touch);
    touch.time = event.time;
    if (slot < 0) {
        if (event.source == PlayInputEvent::Source::Key) {
            taken_.push_back({event, touch, -1, judging});
        }
        return;
    }
    if (judging) {
        judge_.Project(slot, lines_, activeLines_);
        CatchDrags();
        judge_.Judge(slot, frames_, activeLines_);
    }
    taken_.push_back({event, touch, slot, judging});
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
        judge_.Release(slot);
    }
}

void PlayField::CheckHolds() {
    for (const NoteStore::NoteRef ref : pressing_) {
        Hold::CheckFingers(frames_[static_cast<size_t>(ref.line)], ref.note);
    }
    // Heads that passed since the last frame.
    for (const NoteStore::NoteRef ref : nearHolds_) {
        Hold::CheckFingers(frames_[static_cast<size_t>(ref.line)], ref.note);
    }
}

void PlayField::CatchDrags() {
    // The drags' lines see the fingers as the event left them.
    const uint32_t fingers = judge_.downMask();
    for (const NoteStore::NoteRef ref : nearDrags_) {
        NoteFrame& frame = frames_[static_cast<size_t>(ref.line)];
        frame.fingers = fingers;
        Drag::CatchAt(frame, ref.note);
    }
}

void PlayField::UpdateNotes() {
    pressing_.clear();
    for (size_t l = 0; l < lines_.size(); ++l) {
        const NoteFrame& frame = frames_[l];
        const NoteStore::ScreenSpan screen =
            store_.PlaysWindow(l) ? ScreenIn(lines_[l], view_) : NoteStore::ScreenSpan{};
        for (const int32_t n : store_.CollectPlayed(l, query_, screen)) {
            // A hold that has failed only waits for its end.
            if (UpdateNote(frame, n) && Hold::Pressing(frame.at(n), frame.now) && !frame.at(n).missHold) {
                pressing_.push_back({static_cast<int32_t>(l), n});
            }
        }
    }
}

bool PlayField::UpdateNote(const NoteFrame& frame, int32_t n) {
    Note& note = frame.at(n);
    if (note.gone) {
        return false;
    }
    // The line's scrolled distance to the note, for its distance and a hold's place.
    float scrolled = 0;
    if (!note.carried) {
        scrolled = frame.line->GetSpeedDistance(note.time, note.speedsStarted);
        note.distance = note.speed * scrolled;
    }
    // A line that does not cover them also shows the notes behind it; one that covers holds by
    // their tails shows those still reaching above it.
    note.on = note.carried || notes::NoteOn(note, note.distance, query_.now, settings_.showNoteHeight) ||
              (!frame.line->cover && note.distance < 0 && -note.distance <= settings_.showNoteHeight) ||
              Hold::ShownByTail(frame, note);
    if (!note.on) {
        return false;
    }
    if (!note.carried) {
        if (note.isHold()) {
            Hold::Update(frame, n, scrolled);
        } else {
            notes::UpdateNote(frame, n);
        }
    }
    return !note.gone;
}

std::span<const ShownNote> PlayField::shownNotes() {
    if (!shownListed_) {
        ListShown();
        shownListed_ = true;
    }
    return shown_;
}

// The notes of the frame's step as they are after its touches, and those that only move, placed
// now, in the lines' drawing order.
void PlayField::ListShown() {
    shown_.clear();
    for (size_t l = 0; l < lines_.size(); ++l) {
        const NoteFrame& frame = frames_[l];
        const std::span<const int32_t> listed = store_.CollectShown(l, query_, ScreenIn(lines_[l], view_));
        for (size_t i = 0; i < listed.size(); ++i) {
            // The notes lie apart: ask for those a few places on early (both halves of each).
            if (i + kLookAhead < listed.size()) {
                const auto* ahead = reinterpret_cast<const char*>(&frame.at(listed[i + kLookAhead]));
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
            }
            const int32_t n = listed[i];
            const Note& note = frame.at(n);
            bool shown = false;
            if (store_.Played(l, n)) {
                shown = note.on && !note.gone;
            } else {
                store_.MarkShown(l, n);
                shown = UpdateNote(frame, n);
            }
            if (shown) {
                Show(frame, l, n);
            }
        }
    }
}

void PlayField::Show(const NoteFrame& frame, size_t l, int32_t n) {
    const double now = state_.nowTime;
    const Note& note = frame.at(n);
    float alpha = 1;
    float length = 0;
    // A hold cut at its line shows only its part above the line.
    const bool cut = Hold::CutAtLine(frame, note);
    if (note.isHold()) {
        length = Hold::HoldLength(note, frame);
        if (cut) {
            length += note.distance / frame.holdLengthFactor;
        }
        if (!note.placed || !Hold::Visible(note, length, now)) {
            return;
        }
        alpha = note.missHold ? 0.4f : 1.0f;
    } else {
        alpha = notes::ShownAlpha(note, now);
        const bool visible = note.time + note.holdTime - now < note.visibleTime;
        if (!visible || !(alpha > 0)) {
            return;
        }
    }
    // Written in place: a record built aside and copied in stalls on its own stores.
    ShownNote& shown = shown_.emplace_back();
    shown.line = static_cast<int32_t>(l);
    shown.type = note.type;
    shown.highlight = note.highlight;
    shown.position = {frame.DrawnX(note), note.posY, 0};
    shown.alpha = alpha;
    shown.tint = note.tint;
    if (note.isHold()) {
        shown.rotation = note.direction == Direction::Below ? -180.0f : 0.0f;
        shown.scale = {noteScale_ * note.size * 0.9f, 1, 1};
        shown.length = length;
        shown.head = !note.headHidden && !cut;
        shown.holding = note.isHolding && !note.missHold;
    } else {
        shown.scale = {noteScale_ * note.size, noteScale_, 1};
    }
    const NoteControls& controls = frame.line->controls();
    if (controls.any()) {
        // A note's controls follow its distance; holds take only the opacity.
        const float distance = note.distance;
        shown.alpha *= ControlAt(controls.alpha, distance, 1);
        if (!note.isHold()) {
            shown.position.x *= ControlAt(controls.pos, distance, 1);
            const float size = ControlAt(controls.size, distance, 1);
            shown.scale.x *= size;
            shown.scale.y *= size;
            shown.position.y = note.yOffset + (note.posY - note.yOffset) * ControlAt(controls.y, distance, 1);
            shown.skew = ControlAt(controls.skew, distance, 0);
        }
    }
}

} // namespace tovi
