#include "play/OverUI.hpp"

#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "gameplay/Scoring.hpp"
#include "play/HealthBarManager.hpp"
#include "play/LevelInfo.hpp"
#include "play/PracticeLabel.hpp"
#include "play/ScoreManager.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/ShortMessage.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tovi {
namespace {

constexpr int32_t kFullScore = 1000000;

void SetText(const Ref<ui::Text>& text, std::string value) {
    if (ui::Text* label = text.get()) {
        label->text = std::move(value);
    }
}

// The difficulty class of a difficulty text ("IN  Lv."), or -1 for any other text.
int HarderIndex(const std::string& harder) {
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

std::string Padded(int32_t value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%07d", value);
    return digits;
}

} // namespace

void OverUI::Initialize(bool isAuto) {
    PerfectCount = 0;
    GoodCount = 0;
    BadCount = 0;
    MissCount = 0;
    GoodEarly = 0;
    GoodLate = 0;
    NewScore = 0;
    MAXCombo = 0;
    HitOffsetsMs.clear();
    BestNotStored.clear();
    IsAuto = isAuto;
    IsKeyboard = false;
}

int32_t OverUI::FinalScore() {
    return PerfectCount + GoodCount + BadCount + MissCount == PerfectCount ? kFullScore : NewScore;
}

Ref<SceneObject>& OverUI::Badge(Rank rank) {
    Ref<SceneObject>* badges[] = {&tovi, &fc, &v, &s, &a, &b, &c, &f};
    return *badges[static_cast<size_t>(rank)];
}

void OverUI::Awake() {
    if (ui::Image* image = backGround.get()) {
        image->sprite = Illustration;
        image->color = {0, 0, 0, 0};
        image->object().SetActive(false);
    }
}

void OverUI::Start() {
    const int32_t noteCount = PerfectCount + GoodCount + BadCount + MissCount;
    const LevelInfo* info = LevelInfo::currentInfo.get();
    const std::string md5 = info != nullptr ? info->levelMd5 : std::string();
    try {
        best_ = ScoreManager::GetLevelScore(md5, noteCount, InputOf(IsKeyboard));
    } catch (const Error& e) {
        // An entry that cannot be read counts as no best; a better score replaces it.
        Log::Warning("The stored best score cannot be read, counting it as 0: " + e.Describe());
        best_ = 0;
    }
    NewScore = FinalScore();

    if (HealthBarManager::isEnabled) {
        SetText(increaseScore, Tr("HYPER_MODE"));
        SetText(HyperText, WholePercent(std::clamp(HealthBarManager::nowHP, 0.0f, 1.0f)));
        if (ui::Image* bar = HyperBar.get()) {
            bar->fillAmount = HealthBarManager::nowHP;
        }
    } else {
        const int32_t gain = NewScore - best_;
        SetText(increaseScore, gain > 0 ? "+ " + Padded(gain) : std::string());
        SetText(HyperText, Tr("OFF"));
        if (ui::Image* bar = HyperBar.get()) {
            bar->fillAmount = 0;
        }
    }
    if (const auto& practice = Practice::current) {
        SetText(increaseScore, PracticeLabel(*practice) + (IsAuto ? "  " + Tr("AUTOPLAY") : std::string()));
    } else if (IsAuto) {
        SetText(increaseScore, Tr("AUTOPLAY"));
    } else if (IsReplay) {
        SetText(increaseScore, Tr("REPLAY"));
    } else if (IsKeyboard) {
        const ui::Text* shown = increaseScore.get();
        const std::string rest = shown != nullptr ? shown->text : std::string();
        SetText(increaseScore, rest.empty() ? Tr("KEYBOARD_PLAY") : TrFormat("KEYBOARD_PLAY_GAIN", {rest}));
    }

    SetText(levelName, Level);
    const int32_t number = info != nullptr ? info->levelHarder : -1;
    const std::string* own = info != nullptr ? OwnDifficultyText(*info) : nullptr;
    SetText(levelHarder,
            own != nullptr ? *own : Harder + (number == -1 ? std::string("?") : std::to_string(number)));
    const int harder = HarderIndex(Harder);
    // A level's own difficulty text sits on the badge of the class it names, or on none.
    int badgeClass = harder;
    if (own != nullptr) {
        const std::optional<LevelInfo::HarderLV> named = OwnDifficultyClass(*own);
        badgeClass = named ? static_cast<int>(*named) : -1;
    }
    if (ui::Image* badge = levelHarderImage.get(); badge != nullptr && harder >= 0) {
        badge->sprite = levelHarderTexture[static_cast<size_t>(badgeClass >= 0 ? badgeClass : harder)];
        badge->SetEnabled(badgeClass >= 0);
    }

    SetText(score, Padded(NewScore));
    SetText(late, TrFormat("LATE_COUNT", {std::to_string(GoodLate)}));
    SetText(early, TrFormat("EARLY_COUNT", {std::to_string(GoodEarly)}));
    SetText(combo, TrFormat("COMBO_COUNT", {std::to_string(MAXCombo)}));

    // A practice plays part of the chart, perhaps slower, and a replay plays back a play that was
    // already scored: neither is a best.
    BestNotStored.clear();
    if (best_ < NewScore && !IsAuto && !IsReplay && !Practice::current) {
        try {
            ScoreManager::SetLevelScore(md5, noteCount, NewScore, InputOf(IsKeyboard));
        } catch (const Error& e) {
            BestNotStored = e.what();
            Utils::AndroidToastStringShow(TrFormat("BEST_NOT_STORED", {BestNotStored}));
        }
    }

    // Nothing judged reads as the play screen shows it: 100.00%, not 0 / 0.
    SetText(accurate, FormatAccuracy(Accuracy({PerfectCount, GoodCount, BadCount, MissCount})));
    SetText(bad, std::to_string(BadCount));
    SetText(miss, std::to_string(MissCount));
    SetText(perfect, std::to_string(PerfectCount));
    SetText(good, std::to_string(GoodCount));

    if (ui::Image* frame = IlluShower.get()) {
        frame->sprite = Illustration;
    }

    rank_ = PlayRank(noteCount, PerfectCount, GoodCount, NewScore);
    for (const Rank rank : kRanks) {
        if (SceneObject* badge = Badge(rank).get()) {
            badge->SetActive(rank_ == rank);
        }
    }

    const int sound = harder < 0 ? -1 : std::min(harder, 3);
    if (sound >= 0) {
        audioSource.SetClip(resultAudioClips[static_cast<size_t>(sound)]);
    }
    if (audioSource.Clip()) {
        audioSource.Play();
    }
    ++shownCount;
}

void OverUI::ClickBack() {
    Leave(false);
}

void OverUI::ClickRetry() {
    Leave(true);
}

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
    Tween::To<float>(audioSource.Volume(), 0, 1, [this](const float& volume) {
        audioSource.SetVolume(volume);
    }).SetTarget(*this);
}

Routine OverUI::LoadAfterCover(bool retry) {
    co_await WaitForSeconds{1.5};
    if (retry && LevelInfo::currentInfo) {
        LevelInfo::currentInfo->Restart();
    } else {
        SceneManager::LoadSceneAsync("Menu");
    }
}

void OverUI::ChangeBackGround() {
    ui::Image* image = backGround.get();
    if (image == nullptr || _tween.IsPlaying()) {
        return;
    }
    if (image->object().activeSelf()) {
        Ref<ui::Image> shown(image);
        _tween = Tween::Color(*image, {1, 1, 1, 0}, 0.5f).SetEase(TweenEase::InOutSine);
        _tween.OnComplete([shown] {
            if (ui::Image* done = shown.get()) {
                done->object().SetActive(false);
            }
        });
    } else {
        image->color = {1, 1, 1, 0};
        image->object().SetActive(true);
        _tween = Tween::Color(*image, {1, 1, 1, 1}, 0.5f).SetEase(TweenEase::InOutSine);
    }
}

} // namespace tovi
