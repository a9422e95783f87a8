// What a preview asks of the play while its chart is edited: the level read again taken at the
// play's game time, the music read again, seeks and speeds, the line numbers.
#include "engine/Camera.hpp"
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"
#include "engine/TextMesh.hpp"
#include "engine/audio/AudioClipRequest.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "framework/RoutineManager.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/LevelReading.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/ShortMessage.hpp"

namespace tovi {

std::optional<std::string> LevelController::SwapLevel(std::shared_ptr<const LevelInfo> level) {
    if (level == nullptr || !level->Chart) {
        return ChartReadErrorText(Tr("CHART_NONE"));
    }
    if (std::optional<std::string> problem = ChartProblem(*level->Chart)) {
        return problem;
    }
    // The old lines go at once: the new ones are placed by this frame's step.
    for (const Ref<JudgementLine>& line : judgelines) {
        if (JudgementLine* old = line.get()) {
            old->object().SetActive(false);
            Destroy(old->object());
        }
    }
    gameChart = level->Chart;
    // The new level is the play's only once the lines are made: they take its pack.
    SetJudgeLines(level->pack ? &*level->pack : nullptr);
    play_->SwapLevel(std::move(level), LineLooks(), NoteSettings());
    if (Camera* camera = Camera::main()) {
        camera->keptAspect = KeptChartAspect(play_->request().pack());
    }
    gameChart = play_->chartShared();
    musicOffset = play_->musicOffset();
    ShowLevel();
    AttachHud();
    return std::nullopt;
}

void LevelController::ReloadMusic() {
    const LevelInfo* info = play_->request().level.get();
    if (info == nullptr || info->music) {
        // A level that brings its own music has no file to read.
        return;
    }
    const std::optional<MusicFile> file = FindMusic(*info);
    if (!file) {
        Utils::AndroidToastStringShow(Tr("MUSIC_NOT_FOUND"));
        return;
    }
    musicPath = file->path;
    RoutineManager::CreateRoutine(RoutineType::WebRequest, 0, ReloadMusicFile(*file));
}

Routine LevelController::ReloadMusicFile(MusicFile file) {
    // Hosted beside the scene: the controller may be gone after any wait.
    Ref<LevelController> self(this);
    Log::Info("Music path : file://" + file.path);
    AudioClipRequest request = AudioClipRequest::Load(file.path, file.type);
    co_await NextFrame{};
    co_await WaitUntil{[&request] { return request.IsDone(); }};
    LevelController* controller = self.get();
    if (controller == nullptr) {
        co_return;
    }
    if (!request.Clip()) {
        // The song that was read before plays on.
        Log::Error(request.ErrorText());
        Utils::AndroidToastStringShow(request.ErrorText() + ", Path:\"file://" + file.path + "\"");
        co_return;
    }
    controller->music = request.Clip();
    controller->musicLength = controller->music->Length();
    controller->musicSource.SetClip(controller->music);
    Play& play = *controller->play_;
    play.MusicReady(controller->musicLength, AudioSettings::DspTime(), AudioSettings::SafeScheduleLead());
    controller->SeekTo(play.state().nowTime, play.speed());
}

bool LevelController::SeekTo(double gameTime, double speed) {
    // Set before the start is planned: the first use of a speed takes a moment.
    musicSource.SetTempo(speed);
    return play_->Seek(gameTime, speed, AudioSettings::DspTime(), AudioSettings::SafeScheduleLead());
}

void LevelController::ShowLineNumbers(bool shown) {
    showLineNumbers = shown;
    for (const Ref<JudgementLine>& line : judgelines) {
        if (const JudgementLine* live = line.get()) {
            if (TextMesh* number = live->lineNumShow.get()) {
                number->object().SetActive(shown);
            }
        }
    }
}

} // namespace tovi
