// The controller of the play scene, a view of the play (Play.hpp) it is made with: it takes the
// request's level, loads the music (LevelSetup.cpp), builds one judgement line per chart line and
// the play's field, reads the frame's input, steps the play once a frame and shows what it worked
// out (the lines, the heads-up display), hands the frame's judgements to whoever listens, plays
// the music as the play schedules it, and leads to the result screen with the play's outcome at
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
#include "play/Play.hpp"
#include "play/PlayHud.hpp"
#include "play/PlayRequest.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

struct Chart;
class LevelInfo;
struct PackInfo;
class PauseGame;

class LevelController final : public SceneSingleton<LevelController>, private PlayMusic {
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
    // Autoplay is on for this play.
    bool isAuto{false};
    // Letters, digits and Space are fingers in this play.
    bool keyboardPlay{false};
    // What the play was asked for, set by the scene builder before the controller is created.
    PlayRequest request;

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
    // The music file being played (empty for a level that brings its own).
    std::string musicPath;
    // Each line shows its number (the debug overlay's switch, a preview's L).
    bool showLineNumbers{false};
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
    // The lines of `gameChart`, their length from `pack` (the level the lines are for).
    void SetJudgeLines(const PackInfo* pack);
    void SetNotes();
    void LoadChart();
    void FindMusicFile();
    Routine LoadMusic(std::string path, AudioType type);

    struct MusicFile {
        std::string path;
        AudioType type{AudioType::Unknown};
    };
    // The level's music file: the one its pack names, else the first file of the folder with a
    // music ending; nothing without one.
    static std::optional<MusicFile> FindMusic(const LevelInfo& info);
    // Why the play scene cannot run the chart, in the words the player is shown: a parent that
    // names no line or closes a loop, a line with notes but no tempo or no speed, a note count
    // that does not match the notes.
    static std::optional<std::string> ChartProblem(const Chart& chart);

    // What a preview asks of the play while the chart is edited (LevelReload.cpp).
    // The level read again: a chart the play scene cannot run is refused with its message, and the
    // old one plays on; otherwise the play takes it at its game time, in its phase, with its lines,
    // their pictures, the background and the titles made afresh.
    std::optional<std::string> SwapLevel(std::shared_ptr<const LevelInfo> level);
    // The music file read again; once decoded the play goes on with it from its game time.
    void ReloadMusic();
    // Plays on from `gameTime` with the chart clock and the music at `speed` (0.5 ... 2, the
    // music's pitch kept), in the play's phase (Play::Seek).
    bool SeekTo(double gameTime, double speed);
    void ShowLineNumbers(bool shown);

    Play& play() { return *play_; }
    const Play& play() const { return *play_; }
    PlayField& field() { return play_->field(); }
    const PlayField& field() const { return play_->field(); }
    ProgressControl& progressControl() { return field().progressControl(); }
    JudgeControl& judgeControl() { return field().judgeControl(); }
    // The play could not be set up (no chart, no music, a chart the scene cannot run): the menu
    // is on its way.
    bool failed() const { return failed_; }
    // The fingers of the play so far, as a replay holds them (none under autoplay).
    const ReplayRecorder& replay() const { return play_->replay(); }
    // A practice play: the game time its section is over at.
    std::optional<double> practiceEnd() const { return play_->practiceEnd(); }

private:
    struct Listener {
        Ref<Component> owner;
        JudgementListener* listener{nullptr};
    };

    void Fail(const std::string& playerMessage);
    // The level's pack information, when it has one.
    const PackInfo* CurrentPack() const;
    bool CheckChart();
    // The looks of the lines made, and the notes' settings, for the play's field.
    std::vector<LineLook> LineLooks() const;
    FieldSettings NoteSettings() const;
    // The level's titles and background, as the level record says.
    void ShowLevel();
    // The heads-up elements the chart's lines carry follow them.
    void AttachHud();
    Routine ReloadMusicFile(MusicFile file);
    void StartWhenMusicReady();
    FrameInput ReadFrame();
    void ShowLines();
    void HandJudgements(std::span<const JudgementRecord> records);
    // The play has failed in hyper mode: everything breaks loose, the music slows, the result
    // follows four seconds later.
    void BreakApart();
    // The music is over: the result follows three seconds later.
    void EndLevel();
    void HandResults();

    // The play's music, on the DSP clock.
    void PlayScheduled(double dspTime, double fromTime) override;
    void PauseScheduled(double dspTime) override;
    void UnPauseScheduled(double dspTime) override;
    void Stop() override;

    std::unique_ptr<Play> play_;
    AttachedHud attachedHud_;
    std::vector<Listener> listeners_;
    std::vector<PlayInputEvent> events_;
    bool failed_{false};
};

} // namespace tovi
