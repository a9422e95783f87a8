// The set-up of a play: the stored play settings, the chart of the current level, the music
// (found in the level folder and decoded in the background while the waits before play run),
// the lines from the line template and the play field with every note.
#include "chart/Chart.hpp"
#include "chart/LineParents.hpp"
#include "chart/TimingUtils.hpp"
#include "engine/Application.hpp"
#include "engine/Error.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Tween.hpp"
#include "engine/audio/AudioClipRequest.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "framework/RoutineManager.hpp"
#include "framework/UIManager.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/LevelReading.hpp"
#include "play/LinePicture.hpp"
#include "play/PauseGame.hpp"
#include "util/LanguageDictionary.hpp"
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

// By the name's ending; a name the pack gives may end otherwise, and is then told from its bytes.
AudioType MusicTypeOf(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    for (const MusicExtension& extension : kMusicExtensions) {
        if (lower.ends_with(extension.suffix)) {
            return extension.type;
        }
    }
    return AudioType::Unknown;
}

void BackToMenu() {
    UIManager::Instance().ShowPanel("Menu");
    SceneManager::LoadSceneAsync(0);
}

std::string FloatText(float value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

void SetText(ui::Text* text, const std::string& value) {
    if (text != nullptr) {
        text->text = value;
    }
}

// A custom line picture from the level folder; a picture that cannot be read leaves the default
// one rather than stopping the level. The default one is as long as the pack says.
void SetJudgeLineImage(JudgementLine& line, const JudgeLineSet& set, float lengthFactor) {
    SpriteRenderer* picture = line.lineShow.get();
    if (picture == nullptr) {
        return;
    }
    LinePicture own = LoadLinePicture(set);
    if (own.sprite) {
        picture->sprite = std::move(own.sprite);
        picture->frames = std::move(own.frames);
    } else if (lengthFactor != 1) {
        const Vector3 scale = picture->object().localScale();
        picture->object().SetLocalScale({scale.x * lengthFactor, scale.y, scale.z});
    }
}

} // namespace

const PackInfo* LevelController::CurrentPack() const {
    return play_->request().pack();
}

float LevelController::NoteSizeOffset() {
    return PlayField::kNoteSizeOffset * Utils::ScreenDelta();
}

void LevelController::Fail(const std::string& playerMessage) {
    failed_ = true;
    Utils::AndroidToastStringShow(playerMessage);
    BackToMenu();
}

void LevelController::OnCreate() {
    // Made first: whatever happens below, the scene's other parts find a play to look at.
    play_ = std::make_unique<Play>(request);
    play_->SetMusic(this);
    events_.reserve(256);
    const SettingsSnapshot& settings = play_->request().settings;
    noteSize = settings.noteSize;
    hitSoundsVolume = settings.hitSoundsVolume;
    dspBuffer = settings.dspBuffer;
    isAuto = play_->autoPlay();
    keyboardPlay = play_->request().keyboard;

    if (ui::Image* dim = backgroundDim.get()) {
        dim->color = {0, 0, 0, 0};
        Tween::Color(*dim, {0, 0, 0, LevelBackgroundDim(CurrentPack(), settings.backgroundBrightness)}, 0.8f)
            .SetEase(TweenEase::OutQuad);
    }
    AudioSettings::RequestBufferSize(dspBuffer);
    Application::SetTargetFrameRate(120);

    LoadChart();
    if (!gameChart) {
        Fail(ChartReadErrorText(Tr("CHART_NONE")));
        throw PlaySetupError("no chart to play");
    }
    if (!CheckChart()) {
        throw PlaySetupError("the chart cannot be played");
    }
    const LevelInfo* info = play_->request().level.get();
    if (const std::optional<std::string>& required = play_->request().replayChartMd5;
        required && info->levelMd5 != *required) {
        Fail(TrFormat("REPLAY_OTHER_CHART", {*required, info->levelMd5}));
        throw PlaySetupError("the replay is of another chart");
    }
    // From here on the chart is the play's: a practice's section of it.
    gameChart = play_->chartShared();
    if (info->music) {
        music = info->music;
    } else {
        FindMusicFile();
    }
    musicOffset = play_->musicOffset();
    noteSizeOffset = PlayField::kNoteSizeOffset;
    showNoteHeight = settings.showNoteHeight;
}

void LevelController::LoadChart() {
    const LevelInfo* info = play_->request().level.get();
    gameChart = info != nullptr ? info->Chart : nullptr;
}

// The chart model leaves some lines undefined for the play scene; such a chart is refused with a
// clear message instead of being played wrongly.
std::optional<std::string> LevelController::ChartProblem(const Chart& chart) {
    const auto& lines = chart.judgeLineList;
    if (std::optional<std::string> problem = FindParentProblem(lines)) {
        return ChartReadErrorText(*problem);
    }
    size_t count = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const JudgeLineSet& line = lines[i];
        count += line.notesAbove.size() + line.notesBelow.size();
        const bool hasNotes = !line.notesAbove.empty() || !line.notesBelow.empty();
        if (!hasNotes) {
            continue;
        }
        if (line.bpm.empty()) {
            return ChartReadErrorText(TrFormat("CHART_LINE_NO_TEMPO", {std::to_string(i)}));
        }
        if (line.speedEvents.empty()) {
            return ChartReadErrorText(TrFormat("CHART_LINE_NO_SPEED", {std::to_string(i)}));
        }
    }
    if (chart.numOfNotes < 0 || count != static_cast<size_t>(chart.numOfNotes)) {
        return ChartReadErrorText(Tr("CHART_NOTE_COUNT"));
    }
    return std::nullopt;
}

bool LevelController::CheckChart() {
    if (const std::optional<std::string> problem = ChartProblem(*gameChart)) {
        Fail(*problem);
        return false;
    }
    return true;
}

std::optional<LevelController::MusicFile> LevelController::FindMusic(const LevelInfo& info) {
    if (info.pack && (info.pack->musicFile || info.pack->missingMusic)) {
        if (info.pack->musicFile) {
            const std::string& name = *info.pack->musicFile;
            return MusicFile{name, MusicTypeOf(name)};
        }
        Log::Error("The pack names the music file \"" + *info.pack->missingMusic +
                   "\", which is not in the level folder");
        return std::nullopt;
    }
    if (info.ResourcesPath) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(*info.ResourcesPath, ec)) {
            const std::string name = entry.path().string();
            for (const MusicExtension& extension : kMusicExtensions) {
                if (name.ends_with(extension.suffix)) {
                    return MusicFile{name, extension.type};
                }
            }
        }
    }
    return std::nullopt;
}

void LevelController::FindMusicFile() {
    const LevelInfo* info = play_->request().level.get();
    if (const std::optional<MusicFile> file = info != nullptr ? FindMusic(*info) : std::nullopt) {
        musicPath = file->path;
        RoutineManager::CreateRoutine(RoutineType::WebRequest, 0, LoadMusic(file->path, file->type));
        return;
    }
    Fail(Tr("MUSIC_NOT_FOUND"));
    throw PlaySetupError("MusicFileNotFound");
}

// The song decodes on a worker while the waits before play run: the wait after the request, then
// the start's own (PauseGame::PrepareStartGame), which holds the start until the music is ready.
Routine LevelController::LoadMusic(std::string path, AudioType type) {
    // The routine runs on a host that outlives the play scene: it checks the controller is still
    // there after every wait.
    Ref<LevelController> self(this);
    const std::string shown = "file://" + path;
    Log::Info("Music path : " + shown);
    AudioClipRequest request = AudioClipRequest::Load(path, type);
    co_await WaitForSeconds{0.1};
    if (LevelController* controller = self.get(); controller != nullptr && !controller->failed_) {
        if (PauseGame* pause = controller->pauseManager.get()) {
            pause->PrepareStartGame();
        }
    }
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
    controller->StartWhenMusicReady();
}

void LevelController::StartWhenMusicReady() {
    if (!music || failed_) {
        return;
    }
    musicLength = music->Length();
    musicSource.SetClip(music);
    if (const auto& practice = play_->request().practice) {
        // Set now: the first use of a speed measures the stretch stage, which takes a moment
        // that must not fall between planning the start and scheduling it.
        musicSource.SetTempo(practice->speed);
    }
    play_->MusicReady(musicLength, AudioSettings::DspTime(), AudioSettings::SafeScheduleLead());
}

void LevelController::AttachHud() {
    auto objectOf = [](const auto& ref) {
        return ref ? Ref<SceneObject>(ref->object()) : Ref<SceneObject>();
    };
    attachedHud_.Bind(*gameChart, {pauseButton, objectOf(hud.comboShow), objectOf(hud.comboNameText),
                                   objectOf(hud.scoreText), hud.progressBar, objectOf(musicNameText),
                                   objectOf(harderText)});
}

void LevelController::ShowLevel() {
    const LevelInfo* info = play_->request().level.get();
    if (info == nullptr) {
        return;
    }
    SetText(musicNameText.get(), info->musicName);
    SetText(harderText.get(), DifficultyText(*info));
    if (ui::RawImage* bg = background.get()) {
        bg->texture = info->illustrationBlur ? info->illustrationBlur->texture : nullptr;
    }
    if (ui::Image* badge = levelHarderImage.get()) {
        // A level's own difficulty text sits on the badge of the class it names, or on none.
        const std::optional<LevelInfo::HarderLV> shown = DifficultyBadgeClass(*info);
        badge->sprite = levelHarderTexture[static_cast<size_t>(shown.value_or(info->levelHarderLv))];
        badge->SetEnabled(shown.has_value());
    }
}

void LevelController::Start() {
    const LevelInfo* info = play_->request().level.get();
    ShowLevel();
    SetJudgeLines(CurrentPack());
    SetNotes();
    if (!failed_) {
        AttachHud();
    }
    // A level that brings its music along (a built-in level) starts as soon as it is set up.
    if (!failed_ && info != nullptr && info->music) {
        if (PauseGame* pause = pauseManager.get()) {
            pause->PrepareStartGame();
        }
        StartWhenMusicReady();
    }
}

void LevelController::SetJudgeLines(const PackInfo* pack) {
    judgelines.clear();
    const auto& lines = gameChart->judgeLineList;
    judgelines.reserve(lines.size());
    SceneObject* root = m_level.get();
    for (size_t i = 0; i < lines.size(); ++i) {
        JudgementLine& line = lineTemplate(root);
        line.object().SetName("JudgeLine - " + std::to_string(i));
        if (TextMesh* number = line.lineNumShow.get()) {
            number->text = std::to_string(i);
            number->object().SetActive(showLineNumbers);
        }
        line.object().SetLocalScale({1, 1, 1});
        SetJudgeLineImage(line, lines[i], LineLengthFactor(pack));
        // A larger draw order is drawn above; equal orders keep the chart's order.
        if (const int32_t order = lines[i].zOrder.value_or(0); order != 0) {
            if (SpriteRenderer* picture = line.lineShow.get()) {
                picture->sortingOrder = order;
            }
            if (TextMesh* text = line.customTextShow.get()) {
                text->sortingOrder = order;
            }
        }
        judgelines.push_back(Ref<JudgementLine>(line));
    }
}

FieldSettings LevelController::NoteSettings() const {
    const auto& lines = gameChart->judgeLineList;
    FieldSettings settings;
    settings.noteSoundID = noteSoundID;
    settings.styleSounds.resize(lines.size());
    for (size_t l = 0; l < lines.size() && customHitSound; ++l) {
        if (!lines[l].noteStyles) {
            continue;
        }
        for (const NoteStyle& style : *lines[l].noteStyles) {
            settings.styleSounds[l].push_back(style.hitsound ? customHitSound(*style.hitsound) : 0);
        }
    }
    settings.pictureReach = notePictureReach;
    return settings;
}

std::vector<LineLook> LevelController::LineLooks() const {
    std::vector<LineLook> looks;
    looks.reserve(judgelines.size());
    for (const Ref<JudgementLine>& line : judgelines) {
        looks.push_back(line ? line->Look() : LineLook{});
    }
    return looks;
}

void LevelController::SetNotes() {
    if (failed_) {
        return;
    }
    play_->Build(LineLooks(), NoteSettings());
    const auto& lines = gameChart->judgeLineList;
    for (size_t l = 0; l < lines.size(); ++l) {
        Log::Info("Generate Notes which on Line " + std::to_string(l));
    }
    Log::Info("NotesCount : Real " + std::to_string(field().store().realNotes()) + " + Fake " +
              std::to_string(field().store().fakeNotes()));
}

} // namespace tovi
