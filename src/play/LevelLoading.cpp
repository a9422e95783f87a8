// The scene side of level loading: the current record, the two ways in, and the replay.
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
void CheckPracticeSection(const LevelInfo& info) {
    if (Practice::current && info.Chart && !SectionHasJudgedNotes(*info.Chart, *Practice::current)) {
        const std::string message = EmptySectionMessage(*Practice::current);
        throw LevelLoadError(message, message);
    }
}

} // namespace

void LevelInfo::LoadLevelInfo(std::string resPath, std::string musicName, int32_t levelHarder,
                              HarderLV levelHarderLv, bool encryptChart, std::string levelInfo) {
    auto info = std::make_shared<LevelInfo>();
    info->ResourcesPath = std::move(resPath);
    info->musicName = std::move(musicName);
    info->levelHarderLv = levelHarderLv;
    info->levelHarder = levelHarder;
    info->EncryptedChart = encryptChart;
    info->levelInfo = std::move(levelInfo);
    currentInfo = info;
    info->StartLoad();
}

void LevelInfo::LoadLevelInfo(std::string musicName, AudioClipPtr music, std::string chart,
                              std::shared_ptr<const Sprite> illustration,
                              std::shared_ptr<const Sprite> illustrationBlur, std::string levelInfo,
                              int32_t levelHarder, HarderLV levelHarderLv, bool encryptChart,
                              std::string type) {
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
    currentInfo = info;
    info->StartLoadSimple(type);
}

void LevelInfo::StartLoad() {
    try {
        ReadLevelFolder(*this);
        CheckPracticeSection(*this);
    } catch (const LevelLoadError& e) {
        Report(*this, e);
        return;
    }
    ReleaseChartText();
    SceneManager::LoadSceneAsync("GamePlay");
}

void LevelInfo::StartLoadSimple(std::string_view type) {
    try {
        ReadBuiltinLevel(*this, type);
        CheckPracticeSection(*this);
    } catch (const LevelLoadError& e) {
        Report(*this, e);
        return;
    }
    ReleaseChartText();
    SceneManager::LoadSceneAsync("GamePlay");
}

void LevelInfo::ReleaseChartText() {
    // Its chart, digest and illustration are what the play, a restart and the result screen use.
    chart.reset();
}

void LevelInfo::Restart() {
    // A single load of the play scene also drops the result scene loaded on top of it.
    SceneManager::LoadSceneAsync("GamePlay");
}

} // namespace tovi
