/*
 * Fills the result screen from one finished play and then leads away from it. Awake and Start read
 * the finished play, so it has to be set before they run. Start reads the stored best first, shows
 * the gain over it, and only then stores a better score and adds the play to the history,
 * gathering failures into one short message. Both ways out go through Leave, which fades picture
 * and sound while a routine waits to load the next scene.
 */
#include "play/OverUI.hpp"

#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "gameplay/Scoring.hpp"
#include "play/LevelInfo.hpp"
#include "play/PlayHistoryRow.hpp"
#include "play/PracticeLabel.hpp"
#include "play/ScoreManager.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/ShortMessage.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tovi {
namespace {

// An element that is not there is skipped, so the screen works with only some of its texts set.
void SetText(const Ref<ui::Text>& text, std::string value) {
    if (ui::Text* label = text.get()) {
        label->text = std::move(value);
    }
}

// The difficulty class of a difficulty text ("IN  Lv."), or -1 for any other text.
int HarderIndex(const std::string& harder) {
    // These must match what Harder() builds, down to the two spaces. The index found here also
    // picks the badge picture and the result sound, so the order matters.
    constexpr const char* kTexts[] = {"EZ  Lv.", "HD  Lv.", "IN  Lv.", "AT  Lv.", "SP  Lv."};
    for (int i = 0; i < 5; ++i) {
        if (harder == kTexts[i]) {
            return i;
        }
    }
    return -1;
}

// A whole percentage, halves away from zero: 0.5 -> "50%".
std::string WholePercent(float fraction) {
    return std::to_string(std::lround(static_cast<double>(fraction) * 100)) + "%";
}

// Pads with zeros to seven digits, so 987654 reads "0987654"; a longer number is not cut.
std::string Padded(int32_t value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%07d", value);
    return digits;
}

} // namespace

std::string OverUI::Level() const {
    const LevelInfo* info = finished.request.level.get();
    return info != nullptr ? info->musicName : std::string();
}

std::string OverUI::Harder() const {
    const LevelInfo* info = finished.request.level.get();
    return std::string(
               LevelInfo::HarderName(info != nullptr ? info->levelHarderLv : LevelInfo::HarderLV::EZ)) +
           "  Lv.";
}

// The numeric value of the rank indexes this list, so its order must follow the order of Rank. The
// entries point at the members themselves, so the caller gets the real reference and can assign
// through it.
Ref<SceneObject>& OverUI::Badge(Rank rank) {
    Ref<SceneObject>* badges[] = {&tovi, &fc, &v, &s, &a, &b, &c, &f};
    return *badges[static_cast<size_t>(rank)];
}

// The illustration starts inactive, so the first call of ChangeBackGround takes the branch that
// shows it.
void OverUI::Awake() {
    const LevelInfo* info = finished.request.level.get();
    if (ui::Image* image = backGround.get()) {
        image->sprite = info != nullptr ? info->illustration : nullptr;
        image->color = {0, 0, 0, 0};
        image->object().SetActive(false);
    }
}

void OverUI::Start() {
    const PlayRequest& request = finished.request;
    const PlayOutcome& outcome = finished.outcome;
    const GradeCounts& counts = outcome.counts;
    const int32_t noteCount = outcome.judged();
    const LevelInfo* info = request.level.get();
    const std::string md5 = info != nullptr ? info->levelMd5 : std::string();
    const bool isAuto = request.autoPlay;
    // Auto play wins over the keyboard: such a play is looked up and labelled as if no keyboard
    // was used.
    const bool keyboard = request.keyboard && !isAuto;
    try {
        // Bests are looked up by level hash, note count and kind of input. SetLevelScore further
        // down must be given the same three, or the new score would land under another entry.
        best_ = ScoreManager::GetLevelScore(md5, noteCount, InputOf(keyboard));
    } catch (const Error& e) {
        // An entry that cannot be read counts as no best; a better score replaces it.
        Log::Warning("The stored best score cannot be read, counting it as 0: " + e.Describe());
        best_ = 0;
    }
    const int32_t newScore = outcome.FinalScore();

    if (outcome.hyper) {
        SetText(increaseScore, Tr("HYPER_MODE"));
        SetText(HyperText, WholePercent(std::clamp(outcome.health, 0.0f, 1.0f)));
        if (ui::Image* bar = HyperBar.get()) {
            bar->fillAmount = outcome.health;
        }
    } else {
        // Measured against the best from before this play: 950000 over 900000 shows "+ 0050000".
        // An equal or lower score leaves the text empty.
        const int32_t gain = newScore - best_;
        SetText(increaseScore, gain > 0 ? "+ " + Padded(gain) : std::string());
        SetText(HyperText, Tr("OFF"));
        if (ui::Image* bar = HyperBar.get()) {
            bar->fillAmount = 0;
        }
    }
    // The first matching case replaces the text set above. Practice comes first and mentions auto
    // play itself, so the later cases need not handle both together.
    if (const auto& practice = request.practice) {
        SetText(increaseScore, PracticeLabel(*practice) + (isAuto ? "  " + Tr("AUTOPLAY") : std::string()));
    } else if (isAuto) {
        SetText(increaseScore, Tr("AUTOPLAY"));
    } else if (request.isReplay()) {
        SetText(increaseScore, Tr("REPLAY"));
    } else if (keyboard) {
        // Reads back the gain or hyper text set above and wraps it, so this has to run after that
        // text is written. With nothing to wrap, the plain keyboard label is used.
        const ui::Text* shownText = increaseScore.get();
        const std::string rest = shownText != nullptr ? shownText->text : std::string();
        SetText(increaseScore, rest.empty() ? Tr("KEYBOARD_PLAY") : TrFormat("KEYBOARD_PLAY_GAIN", {rest}));
    }

    const std::string harderText = Harder();
    SetText(levelName, Level());
    // -1 stands for an unknown number, both for a missing level and for a level that carries -1
    // itself; it shows as "IN  Lv.?".
    const int32_t number = info != nullptr ? info->levelHarder : -1;
    const std::string* own = info != nullptr ? OwnDifficultyText(*info) : nullptr;
    SetText(levelHarder,
            own != nullptr ? *own : harderText + (number == -1 ? std::string("?") : std::to_string(number)));
    // The class of the level itself, which still picks the result sound when the level's own text
    // names another class for the badge.
    const int harder = HarderIndex(harderText);
    // A level's own difficulty text sits on the badge of the class it names, or on none.
    int badgeClass = harder;
    if (own != nullptr) {
        const std::optional<LevelInfo::HarderLV> named = OwnDifficultyClass(*own);
        badgeClass = named ? static_cast<int>(*named) : -1;
    }
    if (ui::Image* badge = levelHarderImage.get(); badge != nullptr && harder >= 0) {
        // When the own text names no class, the picture is still set from the level's class but
        // the image is disabled, so the index never becomes -1.
        badge->sprite = levelHarderTexture[static_cast<size_t>(badgeClass >= 0 ? badgeClass : harder)];
        badge->SetEnabled(badgeClass >= 0);
    }

    SetText(score, Padded(newScore));
    SetText(late, TrFormat("LATE_COUNT", {std::to_string(outcome.goodLate)}));
    SetText(early, TrFormat("EARLY_COUNT", {std::to_string(outcome.goodEarly)}));
    SetText(combo, TrFormat("COMBO_COUNT", {std::to_string(outcome.maxCombo)}));

    // A practice plays part of the chart, perhaps slower, and a replay plays back a play that was
    // already scored: neither is a best.
    if (best_ < newScore && !isAuto && !request.isReplay() && !request.practice) {
        // A failed write must not stop the rest of the screen from being filled in, so the reason
        // is kept for the message below.
        try {
            ScoreManager::SetLevelScore(md5, noteCount, newScore, InputOf(keyboard));
        } catch (const Error& e) {
            bestNotStored_ = e.what();
        }
    }
    // After the best, so that a play the history cannot keep never costs it.
    playNotKept_ = KeepInPlayHistory(finished, replayFile, HistoryClockNowMs()).value_or("");
    if (!bestNotStored_.empty()) {
        // The same store failing both times is said once.
        Utils::AndroidToastStringShow(playNotKept_.empty()
                                          ? TrFormat("BEST_NOT_STORED", {bestNotStored_})
                                          : TrFormat("BEST_AND_PLAY_NOT_KEPT", {bestNotStored_}));
    } else if (!playNotKept_.empty()) {
        Utils::AndroidToastStringShow(TrFormat("PLAY_NOT_KEPT", {playNotKept_}));
    }

    // Nothing judged reads as the play screen shows it: 100.00%, not 0 / 0.
    SetText(accurate, FormatAccuracy(Accuracy(counts)));
    SetText(bad, std::to_string(counts.bad));
    SetText(miss, std::to_string(counts.miss));
    SetText(perfect, std::to_string(counts.perfect));
    SetText(good, std::to_string(counts.good));

    if (ui::Image* frame = IlluShower.get()) {
        frame->sprite = info != nullptr ? info->illustration : nullptr;
    }

    // The rank is empty when no note was judged. An empty optional equals no rank, so the loop
    // then hides every badge.
    rank_ = outcome.rank();
    for (const Rank rank : kRanks) {
        if (SceneObject* badge = Badge(rank).get()) {
            badge->SetActive(rank_ == rank);
        }
    }

    // There are five classes but four sounds: SP (4) is lowered to 3 and shares the sound of AT.
    // An unknown class leaves the clip as it was.
    const int sound = harder < 0 ? -1 : std::min(harder, 3);
    if (sound >= 0) {
        audioSource.SetClip(resultAudioClips[static_cast<size_t>(sound)]);
    }
    if (audioSource.Clip()) {
        audioSource.Play();
    }
    shown_ = true;
}

void OverUI::ClickBack() {
    Leave(false);
}

void OverUI::ClickRetry() {
    Leave(true);
}

// Starts the load routine and the two fades together. The fades last 1 second and the routine
// waits 1.5, so the scene changes about half a second after the cover is fully black and the sound
// is gone.
void OverUI::Leave(bool retry) {
    // The first choice stands: a second press would load a second scene over the first.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    StartRoutine(LoadAfterCover(retry));
    if (ui::Image* cover = blackCover.get()) {
        cover->object().SetActive(true);
        Tween::Color(*cover, {0, 0, 0, 1}, 1).SetEase(TweenEase::InOutSine);
    }
    // The callback captures this screen and runs for a second, so it must not outlive the screen.
    Tween::To<float>(audioSource.Volume(), 0, 1, [this](const float& volume) {
        audioSource.SetVolume(volume);
    }).SetTarget(*this);
}

// A retry needs the level to be still there; without one it falls back to the menu.
Routine OverUI::LoadAfterCover(bool retry) {
    co_await WaitForSeconds{1.5};
    if (retry && finished.request.level) {
        StartPlayScene(finished.request);
    } else {
        SceneManager::LoadSceneAsync("Menu");
    }
}

// A press during a running fade is ignored, so two tweens never work on the same colour.
void OverUI::ChangeBackGround() {
    ui::Image* image = backGround.get();
    if (image == nullptr || _tween.IsPlaying()) {
        return;
    }
    if (image->object().activeSelf()) {
        // The callback holds a Ref and looks the image up again, as the image may be gone when the
        // fade ends. It is deactivated only then, since doing so earlier would cut the fade short.
        Ref<ui::Image> shown(image);
        _tween = Tween::Color(*image, {1, 1, 1, 0}, 0.5f).SetEase(TweenEase::InOutSine);
        _tween.OnComplete([shown] {
            if (ui::Image* done = shown.get()) {
                done->object().SetActive(false);
            }
        });
    } else {
        // Awake left the colour at transparent black. Starting from transparent white means that
        // only the alpha changes during the fade, with no darkening on the way.
        image->color = {1, 1, 1, 0};
        image->object().SetActive(true);
        _tween = Tween::Color(*image, {1, 1, 1, 1}, 0.5f).SetEase(TweenEase::InOutSine);
    }
}

} // namespace tovi
