#include "play/Play.hpp"

#include "play/LevelInfo.hpp"
#include "play/PracticeSection.hpp"

#include <utility>

namespace tovi {

Play::Play(PlayRequest request) : request_(std::move(request)) {
    request_.SettleChoices();
    const LevelInfo* level = request_.level.get();
    chart_ = level != nullptr && level->Chart ? level->Chart : std::make_shared<const Chart>();
    if (request_.practice) {
        chart_ = PracticeChart(*chart_, *request_.practice);
    }
    // A pack's own offset moves the chart against the music the same way the chart's does.
    const double packOffset = level != nullptr && level->pack ? level->pack->offset : 0.0;
    musicOffset_ = request_.settings.musicOffset - chart_->offset - packOffset;
    health_.Begin(chart_->numOfNotes);
    field_ = std::make_unique<PlayField>();
}

void Play::Build(std::vector<LineLook> looks, FieldSettings look) {
    SetLooks(std::move(looks), std::move(look));
    MakeField();
}

void Play::SetLooks(std::vector<LineLook> looks, FieldSettings look) {
    looks_ = std::move(looks);
    look_ = std::move(look);
    look_.noteSize = request_.settings.noteSize;
    look_.showNoteHeight = request_.settings.showNoteHeight;
    look_.autoPlay = request_.autoPlay;
    look_.keysAreFingers = keyboard();
    // Kept in look_, so a chart swapped in later covers its holds the same way.
    look_.holdPartialCover = HoldsCoveredByTail(request_.pack());
}

std::optional<PracticeOptions> Play::StartPlace() const {
    if (request_.practice) {
        return request_.practice;
    }
    if (sought_) {
        return sought_;
    }
    if (request_.startAt) {
        return PracticeOptions{*request_.startAt, std::nullopt, 1, 1};
    }
    return std::nullopt;
}

double Play::speed() const {
    const std::optional<PracticeOptions> place = StartPlace();
    return place ? place->speed : 1.0;
}

void Play::MakeField() {
    previousField_ = std::move(field_);
    field_ = std::make_unique<PlayField>();
    field_->Build(*chart_, looks_, look_);
    if (const auto place = StartPlace()) {
        field_->progressControl().SetRate(place->speed, place->from);
        // Notes before a later start are neither shown nor judged: autoplay would hit them all
        // at once.
        field_->PassOver(place->from);
    }
    health_.Begin(chart_->numOfNotes);
    replay_.Begin(static_cast<size_t>(field_->state().realNotes));
}

void Play::StartDue(double dspNow, double lead) {
    startDue_ = dspNow;
    if (musicReady_ && !planned_) {
        PlanStart(dspNow, lead);
    }
}

void Play::MusicReady(double musicLength, double dspNow, double lead) {
    musicReady_ = true;
    musicLength_ = musicLength;
    if (request_.practice) {
        practiceEnd_ = PracticeEnd(*chart_, *request_.practice, musicLength - 0.1);
    }
    if (startDue_ && dspNow >= *startDue_ && !planned_) {
        PlanStart(dspNow, lead);
    }
}

void Play::PlanStart(double dspNow, double lead) {
    planned_ = true;
    if (const auto place = StartPlace()) {
        // The music at the section's speed from the section's place, and the chart clock at the
        // same rate from the section's start.
        const PracticeStart plan = PlanPracticeStart(*place, musicOffset_, dspNow, lead);
        musicStartDsp_ = plan.musicDsp;
        chartStartDsp_ = plan.chartDsp;
        if (music_ != nullptr) {
            music_->PlayScheduled(plan.musicDsp, plan.musicTime);
        }
    } else {
        // A later music (a positive offset) is scheduled that much ahead; an earlier one a second
        // ahead, with the chart clock starting that much after it.
        musicStartDsp_ = dspNow + (musicOffset_ >= 0 ? musicOffset_ : 1.0);
        chartStartDsp_ = musicStartDsp_ - musicOffset_;
        if (music_ != nullptr) {
            music_->PlayScheduled(musicStartDsp_, 0);
        }
    }
    field_->progressControl().StartAudioAt(chartStartDsp_);
    if (request_.startPaused && passesDone_ == 0) {
        // Paused at the very moment it would start: nothing of the music is heard.
        if (music_ != nullptr) {
            music_->PauseScheduled(chartStartDsp_);
        }
        field_->progressControl().PauseAudioAt(chartStartDsp_);
        startsPaused_ = true;
    }
}

void Play::SwapChart(std::shared_ptr<const Chart> chart) {
    const ProgressControl clock = field_->progressControl();
    const PlayStatus was = field_->state();
    chart_ = request_.practice ? PracticeChart(*chart, *request_.practice) : std::move(chart);
    const LevelInfo* level = request_.level.get();
    const double packOffset = level != nullptr && level->pack ? level->pack->offset : 0.0;
    musicOffset_ = request_.settings.musicOffset - chart_->offset - packOffset;
    MakeField();
    field_->PassOver(was.nowTime);
    field_->progressControl() = clock;
    field_->state().nowTime = was.nowTime;
    field_->state().phase = was.phase;
}

void Play::SwapLevel(std::shared_ptr<const LevelInfo> level, std::vector<LineLook> looks,
                     FieldSettings look) {
    std::shared_ptr<const Chart> chart =
        level != nullptr && level->Chart ? level->Chart : std::make_shared<const Chart>();
    // The looks take the new level's pack (how its holds are covered).
    request_.level = std::move(level);
    SetLooks(std::move(looks), std::move(look));
    SwapChart(std::move(chart));
}

bool Play::Seek(double gameTime, double speed, double dspNow, double lead) {
    const PlayPhase phase = field_->state().phase;
    if (request_.practice || phase == PlayPhase::Ended || phase == PlayPhase::Failed) {
        return false;
    }
    sought_ = PracticeOptions{gameTime, std::nullopt, 1, speed};
    MakeField();
    PlayStatus& state = field_->state();
    if (phase == PlayPhase::Waiting) {
        // Not begun: it begins there, as planned or as it will be.
        if (planned_) {
            if (music_ != nullptr) {
                music_->Stop();
            }
            PlanStart(dspNow, lead);
        }
        return true;
    }
    state.nowTime = gameTime;
    if (music_ != nullptr) {
        music_->Stop();
    }
    const PracticeStart plan = PlanPracticeStart(*sought_, musicOffset_, dspNow, lead);
    musicStartDsp_ = plan.musicDsp;
    chartStartDsp_ = plan.chartDsp;
    if (music_ != nullptr) {
        music_->PlayScheduled(plan.musicDsp, plan.musicTime);
    }
    field_->progressControl().StartAudioAt(plan.chartDsp);
    if (phase == PlayPhase::Running || phase == PlayPhase::Resuming) {
        // Until the start comes the clock stands at the place sought.
        state.phase = PlayPhase::Running;
        return true;
    }
    // Paused (a countdown under way is dropped): it stands there, the music with it.
    if (music_ != nullptr) {
        music_->PauseScheduled(plan.chartDsp);
    }
    field_->progressControl().PauseAudioAt(plan.chartDsp);
    state.phase = PlayPhase::Paused;
    return true;
}

bool Play::Pause(double dspNow, double lead) {
    PlayStatus& state = field_->state();
    // Only a running play pauses: a second pause would move the pause time.
    if (state.phase != PlayPhase::Running) {
        return false;
    }
    const double at = dspNow + lead;
    if (music_ != nullptr) {
        music_->PauseScheduled(at);
    }
    field_->progressControl().PauseAudioAt(at);
    state.phase = PlayPhase::Paused;
    return true;
}

bool Play::Continue(double dspNow, double countdown) {
    PlayStatus& state = field_->state();
    // One countdown at a time: a second would resume twice and leave the chart behind the music.
    if (state.phase != PlayPhase::Paused) {
        return false;
    }
    countdownEnd_ = dspNow + countdown;
    state.phase = PlayPhase::CountingDown;
    return true;
}

PlayFrameOutput Play::Step(const FrameInput& frame) {
    previousField_.reset();
    PlayFrameOutput out;
    const double dsp = frame.dspTime;
    PlayStatus* state = &field_->state();
    if (state->phase == PlayPhase::Waiting) {
        if (planned_ && dsp >= chartStartDsp_) {
            state->phase = std::exchange(startsPaused_, false) ? PlayPhase::Paused : PlayPhase::Running;
            if (state->phase == PlayPhase::Paused) {
                // Standing at its place, the play shows it.
                state->nowTime = StartPlace().value_or(PracticeOptions{}).from;
            }
            out.started = true;
        }
    } else if (state->phase == PlayPhase::CountingDown && dsp >= countdownEnd_) {
        resumeDsp_ = dsp + frame.scheduleLead;
        field_->progressControl().ResumeAudioAt(resumeDsp_, dsp);
        if (music_ != nullptr) {
            music_->UnPauseScheduled(resumeDsp_);
        }
        state->phase = PlayPhase::Resuming;
    }
    if (state->phase == PlayPhase::Resuming && dsp >= resumeDsp_) {
        state->phase = PlayPhase::Running;
    }

    FrameInput input = frame;
    if (request_.script) {
        // The script's fingers play; the player's own reach only the menus and panels.
        input.events = {};
        input.scripted = std::span(*request_.script).subspan(scriptNext_);
    }
    field_->Step(input);
    scriptNext_ += field_->scriptedTaken();
    if (!request_.autoPlay) {
        replay_.Capture(field_->takenEvents());
    }
    out.judgements = field_->judgements();
    if (hyper()) {
        for (const JudgementRecord& record : out.judgements) {
            health_.Apply(record);
        }
        // Looked at every frame, also while paused.
        if (state->phase != PlayPhase::Failed && state->phase != PlayPhase::Ended &&
            health_.Failed(state->counts)) {
            state->phase = PlayPhase::Failed;
            out.failed = true;
            return out;
        }
    }
    if (state->IsRunning()) {
        CheckEnd(dsp, frame.scheduleLead, out);
    }
    return out;
}

void Play::CheckEnd(double dspNow, double lead, PlayFrameOutput& out) {
    if (practiceEnd_ ? !(field_->state().nowTime > *practiceEnd_) : !AtEnd()) {
        return;
    }
    if (request_.preview) {
        // A preview stands at the end, to be sought back from.
        Pause(dspNow, lead);
        return;
    }
    if (const auto& practice = request_.practice) {
        ++passesDone_;
        if (practice->loops == 0 || passesDone_ < practice->loops) {
            // The section starts over at once: the notes afresh, the music from its place again.
            if (music_ != nullptr) {
                music_->Stop();
            }
            MakeField();
            PlanStart(dspNow, lead);
            out.passStarted = true;
            return;
        }
    }
    field_->state().phase = PlayPhase::Ended;
    out.ended = true;
}

PlayOutcome Play::Outcome() const {
    const PlayStatus& s = state();
    PlayOutcome o;
    o.counts = s.counts;
    o.goodEarly = s.goodEarly;
    o.goodLate = s.goodLate;
    o.score = CalculateScore();
    o.maxCombo = s.maxCombo;
    o.accuracy = Accuracy(s.counts);
    const std::span<const float> offsets = s.hitOffsets.values();
    o.hitOffsetsMs.assign(offsets.begin(), offsets.end());
    o.hyper = hyper();
    o.failed = s.phase == PlayPhase::Failed;
    o.health = hyper() ? health_.nowHP : 1.0f;
    o.replayTouches.assign(replay_.touches().begin(), replay_.touches().end());
    o.replayKeys.assign(replay_.keys().begin(), replay_.keys().end());
    return o;
}

} // namespace tovi
