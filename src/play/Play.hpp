// One play, from a request to an outcome. It owns the play field, the phase the play is in, hyper
// mode's health, a practice's passes and the recording of its fingers, and steps once a frame:
//   in:  the frame (the DSP time, read once; the frame's duration and screen; live input with its
//        event times), and the play's own script of events in game time, if it has one;
//   1. the changes scheduled on the DSP clock whose time has come: the start (the chart clock's
//      0 lies musicOffset before the music's start, scheduled when the start fell due), the end
//      of the resume countdown (the clock and the music go on together a little later), the
//      resume itself;
//   2. the field steps (PlayField.hpp): its clock, lines, touches at their own times, notes;
//   3. the frame's judgements reach hyper mode's health, and the fingers' events the recording;
//   4. hyper mode fails once the Bads and Misses reach its limit; the end of the music (or of a
//      practice's section, which starts over while passes are left) ends the play;
//   out: the frame's judgements and what changed (started, a pass begun again, ended, failed),
//        the music's starts, pauses and stops through the play's music control.
// Waiting, running, paused, counting down, resuming, ended and failed: every change of phase is
// scheduled on the DSP clock, the music's with it, so the two never drift apart. The play knows
// nothing of scenes; its views (LevelController, PauseGame, HealthBarManager, the result screen)
// show it and pass it the player's commands.
#pragma once

#include "chart/Chart.hpp"
#include "gameplay/PlayField.hpp"
#include "play/HyperHealth.hpp"
#include "play/PlayOutcome.hpp"
#include "play/PlayRequest.hpp"
#include "play/ReplayRecorder.hpp"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tovi {

// What the play asks of its music, all on the DSP clock.
class PlayMusic {
public:
    // From `fromTime` seconds into the music (0: its start) at `dspTime`.
    virtual void PlayScheduled(double dspTime, double fromTime) = 0;
    virtual void PauseScheduled(double dspTime) = 0;
    virtual void UnPauseScheduled(double dspTime) = 0;
    virtual void Stop() = 0;

protected:
    ~PlayMusic() = default;
};

struct PlayFrameOutput {
    std::span<const JudgementRecord> judgements;
    // The chart clock began to run (the first pass's start, or a practice pass's again).
    bool started{false};
    // A practice's pass was over and the section starts over.
    bool passStarted{false};
    bool ended{false};
    bool failed{false};
};

class Play {
public:
    // The resume countdown, on the DSP clock.
    static constexpr double kCountdown = 3;

    // The chart is the level's (a practice's section of it); the settings are the request's.
    // Raises nothing: a level without a chart plays nothing (the view refuses it first).
    explicit Play(PlayRequest request);
    Play(const Play&) = delete;
    Play& operator=(const Play&) = delete;

    const PlayRequest& request() const { return request_; }
    const Chart& chart() const { return *chart_; }
    const std::shared_ptr<const Chart>& chartShared() const { return chart_; }
    // "MusicOffset" less the chart's and the pack's own offsets: chart time t is heard at music
    // time t - musicOffset.
    double musicOffset() const { return musicOffset_; }
    // Hyper mode is on (never under autoplay).
    bool hyper() const { return request_.hyper && !request_.autoPlay; }
    bool autoPlay() const { return request_.autoPlay; }
    // Keys are fingers (never under autoplay).
    bool keyboard() const { return request_.keyboard && !request_.autoPlay; }

    // The field with one line state per chart line (with its look) and every note; the look's
    // note size, show height and autoplay are the request's, and so is how holds are covered
    // (its level's pack: holdPartialCover).
    void Build(std::vector<LineLook> looks, FieldSettings look);
    void SetMusic(PlayMusic* music) { music_ = music; }

    // The wait after the music was asked for is over (a framework timer times it, as every delay
    // of the start and the end): the start is due now, once the music is ready. It is scheduled
    // at once when the music is, `lead` ahead where the play needs a lead (a practice).
    void StartDue(double dspNow, double lead);
    // The music is ready, at the DSP time now: the start is scheduled at once if it is due.
    void MusicReady(double musicLength, double dspNow, double lead);

    // The player's commands, at the DSP time now; false when the phase takes none.
    // Only a running play pauses, `lead` seconds ahead on the DSP clock, music and chart alike.
    bool Pause(double dspNow, double lead);
    // Only a paused one continues: after the countdown, then a little ahead on the DSP clock.
    bool Continue(double dspNow, double countdown = kCountdown);

    PlayFrameOutput Step(const FrameInput& input);

    // Plays another chart from the game time now on, in the same phase (a chart edited while it
    // is previewed): its notes afresh, the clock and the music as they were. The view makes its
    // lines again for it.
    void SwapChart(std::shared_ptr<const Chart> chart);
    // The same with the level read again (its chart, pictures, effects and pack), and the looks of
    // the lines made for it.
    void SwapLevel(std::shared_ptr<const LevelInfo> level, std::vector<LineLook> looks, FieldSettings look);

    // Plays on from `gameTime` with the chart clock at `speed` (a preview's seeks, frame steps and
    // speeds; never a practice's), in the phase it is in: its notes afresh, those before it passed
    // over; a running play goes on from there `lead` ahead on the DSP clock, the music from its
    // place at the same speed; a paused one stands there; one still waiting starts there. False
    // for a practice and for a play that is over.
    bool Seek(double gameTime, double speed, double dspNow, double lead);
    // The rate the chart clock runs at: 1, a practice's speed, or the one sought with.
    double speed() const;

    PlayOutcome Outcome() const;

    PlayField& field() { return *field_; }
    const PlayField& field() const { return *field_; }
    const PlayStatus& state() const { return field_->state(); }
    PlayPhase phase() const { return field_->state().phase; }
    const HyperHealth& health() const { return health_; }
    int32_t CalculateScore() const { return state().CalculateScore(hyper()); }
    double musicLength() const { return musicLength_; }
    // The game time past which the music is over (a preview stands there); once it is known.
    double EndTime() const { return musicLength_ - 0.1; }
    bool AtEnd() const { return state().nowTime + 0.1 > musicLength_; }
    // A practice: the game time its section is over at (once the music is known).
    std::optional<double> practiceEnd() const { return practiceEnd_; }
    // A practice's passes finished so far.
    int passesDone() const { return passesDone_; }
    // The DSP times the music and the chart clock were last scheduled to start at.
    double musicStartDsp() const { return musicStartDsp_; }
    double chartStartDsp() const { return chartStartDsp_; }
    const ReplayRecorder& replay() const { return replay_; }

private:
    void SetLooks(std::vector<LineLook> looks, FieldSettings look);
    void MakeField();
    // Where the play begins, when not at the chart's start: a practice's section, the place
    // last sought, or startAt.
    std::optional<PracticeOptions> StartPlace() const;
    // Schedules the music and the chart clock's start on the DSP clock.
    void PlanStart(double dspNow, double lead);
    void CheckEnd(double dspNow, double lead, PlayFrameOutput& out);

    PlayRequest request_;
    std::shared_ptr<const Chart> chart_;
    double musicOffset_{0};
    std::vector<LineLook> looks_;
    FieldSettings look_;
    std::unique_ptr<PlayField> field_;
    // A practice pass's field that was over in the last frame: its records are that frame's output.
    std::unique_ptr<PlayField> previousField_;
    PlayMusic* music_{nullptr};
    HyperHealth health_;
    ReplayRecorder replay_;
    size_t scriptNext_{0};

    std::optional<PracticeOptions> sought_;
    std::optional<double> startDue_;
    bool musicReady_{false};
    bool planned_{false};
    // The start is to leave the play paused (startPaused).
    bool startsPaused_{false};
    double musicLength_{0};
    std::optional<double> practiceEnd_;
    int passesDone_{0};
    double musicStartDsp_{0};
    double chartStartDsp_{0};
    double countdownEnd_{0};
    double resumeDsp_{0};
};

} // namespace tovi
