/*
 * Sets up one play of a level and runs it to its result. OnCreate reads the preferences, checks
 * the chart and finds the music, which is either ready in the level info or loaded by a routine;
 * Start builds the lines and then the notes. Once both a clip and a sound set-up exist, the pause
 * manager is asked to begin. From then on Update refreshes the texts, lets the schedule narrow
 * down which notes to switch, and watches for the two endings: too many bad and missed notes, or
 * the end of the music. The judgement counts live in OverUI's statics, where the result scene is
 * also given the score.
 */
#include "gameplay/LevelController.hpp"

#include "chart/Chart.hpp"
#include "chart/TimingUtils.hpp"
#include "effects/HitEffectManager.hpp"
#include "engine/Application.hpp"
#include "engine/Error.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Tween.hpp"
#include "engine/audio/AudioClipRequest.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "engine/prefs/Prefs.hpp"
#include "framework/RoutineManager.hpp"
#include "framework/TimerManager.hpp"
#include "framework/UIManager.hpp"
#include "gameplay/JudgeControl.hpp"
#include "gameplay/JudgementLine.hpp"
#include "gameplay/Note.hpp"
#include "gameplay/NotesManager.hpp"
#include "gameplay/ProgressControl.hpp"
#include "gameplay/Scoring.hpp"
#include "play/HealthBarManager.hpp"
#include "play/LevelInfo.hpp"
#include "play/OverUI.hpp"
#include "play/PauseGame.hpp"
#include "util/ShortMessage.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace tovi {
namespace {

// The set-up could not go on; the menu has been asked for.
class PlaySetupError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "PlaySetupError"; }
};

struct MusicExtension {
    const char* suffix;
    AudioType type;
};

constexpr MusicExtension kMusicExtensions[] = {
    {".wav", AudioType::WAV},       {".mp2", AudioType::MPEG},  {".mp3", AudioType::MPEG},
    {".ogg", AudioType::OGGVORBIS}, {".aiff", AudioType::AIFF}, {".vag", AudioType::VAG},
    {".mod", AudioType::MOD},       {".s3m", AudioType::S3M},   {".it", AudioType::IT},
};

void BackToMenu() {
    UIManager::Instance().ShowPanel("Menu");
    SceneManager::LoadSceneAsync(0);
}

// This form of std::to_chars gives the shortest digits that read back as the same float, whatever
// the locale, and 32 characters are more than a float can need.
std::string FloatText(float value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

// Writes `value` into `text` reusing its storage.
void SetText(ui::Text* text, std::string_view value) {
    if (text != nullptr && text->text != value) {
        text->text.assign(value);
    }
}

} // namespace

float LevelController::NoteSizeOffset() {
    return 0.17901234f * Utils::ScreenDelta();
}

// This does not stop the caller: OnCreate and FindMusicFile throw after it, while CheckChart and
// SetNotes return. failed_ then keeps StartWhenMusicReady from beginning the play.
void LevelController::Fail(const std::string& playerMessage) {
    failed_ = true;
    Utils::AndroidToastStringShow(playerMessage);
    BackToMenu();
}

void LevelController::OnCreate() {
    noteSize = Prefs::GetFloat("NoteSize", 0.055f);
    hitSoundsVolume = Prefs::GetFloat("HitSoundsVolume", 0.6f);
    musicOffset = Prefs::GetFloat("MusicOffset", 0);
    dspBuffer = Prefs::GetInt("DspBuffer", 256);

    // The dim starts fully transparent and fades to the stored alpha, 0.5 by default, over 0.8
    // seconds.
    if (ui::Image* dim = backgroundDim.get()) {
        dim->color = {0, 0, 0, 0};
        Tween::Color(*dim, {0, 0, 0, Prefs::GetFloat("BackgroundBrightness", 0.5f)}, 0.8f)
            .SetEase(TweenEase::OutQuad);
    }
    AudioSettings::RequestBufferSize(dspBuffer);
    Application::SetTargetFrameRate(120);

    LoadChart();
    if (!gameChart) {
        Fail("Chart read error : the level has no chart");
        throw PlaySetupError("no chart to play");
    }
    // CheckChart has already shown its message and asked for the menu, so only the throw is left
    // to do.
    if (!CheckChart()) {
        throw PlaySetupError("the chart cannot be played");
    }
    const LevelInfo* info = LevelInfo::currentInfo.get();
    if (info != nullptr && info->music) {
        music = info->music;
    } else {
        FindMusicFile();
    }
    // musicOffset is static but was read afresh from the preferences above, so offsets do not add
    // up from level to level. A stored 0.05 with a chart offset of 0.2 gives -0.15. The chart must
    // be loaded by now.
    musicOffset = musicOffset - gameChart->offset;
    // Also static: without this reset the new play would start with the time the last one ended
    // at.
    nowTime = 0;
    noteSizeOffset = 0.17901234f;
    showNoteHeight = Prefs::GetFloat("ShowNoteHeight", 50);
}

void LevelController::LoadChart() {
    const LevelInfo* info = LevelInfo::currentInfo.get();
    gameChart = info != nullptr ? info->Chart : nullptr;
}

// The chart model leaves some lines undefined for the play scene; such a chart is refused with a
// clear message instead of being played wrongly.
bool LevelController::CheckChart() {
    const auto& lines = gameChart->judgeLineList;
    for (size_t i = 0; i < lines.size(); ++i) {
        const JudgeLineSet& line = lines[i];
        const bool hasNotes = !line.notesAbove.empty() || !line.notesBelow.empty();
        // A line without notes may lack tempo and speed events; it is still built and shown.
        if (!hasNotes) {
            continue;
        }
        if (line.bpm.empty()) {
            Fail("Chart read error : line " + std::to_string(i) + " has notes but no tempo");
            return false;
        }
        if (line.speedEvents.empty()) {
            Fail("Chart read error : line " + std::to_string(i) + " has notes but no speed events");
            return false;
        }
    }
    return true;
}

void LevelController::FindMusicFile() {
    const LevelInfo* info = LevelInfo::currentInfo.get();
    std::error_code ec;
    if (info != nullptr && info->ResourcesPath) {
        // With the error code, a folder that cannot be opened gives an empty loop instead of an
        // exception, and the search ends in the failure below.
        for (const auto& entry : std::filesystem::directory_iterator(*info->ResourcesPath, ec)) {
            const std::string name = entry.path().string();
            for (const MusicExtension& extension : kMusicExtensions) {
                // The first entry that matches wins, in whatever order the file system lists them.
                // The comparison is exact, so "song.ogg" matches and "song.OGG" does not.
                if (name.ends_with(extension.suffix)) {
                    RoutineManager::CreateRoutine(RoutineType::WebRequest, 0,
                                                  LoadMusic(name, extension.type));
                    return;
                }
            }
        }
    }
    Fail("Music file not found");
    throw PlaySetupError("MusicFileNotFound");
}

// The path is taken by value because the routine goes on after its caller has returned; a
// reference would dangle after the first wait.
Routine LevelController::LoadMusic(std::string path, AudioType type) {
    // The routine runs on a host that outlives the play scene: it checks the controller is still
    // there after every wait.
    Ref<LevelController> self(this);
    const std::string shown = "file://" + path;
    Log::Info("Music path : " + shown);
    AudioClipRequest request = AudioClipRequest::Load(path, type);
    // Looking only from the next frame on keeps headless runs repeatable: the headless loop
    // finishes every load at the start of a frame, while a fast load could otherwise be seen
    // done in this frame on one run and in the next on another.
    co_await NextFrame{};
    co_await WaitUntil{[&request] { return request.IsDone(); }};
    LevelController* controller = self.get();
    if (controller == nullptr) {
        co_return;
    }
    if (!request.Clip()) {
        Log::Error(request.ErrorText());
        Utils::AndroidToastStringShow(request.ErrorText() + ", Path:\"" + shown + "\"");
        controller->failed_ = true;
        BackToMenu();
        co_return;
    }
    controller->music = request.Clip();
    Log::Info("Music length is " + FloatText(controller->music->Length()));
    co_await WaitForSeconds{0.1};
    // The plain pointer from before this wait may be stale by now, so the reference is asked
    // again.
    if (LevelController* ready = self.get()) {
        ready->StartWhenMusicReady();
    }
}

// Called from Start for music that came with the level, or from LoadMusic after a load. In the
// second case SetNotes may have refused the chart in the meantime, which is why failed_ is checked
// here too.
void LevelController::StartWhenMusicReady() {
    if (!music || failed_) {
        return;
    }
    musicLength = music->Length();
    musicSource.SetClip(music);
    if (PauseGame* pause = pauseManager.get()) {
        pause->PrepareStartGame();
    }
}

void LevelController::Start() {
    if (HitEffectManager* effects = HitEffectManager::instance()) {
        effects->GameStart();
    }
    const LevelInfo* info = LevelInfo::currentInfo.get();
    const std::string harder =
        info != nullptr ? std::string(LevelInfo::HarderName(info->levelHarderLv)) : "EZ";
    if (info != nullptr) {
        SetText(musicNameText.get(), info->musicName);
        // A level of 12 is shown as "Lv.12"; -1 stands for an unknown level and is shown as "?".
        SetText(harderText.get(),
                harder + "  Lv." +
                    (info->levelHarder == -1 ? std::string("?") : std::to_string(info->levelHarder)));
        if (ui::RawImage* bg = background.get()) {
            bg->texture = info->illustrationBlur ? info->illustrationBlur->texture : nullptr;
        }
        if (ui::Image* badge = levelHarderImage.get()) {
            // The difficulty is used directly as an index, so it must lie between 0 and 4.
            badge->sprite = levelHarderTexture[static_cast<size_t>(info->levelHarderLv)];
        }
        OverUI::Harder = harder + "  Lv.";
        OverUI::Level = info->musicName;
        OverUI::Illustration = info->illustration;
        OverUI::IllustrationBlur = info->illustrationBlur;
    }
    OverUI::Initialize(Prefs::GetInt("AutoPlay", 0) == 1);
    // The lines come first: SetNotes looks up each note's line in judgelines by its chart index.
    SetJudgeLines();
    SetNotes();
    // A level that brings its music along (a built-in level) starts as soon as it is set up.
    if (!failed_ && info != nullptr && info->music) {
        StartWhenMusicReady();
    }
    isAuto = Prefs::GetInt("AutoPlay", 0) == 1;
}

// Builds one line per chart line in chart order, so an index into judgelines is also an index into
// the chart's list.
void LevelController::SetJudgeLines() {
    judgelines.clear();
    const auto& lines = gameChart->judgeLineList;
    judgelines.reserve(lines.size());
    SceneObject* root = m_level.get();
    for (size_t i = 0; i < lines.size(); ++i) {
        const JudgeLineSet& set = lines[i];
        JudgementLine& line = lineTemplate(root);
        line.object().SetName("JudgeLine - " + std::to_string(i));
        if (TextMesh* number = line.lineNumShow.get()) {
            number->text = std::to_string(i);
        }
        line.object().SetLocalScale({1, 1, 1});
        line.bpm = set.bpm;
        line.speeds = set.speedEvents;
        line.moveXEvents = set.moveXEvents;
        line.moveYEvents = set.moveYEvents;
        line.rotateEvents = set.rotateEvents;
        line.alphaEvents = set.alphaEvents;
        line.useCustom = set.useCustom;
        line.customSet = set.customSet;
        line.Prepare();
        line.SetJudgeLineImage();
        judgelines.push_back(Ref<JudgementLine>(line));
    }
    // The lines stay disabled until StartSyncMusicTime turns them on together with the audio.
    EnableJudgelines(false);
}

void LevelController::SetNotes() {
    notesCount = 0;
    const auto& lines = gameChart->judgeLineList;
    size_t count = 0;
    for (const JudgeLineSet& line : lines) {
        count += line.notesAbove.size() + line.notesBelow.size();
    }
    // The negative case is tested first because the cast would turn it into a huge unsigned
    // number. The count covers both sides of each line and includes fake notes.
    if (gameChart->numOfNotes < 0 || count != static_cast<size_t>(gameChart->numOfNotes)) {
        Fail("Chart read error : Note count error");
        return;
    }
    notes.assign(count, Ref<Note>());
    sortedTimes_.clear();
    sortedTimes_.reserve(count);
    std::vector<NoteSchedule::NoteInfo> infos;
    infos.reserve(count);
    NotesManager* manager = notesManager.get();
    int fake = 0;
    size_t slot = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        JudgementLine* line = judgelines[l].get();
        const std::pair<const std::vector<NoteData>*, Direction> sides[] = {
            {&lines[l].notesAbove, Direction::Above}, {&lines[l].notesBelow, Direction::Below}};
        for (const auto& [side, direction] : sides) {
            for (const NoteData& data : *side) {
                Note& note = manager->InstantiateNote(data.type, data, *line, direction);
                notes[slot++] = Ref<Note>(note);
                infos.push_back({static_cast<int>(l), data.time, data.speed, data.isFake});
                sortedTimes_.push_back(data.time);
                if (data.isFake) {
                    ++fake;
                }
            }
        }
        Log::Info("Generate Notes which on Line " + std::to_string(l));
    }
    // Fake notes are left out of the number that scoring divides the play into: 500 notes with 20
    // fake ones give 480.
    notesCount = static_cast<int32_t>(count) - fake;
    Log::Info("NotesCount : Real " + std::to_string(notesCount) + " + Fake " + std::to_string(fake));
    // NotesNear searches these times by halving, which needs them in order. Sorting breaks the
    // link to note indexes, so the list is good for counting only.
    std::sort(sortedTimes_.begin(), sortedTimes_.end());

    std::vector<const ScrollDistance*> scrolls;
    // One scroll per line in line order, to match the line numbers stored in infos.
    for (const Ref<JudgementLine>& line : judgelines) {
        scrolls.push_back(&line->scroll());
    }
    schedule_ = NoteSchedule(std::move(infos), std::move(scrolls), showNoteHeight);
    activeAt_.assign(count, -1);
    active_.clear();
    active_.reserve(4096);
    candidates_.reserve(8192);

    for (const Ref<Note>& ref : notes) {
        Note& note = *ref;
        // Each note waits far off to the side and switched off until UpdateNote turns it on.
        note.object().SetPosition({100000, note.object().position().y, note.object().position().z});
        note.SetNoteHighLight();
        note.object().SetActive(false);
    }
}

// Both ends are left out. With times 1.0, 1.5 and 2.0, asking for 1.5 with a window of 0.5 gives
// 1, the note at 1.5 itself. With a window of 0 the bounds can cross, and the result is 0.
int LevelController::NotesNear(double time, double window) const {
    const auto low = std::upper_bound(sortedTimes_.begin(), sortedTimes_.end(), time - window);
    const auto high = std::lower_bound(sortedTimes_.begin(), sortedTimes_.end(), time + window);
    return high > low ? static_cast<int>(high - low) : 0;
}

void LevelController::EnableJudgelines(bool enable) {
    for (const Ref<JudgementLine>& ref : judgelines) {
        if (JudgementLine* line = ref.get()) {
            line->SetEnabled(enable);
            line->UpdateJudgeLineColor();
        }
    }
}

void LevelController::StartSyncMusicTime() {
    EnableJudgelines(true);
    if (ProgressControl* clock = progressControl.get()) {
        clock->StartAudio();
    }
}

bool LevelController::NoteOn(const Note& note) const {
    if (note.noteData.isFake) {
        return true;
    }
    Note& mutableNote = const_cast<Note&>(note);
    const float d = mutableNote.CalculateDistance();
    const double time = note.noteData.time;
    // A note is normally on while its distance is between 0 and showNoteHeight, and time overrides
    // both limits. With a height of 50, a note at time 10 and distance 80 comes on just after 9;
    // one at distance -2 stays off until time has passed 10.
    return (d <= showNoteHeight || nowTime > time - 1) && (d >= 0 || time < nowTime);
}

void LevelController::SetActiveState(int index, bool on) {
    Note* note = notes[static_cast<size_t>(index)].get();
    if (note == nullptr) {
        return;
    }
    int& at = activeAt_[static_cast<size_t>(index)];
    if (on != note->object().activeSelf()) {
        note->object().SetActive(on);
    }
    // Fake notes are switched on but never listed in active_, so they are not looked at again each
    // frame through that list.
    if (on && at < 0 && !note->noteData.isFake) {
        at = static_cast<int>(active_.size());
        active_.push_back(index);
    } else if (!on && at >= 0) {
        // Removes in constant time by moving the last entry into the gap. Taking 4 out of {4, 7,
        // 9} leaves {9, 7}, with 9 now at position 0. Setting -1 must come last: when the note is
        // itself the last entry, the line before has just written its old position back.
        const int last = active_.back();
        active_[static_cast<size_t>(at)] = last;
        activeAt_[static_cast<size_t>(last)] = at;
        active_.pop_back();
        at = -1;
    }
}

// Looks only at the notes that can be on now (see NoteSchedule) and at those on already; every
// other note is off and stays off.
void LevelController::UpdateNote() {
    if (!fakesOn_) {
        fakesOn_ = true;
        for (const int index : schedule_.fakeNotes()) {
            SetActiveState(index, true);
        }
    }
    // The loop below works on this copy because SetActiveState reorders active_ as it switches
    // notes off.
    candidates_.clear();
    schedule_.Collect(nowTime, candidates_,
                      [this](int index) { return static_cast<bool>(notes[static_cast<size_t>(index)]); });
    // Notes on already that the schedule did not name (it names each note once a frame).
    for (const int index : active_) {
        candidates_.push_back(index);
    }
    for (const int index : candidates_) {
        Note* note = notes[static_cast<size_t>(index)].get();
        if (note == nullptr) {
            if (activeAt_[static_cast<size_t>(index)] >= 0) {
                SetActiveState(index, false);
            }
            continue;
        }
        SetActiveState(index, NoteOn(*note));
    }
}

void LevelController::UpdateCombo() {
    SetText(comboNameText.get(), isAuto ? "AUTOPLAY" : "COMBO");
    if (ui::Text* text = comboShow.get(); text != nullptr && combo != shownCombo_) {
        shownCombo_ = combo;
        // The number appears from a combo of 3 on and is hidden again when the combo breaks.
        const bool shown = combo >= 3;
        if (text->enabled() != shown) {
            text->SetEnabled(shown);
        }
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, combo).ptr;
        SetText(text, std::string_view(digits, static_cast<size_t>(end - digits)));
    }
    // Update calls this before UpdateScore, whose result depends on maxCombo.
    maxCombo = std::max(maxCombo, combo);
}

void LevelController::UpdateScore() {
    const int32_t value = CalculateScore();
    // The shown value starts at -1, so a score of 0 is still written the first time.
    if (value != shownScore_) {
        shownScore_ = value;
        SetText(scoreText.get(), FormatScore(value));
    }
}

void LevelController::UpdateAcc() {
    const GradeCounts counts{OverUI::PerfectCount, OverUI::GoodCount, OverUI::BadCount, OverUI::MissCount};
    // Comparing the total is enough, as AddScore raises exactly one of these four counts per
    // judgement.
    if (counts.judged() != shownJudged_) {
        shownJudged_ = counts.judged();
        SetText(accText.get(), FormatAccuracy(Accuracy(counts)));
    }
}

int32_t LevelController::CalculateScore() const {
    return tovi::CalculateScore(score, maxCombo, notesCount, HealthBarManager::isEnabled);
}

// A perfect is worth 1 and a good 0.6, so 10 perfects and 5 goods make 13. The offset matters for
// a good only, where a positive one counts as late and zero or less as early.
void LevelController::AddScore(HitACC acc, float offset) {
    switch (acc) {
    case HitACC::Perfect:
        ++combo;
        score += 1;
        ++OverUI::PerfectCount;
        return;
    case HitACC::Good:
        ++(offset > 0 ? OverUI::GoodLate : OverUI::GoodEarly);
        ++combo;
        score += 0.6f;
        ++OverUI::GoodCount;
        // FCAPState only moves downwards: a good after a bad or a miss leaves it at None.
        if (FCAPState == FCAP::AllPerfect) {
            FCAPState = FCAP::FullCombo;
        }
        return;
    case HitACC::Bad:
        combo = 0;
        ++OverUI::BadCount;
        FCAPState = FCAP::None;
        if (HealthBarManager* bar = HealthBarManager::instance()) {
            bar->Decrease(1);
        }
        return;
    case HitACC::Miss:
        combo = 0;
        FCAPState = FCAP::None;
        ++OverUI::MissCount;
        if (HealthBarManager* bar = HealthBarManager::instance()) {
            bar->Decrease(1);
        }
        return;
    }
    // Reached only with a value outside the four cases, since each of them returns.
    throw PlaySetupError("Note not judged!!!");
}

void LevelController::HandResults() {
    // The result fields are filled in before the load, which adds the result scene on top of this
    // one.
    OverUI::NewScore = CalculateScore();
    OverUI::MAXCombo = maxCombo;
    SceneManager::LoadSceneAsync("OverMenu", LoadSceneMode::Additive);
}

void LevelController::Update() {
    UpdateCombo();
    UpdateScore();
    UpdateAcc();

    // Tested before the pause check because this branch sets IsPause itself. missOverload lets it
    // run once; later frames still refresh the texts and then return.
    if (HealthBarManager::isEnabled &&
        OverUI::BadCount + OverUI::MissCount >= HealthBarManager::maxMissAndBad) {
        if (missOverload) {
            return;
        }
        if (HealthBarManager* bar = HealthBarManager::instance()) {
            bar->HPZero(judgelines, notes);
        }
        PauseGame::IsPause = true;
        PauseGame::IsStart = false;
        if (ui::Image* dim = backgroundDim.get()) {
            Tween::Color(*dim, {0, 0, 0, 0}, 3).SetEase(TweenEase::OutQuad);
        }
        Ref<LevelController> self(this);
        // The timer manager may outlive this scene, so the callbacks hold a reference and check
        // it. The play is ended after 3 seconds, as the pitch reaches 0.5, and the results follow
        // a second later.
        TimerManager::instance().RegisterOneShot(3, [self] {
            if (LevelController* controller = self.get()) {
                if (PauseGame* pause = controller->pauseManager.get()) {
                    pause->End();
                }
            }
        });
        TimerManager::instance().RegisterOneShot(4, [self] {
            if (LevelController* controller = self.get()) {
                controller->HandResults();
            }
        });
        Tween::To<float>(musicSource.Pitch(), 0.5f, 3, [self](const float& pitch) {
            if (LevelController* controller = self.get()) {
                controller->musicSource.SetPitch(pitch);
            }
        }).SetTarget(*this);
        missOverload = true;
        return;
    }

    if (PauseGame::IsPause || !PauseGame::IsStart) {
        return;
    }
    UpdateNote();
    // The bar slides from -1920 to 0: at 90 of 180 seconds it stands at -960. The length test
    // prevents a division by zero.
    if (SceneObject* bar = progressBar.get(); bar != nullptr && musicLength > 0) {
        const Vector3 at = bar->localPosition();
        bar->SetLocalPosition({static_cast<float>(nowTime) / musicLength * 1920 - 1920, at.y, at.z});
    }
    // The level ends a tenth of a second early: music of 180 seconds ends it just after 179.9.
    if (nowTime + 0.1 > musicLength) {
        if (ui::Image* dim = backgroundDim.get()) {
            Tween::Color(*dim, {0, 0, 0, 0}, 0.8f).SetEase(TweenEase::OutQuad);
        }
        Ref<LevelController> self(this);
        TimerManager::instance().RegisterOneShot(3, [self] {
            if (LevelController* controller = self.get()) {
                controller->HandResults();
            }
        });
        // Clearing IsStart makes the next Update return at the check above, so this ending is set
        // off only once.
        PauseGame::IsStart = false;
        if (PauseGame* pause = pauseManager.get()) {
            pause->End();
        }
    }
}

void LevelController::OnDestroy() {
    musicSource.Stop();
}

} // namespace tovi
