// The controller of the play scene: it takes the chart of the current level, reads the play
// settings and loads the music (LevelSetup.cpp), builds the play field with one judgement line per
// chart line, steps the field once a frame and shows what it worked out (the lines, the heads-up
// display), hands the frame's judgements to whoever listens, and leads to the result screen at
// the end of the level or when hyper mode fails (LevelEnd.cpp).
#pragma once

#include "engine/Component.hpp"
#include "engine/Factory.hpp"
#include "engine/Routine.hpp"
#include "engine/Sprite.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioType.hpp"
#include "engine/ui/Graphic.hpp"
#include "framework/Singleton.hpp"
#include "gameplay/JudgementLine.hpp"
#include "gameplay/JudgementRecord.hpp"
#include "gameplay/PlayConfig.hpp"
#include "gameplay/PlayField.hpp"
#include "play/AttachedHud.hpp"
#include "play/PlayHud.hpp"
#include "play/ReplayRecorder.hpp"
#include "util/SettingsSnapshot.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

struct Chart;
class PauseGame;

class LevelController final : public SceneSingleton<LevelController> {
public:
    using FCAP = tovi::FCAP;

    // The game time of the play being played: a view of its play state (0 when none is).
    struct NowTime {
        operator double() const;
    };
    static constexpr NowTime nowTime{};
    // The play-wide settings under their Part names.
    static inline float& noteSize = PlayConfig::noteSize;
    static inline float& hitSoundsVolume = PlayConfig::hitSoundsVolume;
    static inline double& musicOffset = PlayConfig::musicOffset;
    static inline int& dspBuffer = PlayConfig::dspBuffer;
    // 0.17901234 x the screen factor: what notes and effects add to the note size.
    static float NoteSizeOffset();

    std::vector<Ref<JudgementLine>> judgelines;
    float musicLength{0};
    AudioClipPtr music;
    AudioSource musicSource;
    std::shared_ptr<const Chart> gameChart;
    bool missOverload{false};
    float showNoteHeight{50};
    float noteSizeOffset{PlayField::kNoteSizeOffset};
    // The settings of this play, read from the store once as it sets up.
    SettingsSnapshot settings;
    // Autoplay is on.
    bool isAuto{false};
    // Letters, digits and Space are fingers.
    bool keyboardPlay{false};
    // When set, the level's chart must have this digest (a replay's), or the play is refused.
    static inline std::string requiredChartMd5;
    // A practice play: the game time its section is over at.
    std::optional<double> practiceEnd;

    // Scene references and authored content, set by the scene builder.
    Ref<SceneObject> m_level;
    Ref<ui::RawImage> background;
    Ref<ui::Image> backgroundDim;
    Factory<JudgementLine> lineTemplate;
    PlayHud hud;
    Ref<ui::Text> musicNameText;
    Ref<ui::Text> harderText;
    Ref<ui::Image> levelHarderImage;
    std::array<std::shared_ptr<const Sprite>, 5> levelHarderTexture;
    Ref<PauseGame> pauseManager;
    // The pause button, which a line can carry.
    Ref<SceneObject> pauseButton;
    // Hit sound of each note kind, by NoteType, and how far a note picture reaches from its place
    // at scale 1 (world units).
    std::array<int, 4> noteSoundID{};
    float notePictureReach{2};
    // Makes a scene object for every note drawn now, so that a failed play can break them loose.
    std::function<std::vector<SceneObject*>()> shownNotesAsObjects;
    // The sound id of a note's own hit sound file (0: the note kind's), loaded once per file.
    std::function<int(const std::string& path)> customHitSound;

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Every judgement record of the play goes to `listener` while `owner` lives.
    void AddJudgementListener(Component& owner, JudgementListener& listener);

    int32_t CalculateScore() const;
    void SetJudgeLines();
    void SetNotes();
    void LoadChart();
    void FindMusicFile();
    Routine LoadMusic(std::string path, AudioType type);
    // Play starts: the chart clock's 0 lies at `dspStart`, and the lines and notes move.
    void StartSyncMusicTime(double dspStart);

    PlayField& field() { return field_; }
    const PlayField& field() const { return field_; }
    ProgressControl& progressControl() { return field_.progressControl(); }
    JudgeControl& judgeControl() { return field_.judgeControl(); }
    // The play could not be set up (no chart, no music, a chart the scene cannot run): the menu
    // is on its way.
    bool failed() const { return failed_; }
    // The touches of the play so far, as a replay holds them (none under autoplay).
    const ReplayRecorder& replay() const { return replay_; }

private:
    struct Listener {
        Ref<Component> owner;
        JudgementListener* listener{nullptr};
    };

    void Fail(const std::string& playerMessage);
    bool CheckChart();
    void StartWhenMusicReady();
    FrameInput ReadFrame();
    void ShowLines();
    void HandJudgements();
    // The end of the level and the failure of hyper mode; true when the frame's play is over.
    bool CheckHyperFailure();
    void CheckLevelEnd();
    // A practice pass is over: true when another one starts.
    bool RepeatPractice();
    void HandResults();

    PlayField field_;
    AttachedHud attachedHud_;
    std::vector<Listener> listeners_;
    std::vector<FingerTouch> touches_;
    std::vector<KeyTouch> keys_;
    ReplayRecorder replay_;
    // The ids of the frame's real touches, in the judgement's order.
    std::array<int, JudgeControl::kFingers> touchIds_{};
    int touchIdCount_{0};
    bool failed_{false};
};

} // namespace tovi
