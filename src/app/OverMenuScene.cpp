// The result scene, loaded on top of the play scene when a level ends: the illustration and the
// level on the left, the score, rank badge, counts and hyper-mode health on the right, and the
// buttons along the bottom.
#include "app/AppAssets.hpp"
#include "app/ChosenSkin.hpp"
#include "app/HiddenWithoutPicture.hpp"
#include "app/HitErrorChart.hpp"
#include "app/KeepReplayControl.hpp"
#include "app/ReplayStore.hpp"
#include "app/ResultSequence.hpp"
#include "app/SceneParts.hpp"
#include "app/Scenes.hpp"
#include "app/Style.hpp"
#include "app/procedural/Pictures.hpp"
#include "app/procedural/ResultPictures.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/RectTransform.hpp"
#include "play/OffsetSuggestion.hpp"
#include "play/OverUI.hpp"
#include "play/PracticeOptions.hpp"
#include "util/LanguageDictionary.hpp"

namespace tovi {
namespace {

using namespace scenes;

// Anchors and pivots on the middle of the left and right edges.
constexpr Vector2 kLeft{0, 0.5f};
constexpr Vector2 kRight{1, 0.5f};
constexpr Color kDim = style::kTextDim;

ui::Image& FullScreen(SceneObject& parent, const char* name, Color colour, bool takesPresses) {
    SceneObject& object = SceneObject::Create(name, &parent);
    object.AddComponent<ui::RectTransform>().StretchToParent();
    auto& image = object.AddComponent<ui::Image>();
    image.sprite = pictures::WhiteSquare();
    image.color = colour;
    image.raycastTarget = takesPresses;
    return image;
}

// A label on the left of the column and its value on the right.
ui::Text& CountRow(SceneObject& parent, const char* label, const char* name, float y) {
    AddText(parent, label, kLeft, kLeft, {260, 56}, {1060, y}, style::kTypeBody, TextAnchor::MiddleLeft,
            Tr(label))
        .color = kDim;
    return AddText(parent, name, kLeft, kRight, {200, 56}, {1420, y}, style::kTypeBody,
                   TextAnchor::MiddleRight, "0");
}

// The skin's result music, looped, once it has been decoded: it takes the place of the result
// sound it was not ready in time for.
class ResultMusicWhenReady final : public Behaviour {
public:
    Ref<OverUI> over;
    SkinLookPtr skin;

    void Update() override {
        OverUI* screen = over.get();
        if (screen == nullptr || !skin || !skin->Ending() || !skin->Ending()->IsDone()) {
            return;
        }
        const AudioClipRequest& request = *skin->Ending();
        if (const AudioClipPtr clip = request.Clip()) {
            screen->audioSource.SetClip(clip);
            screen->audioSource.Play();
        } else {
            Log::Warning("The skin's result music cannot be played: " + request.ErrorText());
        }
        SetEnabled(false);
    }
};

// The result sounds, or the skin's music looped in their place.
void ChooseResultSounds(OverUI& over, SceneObject& root) {
    over.resultAudioClips = AppAssets::ResultSounds();
    const SkinLookPtr skin = WornSkinLook();
    const std::optional<AudioClipRequest>& ending = skin->Ending();
    if (!ending) {
        return;
    }
    over.audioSource.SetLoop(true);
    if (ending->IsDone() && ending->Clip()) {
        over.resultAudioClips.fill(ending->Clip());
        return;
    }
    over.resultAudioClips.fill(nullptr);
    auto& wait = root.AddComponent<ResultMusicWhenReady>();
    wait.over = Ref<OverUI>(over);
    wait.skin = skin;
}

} // namespace

void BuildOverMenu(const Scene& scene) {
    const FinishedPlay* shown = scene.argumentAs<FinishedPlay>();
    const FinishedPlay finished = shown != nullptr ? *shown : FinishedPlay{};
    const std::vector<float>& offsets = finished.outcome.hitOffsetsMs;
    // The play is over: its replay is written before the screen shows it.
    const std::optional<std::filesystem::path> saved = RecordFinishedPlay(finished);
    // The play scene stays loaded below; its heads-up display would only show through the shade
    // as clutter.
    if (SceneObject* hud = SceneObject::Find("GameUI")) {
        hud->SetActive(false);
    }
    SceneObject& root = SceneObject::Create("OverUI");
    auto& canvas = root.AddComponent<ui::Canvas>();
    canvas.sortingOrder = 10;
    canvas.matchWidthOrHeight = 1;
    // Covers the play scene below and keeps its buttons from taking presses.
    FullScreen(root, "Shade", style::kScrim, true);

    // The level: illustration, title, difficulty.
    // A level without one shows the plain backdrop in its frame.
    ui::Image& standIn =
        AddImage(root, "IllustrationBackdrop", kLeft, kLeft, {880, 495}, {90, 90}, pictures::PlayBackdrop());
    ui::Image& illustration = AddImage(root, "Illustration", kLeft, kLeft, {880, 495}, {90, 90}, nullptr);
    illustration.preserveAspect = true;
    illustration.object().AddComponent<HiddenWithoutPicture>().standIn = Ref<ui::Image>(standIn);
    ui::Text& levelName = AddText(root, "LevelName", kLeft, kLeft, {880, 70}, {90, -210}, style::kTypeHeading,
                                  TextAnchor::MiddleLeft);
    // The difficulty text sits on its badge, as on the play screen.
    ui::Image& harderBadge =
        AddImage(root, "HarderBadge", kLeft, kLeft, {220, 56}, {90, -285}, pictures::DifficultyBadge(2));
    ui::Text& levelHarder = AddText(root, "LevelHarder", kLeft, kLeft, {220, 56}, {90, -285},
                                    style::kTypeLabel, TextAnchor::MiddleCenter);

    // The score, its gain on the best and the rank badge beside it.
    ui::Text& score = AddText(root, "Score", kLeft, kLeft, {560, 140}, {1050, 330}, style::kTypeHero,
                              TextAnchor::MiddleLeft, "0000000");
    // The copy that counts up while the screen arrives.
    ui::Text& scoreCount = AddText(root, "ScoreCount", kLeft, kLeft, {560, 140}, {1050, 330},
                                   style::kTypeHero, TextAnchor::MiddleLeft);
    ui::Text& increase = AddText(root, "IncreaseScore", kLeft, kLeft, {560, 50}, {1060, 240},
                                 style::kTypeSmall, TextAnchor::MiddleLeft);
    increase.color = kDim;
    SceneObject& badges = SceneObject::Create("RankBadges", &root);
    // Centred, so that the stamp settles on its middle.
    Place(badges, kRight, {0.5f, 0.5f}, {250, 250}, {-205, 290});
    auto badge = [&badges](Rank rank) {
        ui::Image& image = AddImage(badges, RankName(rank).data(), {0.5f, 0.5f}, {0.5f, 0.5f}, {250, 250}, {},
                                    pictures::RankBadge(rank));
        image.object().SetActive(false);
        return Ref<SceneObject>(image.object());
    };

    // Accuracy and combo, then the counts.
    ui::Text& accuracy = AddText(root, "Accuracy", kLeft, kLeft, {360, 70}, {1060, 150}, style::kTypeHeading,
                                 TextAnchor::MiddleLeft, "100.00%");
    ui::Text& combo = AddText(root, "Combo", kRight, kRight, {420, 70}, {-90, 150}, style::kTypeHeading,
                              TextAnchor::MiddleRight, TrFormat("COMBO_COUNT", {"0"}));
    ui::Text& perfect = CountRow(root, "PERFECT", "Perfect", 60);
    ui::Text& good = CountRow(root, "GOOD", "Good", 0);
    ui::Text& bad = CountRow(root, "BAD", "Bad", -60);
    ui::Text& miss = CountRow(root, "MISS", "Miss", -120);
    ui::Text& early = AddText(root, "Early", kRight, kRight, {360, 56}, {-90, 0}, style::kTypeSmall,
                              TextAnchor::MiddleRight, TrFormat("EARLY_COUNT", {"0"}));
    ui::Text& late = AddText(root, "Late", kRight, kRight, {360, 56}, {-90, -60}, style::kTypeSmall,
                             TextAnchor::MiddleRight, TrFormat("LATE_COUNT", {"0"}));
    early.color = kDim;
    late.color = kDim;

    // Hyper-mode health left at the end.
    AddText(root, "HyperLabel", kLeft, kLeft, {260, 50}, {1060, -215}, style::kTypeSmall,
            TextAnchor::MiddleLeft, Tr("HYPER_BAR"))
        .color = kDim;
    AddImage(root, "HyperTrack", kLeft, kLeft, {420, 16}, {1240, -215}, pictures::WhiteSquare(),
             {1, 1, 1, 0.18f});
    ui::Image& hyperBar = AddImage(root, "HyperBar", kLeft, kLeft, {420, 16}, {1240, -215},
                                   pictures::WhiteSquare(), {1, 1, 1, 0.9f});
    hyperBar.type = ui::ImageType::Filled;
    hyperBar.fillMethod = ui::FillMethod::Horizontal;
    hyperBar.fillAmount = 0;
    ui::Text& hyperText = AddText(root, "HyperText", kRight, kRight, {200, 50}, {-90, -215},
                                  style::kTypeSmall, TextAnchor::MiddleRight, Tr("OFF"));

    // How the hits were timed, and the offset they ask for.
    AddHitErrorChart(root, kLeft, kLeft, {770, 130}, {1060, -310}, offsets);
    SceneObject& suggestion = SceneObject::Create("OffsetSuggestion", &root);
    Place(suggestion, kLeft, kLeft, {880, 60}, {90, -360});
    auto& offer = suggestion.AddComponent<OffsetSuggestion>();
    offer.message = AddText(suggestion, "Message", kLeft, kLeft, {520, 60}, {0, 0}, style::kTypeLabel,
                            TextAnchor::MiddleLeft);
    offer.message->color = kDim;
    ui::Button& apply = AddButton(suggestion, "ApplyOffset", kRight, {340, 60}, {-170, 0}, "",
                                  Callback<void()>::Bind(&offer, &OffsetSuggestion::Apply));
    offer.apply = apply;
    if (SceneObject* label = apply.object().FindChild("Label")) {
        offer.applyLabel = Ref<ui::Text>(label->GetComponent<ui::Text>());
        offer.applyLabel->fontSize = style::kTypeSmall;
    }
    offer.Show(offsets, finished.request.practice ? finished.request.practice->speed : 1.0);

    // The play's replay, kept under a name.
    SceneObject& keep = SceneObject::Create("KeepReplay", &root);
    Place(keep, {0, 1}, {0, 1}, {1200, 64}, {90, -40});
    auto& keeper = keep.AddComponent<KeepReplayControl>();
    keeper.saved = saved;
    SceneObject& field = SceneObject::Create("ReplayName", &keep);
    Place(field, kLeft, kLeft, {420, 60}, {0, 0});
    auto& fieldBack = field.AddComponent<ui::Image>();
    fieldBack.sprite = pictures::WhiteSquare();
    fieldBack.color = {1, 1, 1, 0.12f};
    ui::Text& typed =
        AddText(field, "Text", kLeft, kLeft, {390, 60}, {16, 0}, style::kTypeLabel, TextAnchor::MiddleLeft);
    typed.ellipsis = true;
    auto& input = field.AddComponent<ui::InputField>();
    input.textComponent = typed;
    input.characterLimit = 100;
    keeper.name = input;
    AddButton(keep, "Keep", kLeft, {260, 60}, {570, 0}, Tr("KEEP_REPLAY").c_str(),
              Callback<void()>::Bind(&keeper, &KeepReplayControl::Keep));
    keeper.status =
        AddText(keep, "Status", kLeft, kLeft, {480, 60}, {720, 0}, style::kTypeSmall, TextAnchor::MiddleLeft);
    keeper.status->color = kDim;

    // The full illustration sits under the buttons, so the button that shows it also hides it.
    ui::Image& backGround = FullScreen(root, "BackGround", {0, 0, 0, 0}, false);
    backGround.preserveAspect = true;

    auto& over = root.AddComponent<OverUI>();
    over.finished = finished;
    over.replayFile = saved;
    ui::Button& back = AddButton(root, "Back", {0.5f, 0}, {360, 100}, {-420, 90}, Tr("BACK").c_str(),
                                 Callback<void()>::Bind(&over, &OverUI::ClickBack));
    ui::Button& show =
        AddButton(root, "ShowIllustration", {0.5f, 0}, {360, 100}, {0, 90}, Tr("ILLUSTRATION").c_str(),
                  Callback<void()>::Bind(&over, &OverUI::ChangeBackGround));
    ui::Button& retry = AddButton(root, "Retry", {0.5f, 0}, {360, 100}, {420, 90}, Tr("RETRY").c_str(),
                                  Callback<void()>::Bind(&over, &OverUI::ClickRetry));

    // Closes the screen when leaving; it also takes every press meanwhile.
    ui::Image& blackCover = FullScreen(root, "BlackCover", {0, 0, 0, 0}, true);
    blackCover.object().SetActive(false);

    over.levelName = Ref<ui::Text>(levelName);
    over.levelHarder = Ref<ui::Text>(levelHarder);
    over.score = Ref<ui::Text>(score);
    over.increaseScore = Ref<ui::Text>(increase);
    over.accurate = Ref<ui::Text>(accuracy);
    over.combo = Ref<ui::Text>(combo);
    over.perfect = Ref<ui::Text>(perfect);
    over.good = Ref<ui::Text>(good);
    over.bad = Ref<ui::Text>(bad);
    over.miss = Ref<ui::Text>(miss);
    over.early = Ref<ui::Text>(early);
    over.late = Ref<ui::Text>(late);
    over.HyperText = Ref<ui::Text>(hyperText);
    over.levelHarderImage = Ref<ui::Image>(harderBadge);
    over.IlluShower = Ref<ui::Image>(illustration);
    over.HyperBar = Ref<ui::Image>(hyperBar);
    over.backGround = Ref<ui::Image>(backGround);
    over.blackCover = Ref<ui::Image>(blackCover);
    for (int i = 0; i < 5; ++i) {
        over.levelHarderTexture[static_cast<size_t>(i)] = pictures::DifficultyBadge(i);
    }
    over.tovi = badge(Rank::tovi);
    over.fc = badge(Rank::fc);
    over.v = badge(Rank::v);
    over.s = badge(Rank::s);
    over.a = badge(Rank::a);
    over.b = badge(Rank::b);
    over.c = badge(Rank::c);
    over.f = badge(Rank::f);
    ChooseResultSounds(over, root);

    // The arrival, after the screen has filled itself in: the level first, the score counting up
    // and its badge stamped, then the accuracy and counts row by row, the buttons last.
    auto& arrival = root.AddComponent<ResultSequence>();
    constexpr Vector2 kFromLeft{-60, 0};
    constexpr Vector2 kFromRight{60, 0};
    constexpr Vector2 kFromBelow{0, -40};
    arrival.Arrive(*root.FindChild("IllustrationBackdrop"), 0, kFromLeft);
    arrival.Arrive(illustration.object(), 0, kFromLeft);
    arrival.Arrive(levelName.object(), 0.08f, kFromLeft);
    arrival.Arrive(harderBadge.object(), 0.14f, kFromLeft);
    arrival.Arrive(levelHarder.object(), 0.14f, kFromLeft);
    arrival.Arrive(scoreCount.object(), 0.1f, kFromBelow);
    arrival.Arrive(increase.object(), 0.5f, kFromBelow);
    arrival.Arrive(accuracy.object(), 0.55f, kFromRight);
    arrival.Arrive(combo.object(), 0.6f, kFromRight);
    const char* rows[][2] = {{"PERFECT", "Perfect"}, {"GOOD", "Good"}, {"BAD", "Bad"}, {"MISS", "Miss"}};
    float at = 0.7f;
    for (const auto& row : rows) {
        for (const char* name : row) {
            if (SceneObject* part = root.FindChild(name)) {
                arrival.Arrive(*part, at, kFromRight);
            }
        }
        at += 0.07f;
    }
    arrival.Arrive(early.object(), 0.77f, kFromRight);
    arrival.Arrive(late.object(), 0.84f, kFromRight);
    for (const char* name : {"HyperLabel", "HyperTrack", "HyperBar", "HyperText", "HitErrorChart",
                             "OffsetSuggestion", "KeepReplay"}) {
        if (SceneObject* part = root.FindChild(name)) {
            arrival.Arrive(*part, 1.0f, kFromRight);
        }
    }
    arrival.Arrive(back.object(), 1.1f, kFromBelow);
    arrival.Arrive(show.object(), 1.15f, kFromBelow);
    arrival.Arrive(retry.object(), 1.2f, kFromBelow);
    arrival.score = Ref<ui::Text>(score);
    arrival.finalScore = finished.outcome.FinalScore();
    arrival.counter = Ref<ui::Text>(scoreCount);
    arrival.badges = Ref<SceneObject>(badges);
}

} // namespace tovi
