// The controller of the play scene: takes the chart of the current level, loads the music,
// reads the play settings, builds one judgement line per chart line and one note per chart note,
// and every frame keeps the heads-up display current, switches notes on as they come near, moves
// the progress bar, and detects the end of the level and the failure of hyper mode. It owns the
// scoring rules, and the game time every play-scene component reads.
#pragma once

#include "engine/Component.hpp"
#include "engine/Factory.hpp"
#include "engine/Routine.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioType.hpp"
#include "engine/ui/Graphic.hpp"
#include "framework/Singleton.hpp"
#include "gameplay/NoteJudgement.hpp"
#include "gameplay/NoteSchedule.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovi {

struct Chart;
class JudgeControl;
class JudgementLine;
class Note;
class NotesManager;
class PauseGame;
class ProgressControl;

class LevelController final : public SceneSingleton<LevelController> {
public:
    enum class FCAP : int32_t { AllPerfect = 0, FullCombo = 1, None = 2 };

    // Game time in seconds since the clock started; written only by the playback clock.
    static inline double nowTime{0};
    static inline float noteSize{0.055f};
    static inline float hitSoundsVolume{0.6f};
    // "MusicOffset" minus the chart's offset, seconds.
    static inline double musicOffset{0};
    static inline int dspBuffer{256};
    // 0.17901234 x the screen factor: what notes and effects add to the note size.
    static float NoteSizeOffset();

    std::vector<Ref<JudgementLine>> judgelines;
    // Every note in creation order; a judged note stays as an absent entry.
    std::vector<Ref<Note>> notes;
    int32_t combo{0};
    int32_t maxCombo{0};
    float score{0};
    int32_t notesCount{0};
    FCAP FCAPState{FCAP::AllPerfect};
    float musicLength{0};
    AudioClipPtr music;
    AudioSource musicSource;
    std::shared_ptr<const Chart> gameChart;
    bool missOverload{false};
    float showNoteHeight{50};
    float noteSizeOffset{0.17901234f};
    // Autoplay is on (stored "AutoPlay" = 1).
    bool isAuto{false};

    // Scene references, set by the scene builder.
    Ref<SceneObject> m_level;
    Ref<ui::RawImage> background;
    Ref<ui::Image> backgroundDim;
    Factory<JudgementLine> lineTemplate;
    Ref<SceneObject> progressBar;
    Ref<ui::Text> musicNameText;
    Ref<ui::Text> comboShow;
    Ref<ui::Text> comboNameText;
    Ref<ui::Text> scoreText;
    Ref<ui::Text> accText;
    Ref<ui::Text> harderText;
    Ref<ui::Image> levelHarderImage;
    std::array<std::shared_ptr<const Sprite>, 5> levelHarderTexture;
    Ref<NotesManager> notesManager;
    Ref<JudgeControl> judgeControl;
    Ref<ProgressControl> progressControl;
    Ref<PauseGame> pauseManager;

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void AddScore(HitACC acc, float offset);
    int32_t CalculateScore() const;
    void UpdateCombo();
    void UpdateScore();
    void UpdateAcc();
    void SetJudgeLines();
    void SetNotes();
    void LoadChart();
    void FindMusicFile();
    Routine LoadMusic(std::string path, AudioType type);
    void UpdateNote();
    void EnableJudgelines(bool enable);
    void StartSyncMusicTime();

    // Notes of the chart (fake ones included) whose time differs from `time` by less than window.
    int NotesNear(double time, double window) const;
    const NoteSchedule& schedule() const { return schedule_; }
    // The play could not be set up (no chart, no music, a chart the scene cannot run): the menu
    // is on its way.
    bool failed() const { return failed_; }

private:
    void Fail(const std::string& playerMessage);
    void HandResults();
    void StartWhenMusicReady();
    bool CheckChart();
    bool NoteOn(const Note& note) const;
    void SetActiveState(int index, bool on);

    NoteSchedule schedule_;
    std::vector<double> sortedTimes_;
    std::vector<int> candidates_;
    std::vector<int> active_;
    // Position of each note in active_, or -1.
    std::vector<int> activeAt_;
    bool fakesOn_{false};
    bool failed_{false};
    bool started_{false};
    // What the display last showed, so texts change only when their values do.
    int32_t shownCombo_{-1};
    int32_t shownScore_{-1};
    int32_t shownJudged_{-1};
};

} // namespace tovi
