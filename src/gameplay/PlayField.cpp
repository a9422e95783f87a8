#include "gameplay/PlayField.hpp"

#include "chart/LineParents.hpp"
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
    }
    keys_.Clear();
    touches_.reserve(static_cast<size_t>(JudgeControl::kFingers + KeyFingers::kSlots) * 2);
    shown_.reserve(4096);
    shown_.clear();
    shownListed_ = true;
}

void PlayField::Step(const FrameInput& input) {
    log_.Clear();
    shown_.clear();
    shownListed_ = true;
    state_.deltaTime = input.deltaTime;
    if (state_.phase == PlayPhase::Waiting || state_.phase == PlayPhase::Failed) {
        return;
    }
    if (state_.phase == PlayPhase::Running) {
        state_.nowTime = clock_.Advance(input.dspTime);
    }
    const double now = state_.nowTime;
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
    if (!autoPlay_.isAuto) {
        std::span<const FingerTouch> touches = input.touches;
        if (!input.keys.empty() || keys_.held() > 0) {
            touches_.assign(input.touches.begin(), input.touches.end());
            keys_.Update(input.keys, lines_, input.view, touches_);
            touches = touches_;
        }
        judge_.UpdateTouchInput(touches);
        if (!paused) {
            judge_.ProjectOntoLines(lines_);
        }
    }
    for (NoteFrame& frame : frames_) {
        frame.now = now;
        frame.deltaTime = input.deltaTime;
        frame.paused = paused;
        frame.screenDelta = input.screenDelta;
        frame.noteScale = noteScale_;
        frame.holdLengthFactor = input.holdLengthFactor;
        frame.fingers = judge_.numOfFingers;
    }
    autoPlay_.Update(frames_, store_.byTime(), now);
    query_.now = now;
    query_.showNoteHeight = settings_.showNoteHeight;
    query_.pictureReach = settings_.pictureReach;
    query_.noteScale = noteScale_;
    query_.holdLengthFactor = input.holdLengthFactor;
    view_ = input.view;
    UpdateNotes();
    shownListed_ = false;
    if (!autoPlay_.isAuto && !paused) {
        keys_.Place(frames_, judge_);
        judge_.UpdateJudge(frames_);
    }
    state_.maxCombo = std::max(state_.maxCombo, state_.combo);
}

void PlayField::UpdateNotes() {
    for (size_t l = 0; l < lines_.size(); ++l) {
        const NoteFrame& frame = frames_[l];
        const NoteStore::ScreenSpan screen =
            store_.PlaysWindow(l) ? ScreenIn(lines_[l], view_) : NoteStore::ScreenSpan{};
        for (const int32_t n : store_.CollectPlayed(l, query_, screen)) {
            UpdateNote(frame, n);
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
    // A line that does not cover them also shows the notes behind it.
    note.on = note.carried || notes::NoteOn(note, note.distance, query_.now, settings_.showNoteHeight) ||
              (!frame.line->cover && note.distance < 0 && -note.distance <= settings_.showNoteHeight);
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
    if (note.isHold()) {
        length = Hold::HoldLength(note, frame);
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
        shown.head = !note.headHidden;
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
