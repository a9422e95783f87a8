#include "gameplay/PlayField.hpp"

#include "chart/LineParents.hpp"
#include "gameplay/Hold.hpp"

#include <algorithm>

namespace tovi {
namespace {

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
    parents_.assign(lines_.size(), -1);
    if (!FindParentProblem(chart.judgeLineList)) {
        order_ = ParentsFirstOrder(chart.judgeLineList);
        for (size_t i = 0; i < lines_.size(); ++i) {
            parents_[i] = chart.judgeLineList[i].father.value_or(-1);
        }
    } else {
        order_.resize(lines_.size());
        for (size_t i = 0; i < order_.size(); ++i) {
            order_[i] = i;
        }
    }
    store_.Build(chart, lines_, settings_.styleSounds);
    state_.realNotes = store_.realNotes();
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
    shownRefs_.reserve(4096);
}

void PlayField::Step(const FrameInput& input) {
    log_.Clear();
    shown_.clear();
    shownRefs_.clear();
    state_.deltaTime = input.deltaTime;
    if (state_.phase == PlayPhase::Waiting || state_.phase == PlayPhase::Failed) {
        return;
    }
    if (state_.phase == PlayPhase::Running) {
        state_.nowTime = clock_.Advance(input.dspTime);
    }
    const double now = state_.nowTime;
    noteScale_ = settings_.noteSize + kNoteSizeOffset * input.screenDelta;
    for (const size_t l : order_) {
        LineState& line = lines_[l];
        line.Evaluate(now, state_.fcap, input.screenDelta);
        if (const int32_t parent = parents_[l]; parent >= 0) {
            line.FollowParent(lines_[static_cast<size_t>(parent)], input.screenDelta);
        }
        line.PlaceIn(input.rootWorld);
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
    UpdateNotes(input);
    if (!autoPlay_.isAuto && !paused) {
        keys_.Place(frames_, judge_);
        const size_t before = log_.records().size();
        judge_.UpdateJudge(frames_);
        // Touches judged some of the notes listed to draw: those that went are not drawn.
        if (log_.records().size() != before) {
            DropGoneShown();
        }
    }
    state_.maxCombo = std::max(state_.maxCombo, state_.combo);
}

void PlayField::UpdateNotes(const FrameInput& input) {
    NoteStore::Query query;
    query.now = state_.nowTime;
    query.showNoteHeight = settings_.showNoteHeight;
    query.pictureReach = settings_.pictureReach;
    query.noteScale = noteScale_;
    query.holdLengthFactor = input.holdLengthFactor;
    for (size_t l = 0; l < lines_.size(); ++l) {
        const NoteFrame& frame = frames_[l];
        for (const int32_t n : store_.Collect(l, query, ScreenIn(lines_[l], input.view))) {
            Note& note = frame.at(n);
            if (note.gone) {
                continue;
            }
            if (!note.carried) {
                note.distance = notes::CalculateDistance(note, frame);
            }
            note.on = note.carried ||
                      notes::NoteOn(note, note.distance, query.now, settings_.showNoteHeight) ||
                      (!lines_[l].cover && note.distance < 0 && -note.distance <= settings_.showNoteHeight);
            if (!note.on) {
                continue;
            }
            if (!note.carried) {
                if (note.isHold()) {
                    Hold::Update(frame, n);
                } else {
                    notes::UpdateNote(frame, n);
                }
            }
            // Listed to draw while the note is at hand, in the line's drawing order.
            if (!note.gone) {
                Show(frame, l, n);
            }
        }
    }
}

void PlayField::DropGoneShown() {
    size_t kept = 0;
    for (size_t i = 0; i < shown_.size(); ++i) {
        const NoteStore::NoteRef ref = shownRefs_[i];
        if (!frames_[static_cast<size_t>(ref.line)].at(ref.note).gone) {
            shown_[kept] = shown_[i];
            shownRefs_[kept] = ref;
            ++kept;
        }
    }
    shown_.resize(kept);
    shownRefs_.resize(kept);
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
        }
    }
    shownRefs_.push_back({static_cast<int32_t>(l), n});
}

} // namespace tovi
