// The scene side of level loading: the two ways in, and a play of the level read.
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "framework/UIManager.hpp"
#include "play/LevelInfo.hpp"
#include "play/LevelReading.hpp"
#include "play/PracticeSection.hpp"
#include "util/ShortMessage.hpp"

namespace tovi {
namespace {

void ReturnToMenu() {
    SceneManager::LoadSceneAsync(0);
    UIManager::Instance().ShowPanel("Menu");
}

void Report(LevelInfo& info, const LevelLoadError& e) {
    // Told to the player (or, for the quiet failures, not at all); the log keeps it for the
    // overlay, and the command line reads it from the record.
    Log::Info("Level not loaded: " + std::string(e.what()));
    info.loadFailure = LevelInfo::LoadFailure{e.what(), e.Detail()};
    if (e.PlayerMessage()) {
        Utils::AndroidToastStringShow(*e.PlayerMessage());
    }
    ReturnToMenu();
}

// A practice of a section without a note to judge is refused before it is played.
void CheckPracticeSection(const LevelInfo& info, const PlayRequest& request) {
    if (request.practice && info.Chart && !SectionHasJudgedNotes(*info.Chart, *request.practice)) {
        const std::string message = EmptySectionMessage(*request.practice);
        throw LevelLoadError(message, message);
    }
}

} // namespace

std::shared_ptr<LevelInfo> LevelInfo::LoadLevelInfo(std::string resPath, std::string musicName,
                                                    int32_t levelHarder, HarderLV levelHarderLv,
                                                    bool encryptChart, std::string levelInfo,
                                                    PlayRequest request) {
    auto info = std::make_shared<LevelInfo>();
    info->ResourcesPath = std::move(resPath);
    info->musicName = std::move(musicName);
    info->levelHarderLv = levelHarderLv;
    info->levelHarder = levelHarder;
    info->EncryptedChart = encryptChart;
    info->levelInfo = std::move(levelInfo);
    StartLoad(info, std::move(request));
    return info;
}

std::shared_ptr<LevelInfo> LevelInfo::LoadLevelInfo(
    std::string musicName, AudioClipPtr music, std::string chart, std::shared_ptr<const Sprite> illustration,
    std::shared_ptr<const Sprite> illustrationBlur, std::string levelInfo, int32_t levelHarder,
    HarderLV levelHarderLv, bool encryptChart, std::string type, PlayRequest request) {
    auto info = std::make_shared<LevelInfo>();
    info->musicName = std::move(musicName);
    info->music = std::move(music);
    info->chart = std::move(chart);
    info->illustration = std::move(illustration);
    info->illustrationBlur = std::move(illustrationBlur);
    info->levelInfo = std::move(levelInfo);
    info->levelHarder = levelHarder;
    info->levelHarderLv = levelHarderLv;
    info->EncryptedChart = encryptChart;
    StartLoadSimple(info, type, std::move(request));
    return info;
}

void LevelInfo::StartLoad(const std::shared_ptr<LevelInfo>& self, PlayRequest request) {
    try {
        ReadLevelFolder(*self);
        CheckPracticeSection(*self, request);
    } catch (const LevelLoadError& e) {
        Report(*self, e);
        return;
    }
    self->ReleaseChartText();
    request.level = self;
    StartPlayScene(std::move(request));
}

void LevelInfo::StartLoadSimple(const std::shared_ptr<LevelInfo>& self, std::string_view type,
                                PlayRequest request) {
    try {
        ReadBuiltinLevel(*self, type);
        CheckPracticeSection(*self, request);
    } catch (const LevelLoadError& e) {
        Report(*self, e);
        return;
    }
    self->ReleaseChartText();
    request.level = self;
    StartPlayScene(std::move(request));
}

void LevelInfo::ReleaseChartText() {
    // Its chart, digest and illustration are what the play, a restart and the result screen use.
    chart.reset();
}

void LevelInfo::Restart(PlayRequest request) {
    StartPlayScene(std::move(request));
}

} // namespace tovi
