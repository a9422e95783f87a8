// The scene builders: what each scene holds, how its objects are laid out and wired, and which
// factory makes which note. This is the program's authored content.
#include "app/AppAssets.hpp"
#include "app/ChartEffectsView.hpp"
#include "app/ChosenSkin.hpp"
#include "app/HiddenWithoutPicture.hpp"
#include "app/HitEffectLook.hpp"
#include "app/HudExit.hpp"
#include "app/NoteDrawing.hpp"
#include "app/PreviewView.hpp"
#include "app/SceneFade.hpp"
#include "app/SceneParts.hpp"
#include "app/Scenes.hpp"
#include "app/Style.hpp"
#include "app/TitleCard.hpp"
#include "app/procedural/Pictures.hpp"
#include "effects/AutoBackGround.hpp"
#include "effects/AutoMatchSize.hpp"
#include "effects/BackGroundDim.hpp"
#include "effects/HitEffectManager.hpp"
#include "effects/ImageBlurGPU.hpp"
#include "engine/Application.hpp"
#include "engine/Camera.hpp"
#include "engine/Error.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SpriteBatch.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/BasePanel.hpp"
#include "framework/UIManager.hpp"
#include "gameplay/JudgementLine.hpp"
#include "play/HealthBarManager.hpp"
#include "play/HitOffsetReadout.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/OverUI.hpp"
#include "play/PauseGame.hpp"
#include "play/PracticeOptions.hpp"
#include "play/PreviewControl.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/ShortMessage.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace tovi {
namespace {

using namespace scenes;

// Starts the background's blur once the controller has put the illustration in, and again with a
// blur afresh when a preview reads another illustration.
class BlurWhenShown final : public Behaviour {
public:
    Ref<LevelController> controller;
    // Makes the blur on the background's object.
    std::function<void(SceneObject&)> addBlur;

    void Update() override {
        const LevelController* level = controller.get();
        const LevelInfo* info = level != nullptr ? level->play().request().level.get() : nullptr;
        const Sprite* picture = info != nullptr ? info->illustrationBlur.get() : nullptr;
        auto* image = object().GetComponent<ui::RawImage>();
        if (picture == blurred_ || image == nullptr || !image->texture) {
            return;
        }
        auto* blur = object().GetComponent<ImageBlurGPU>();
        if (blur != nullptr && blur->isStarted()) {
            // A blur starts once: the next frame starts a new one on the new picture.
            Destroy(*blur);
            addBlur(object());
            return;
        }
        if (blur != nullptr) {
            blur->StartBlur(false);
            blurred_ = picture;
        }
    }

private:
    const Sprite* blurred_{nullptr};
};

// The hit-effect manager of the run (the first one made lives on) takes this play's judgements,
// sized for its note size.
class HitEffectsOfThePlay final : public Behaviour {
public:
    Ref<LevelController> controller;
    // The skin the play wears: its bursts and hit sounds (the program's own where it has none).
    SkinLookPtr skin;

    void Start() override {
        HitEffectManager* effects = HitEffectManager::instance();
        LevelController* level = controller.get();
        if (effects == nullptr || level == nullptr) {
            return;
        }
        if (skin) {
            effects->ChangeLook(skin.get(), skin->effects.perfect, skin->effects.good, skin->effects.bad);
            std::array<AudioClipPtr, 3> sounds = skin->hitSounds;
            for (size_t id = 0; id < sounds.size(); ++id) {
                if (!sounds[id]) {
                    sounds[id] = AppAssets::HitSounds()[id];
                }
            }
            effects->SetHitSounds(sounds);
        }
        effects->GameStart();
        level->AddJudgementListener(*effects, *effects);
    }
};

// The countdown shown while resuming: 3, 2, 1.
class Countdown final : public Behaviour {
public:
    Ref<ui::Text> text;
    float elapsed{0};

    void Update() override {
        // Unscaled time keeps the count running even when the game's time scale is zero.
        elapsed += Time::unscaledDeltaTime();
        if (ui::Text* label = text.get()) {
            // Whole seconds are taken from 3: 0.4 s gives 3, 1.2 s gives 2, 2.9 s gives 1. At 3.5
            // s the difference is 0, and the clamp holds the display at 1 until the object goes
            // away.
            const int left = std::max(1, 3 - static_cast<int>(elapsed));
            const char digit = static_cast<char>('0' + left);
            // The text is written only when the digit changes. The size test comes first, so an
            // empty label is not indexed.
            if (label->text.size() != 1 || label->text[0] != digit) {
                label->text.assign(1, digit);
            }
        }
    }
};

// The line in the skin's colours for a run still all Perfect and still a full combo.
Factory<JudgementLine> LineTemplate(Color perfect, Color good) {
    return [perfect, good](SceneObject* parent) -> JudgementLine& {
        SceneObject& object = SceneObject::Create("JudgeLine", parent);
        SceneObject& picture = SceneObject::Create("Line", &object);
        auto& renderer = picture.AddComponent<SpriteRenderer>();
        renderer.sprite = pictures::LinePixel();
        renderer.sortingLayer = kLineLayer;
        picture.SetLocalScale({5393.2583f, JudgementLine::kLineScaleY, 1});
        SceneObject& number = SceneObject::Create("LineNumber", &object);
        auto& numberText = number.AddComponent<TextMesh>();
        numberText.characterSize = 0.05f;
        numberText.sortingLayer = kLineLayer;
        number.SetLocalPosition({0, -0.25f, 0});
        number.SetActive(false);
        SceneObject& custom = SceneObject::Create("CustomText", &object);
        auto& customText = custom.AddComponent<TextMesh>();
        customText.characterSize = 0.05f;
        customText.sortingLayer = kLineLayer;
        auto& line = object.AddComponent<JudgementLine>();
        line.AP = perfect;
        line.FC = good;
        line.lineShow = Ref<SpriteRenderer>(renderer);
        line.lineNumShow = Ref<TextMesh>(numberText);
        line.customTextShow = Ref<TextMesh>(customText);
        return line;
    };
}

// The card over the play area while the level gets ready: illustration on the left, title,
// credits and difficulty beside it.
void BuildTitleCard(std::shared_ptr<const LevelInfo> level) {
    constexpr Vector2 kLeft{0, 0.5f};
    SceneObject& root = SceneObject::Create("TitleCard");
    auto& canvas = root.AddComponent<ui::Canvas>();
    canvas.sortingOrder = 20;
    canvas.matchWidthOrHeight = 1;
    auto& group = root.AddComponent<ui::CanvasGroup>();
    SceneObject& shade = SceneObject::Create("Shade", &root);
    shade.AddComponent<ui::RectTransform>().StretchToParent();
    auto& shadeImage = shade.AddComponent<ui::Image>();
    shadeImage.sprite = pictures::PlayBackdrop();
    shadeImage.raycastTarget = false;

    AddImage(root, "Frame", kLeft, kLeft, {736, 421}, {152, 0}, pictures::RoundedBox(style::kRadiusSmall),
             {1, 1, 1, 0.14f})
        .type = ui::ImageType::Sliced;
    ui::Image& picture = AddImage(root, "Illustration", kLeft, kLeft, {720, 405}, {160, 0}, nullptr);
    picture.preserveAspect = true;
    AddImage(root, "Accent", kLeft, kLeft, {96, 6}, {960, 130}, pictures::RoundedBox(3), style::kGold);
    ui::Text& title = AddText(root, "Title", kLeft, kLeft, {880, 110}, {960, 60}, style::kTypeDisplay,
                              TextAnchor::MiddleLeft);
    title.ellipsis = true;
    ui::Text& credits = AddText(root, "Credits", kLeft, kLeft, {880, 50}, {960, -20}, style::kTypeBody,
                                TextAnchor::MiddleLeft);
    credits.color = style::kTextDim;
    credits.ellipsis = true;
    ui::Image& badge =
        AddImage(root, "HarderBadge", kLeft, kLeft, {220, 56}, {960, -110}, pictures::DifficultyBadge(2));
    ui::Text& difficulty = AddText(root, "Harder", kLeft, kLeft, {220, 56}, {960, -110}, style::kTypeLabel,
                                   TextAnchor::MiddleCenter);

    auto& card = root.AddComponent<TitleCard>();
    card.group = Ref<ui::CanvasGroup>(group);
    card.picture = Ref<ui::Image>(picture);
    card.title = Ref<ui::Text>(title);
    card.credits = Ref<ui::Text>(credits);
    card.badge = Ref<ui::Image>(badge);
    card.difficulty = Ref<ui::Text>(difficulty);
    card.level = std::move(level);
}

} // namespace

void BuildGamePlay(const Scene& scene) {
    const PlayRequest* asked = scene.argumentAs<PlayRequest>();
    const PlayRequest request = asked != nullptr ? *asked : PlayRequest{};
    // A preview's control comes before the play's controller: what it changes plays in the same
    // frame.
    PreviewControl* preview =
        request.preview ? &SceneObject::Create("Preview").AddComponent<PreviewControl>() : nullptr;
    // A pack's chart keeps its shape on a wider screen: it plays in the middle of the window.
    SceneObject::Create("Main Camera").AddComponent<Camera>().keptAspect = KeptChartAspect(request.pack());

    // Background and the dim layer over it, behind the world.
    SceneObject& backdrop = SceneObject::Create("BackgroundCanvas");
    auto& backdropCanvas = backdrop.AddComponent<ui::Canvas>();
    backdropCanvas.behindWorld = true;
    backdropCanvas.sortingOrder = -10;
    // The background is a 16:9 frame on a canvas that keeps the reference height; its fitting
    // scales that frame to cover the screen at any ratio without distorting the picture.
    backdropCanvas.matchWidthOrHeight = 1;
    // Under the illustration, and alone when the level has none: a dark gradient.
    SceneObject& plain = SceneObject::Create("PlainBackdrop", &backdrop);
    plain.AddComponent<ui::RectTransform>().StretchToParent();
    auto& plainImage = plain.AddComponent<ui::Image>();
    plainImage.sprite = pictures::PlayBackdrop();
    plainImage.raycastTarget = false;
    SceneObject& background = SceneObject::Create("Background", &backdrop);
    background.AddComponent<ui::RectTransform>().SetCentered({1920, 1080});
    auto& backgroundImage = background.AddComponent<ui::RawImage>();
    backgroundImage.raycastTarget = false;
    SceneObject& dim = SceneObject::Create("BackgroundDim", &backdrop);
    dim.AddComponent<ui::RectTransform>().StretchToParent();
    auto& dimImage = dim.AddComponent<ui::Image>();
    dimImage.sprite = pictures::WhiteSquare();
    dimImage.color = {0, 0, 0, 0};
    dimImage.raycastTarget = false;
    dim.AddComponent<BackGroundDim>();

    // The level's effects and background videos (the videos above the dim, below the chart).
    SceneObject::Create("ChartEffects").AddComponent<ChartEffectsView>().backdrop = &backdrop;

    // The chart display: everything of the chart hangs under "Level", two levels below the
    // object the end of the level hides.
    SceneObject& display = SceneObject::Create("ChartDisplay");
    SceneObject& stage = SceneObject::Create("Stage", &display);
    SceneObject& level = SceneObject::Create("Level", &stage);

    // The heads-up display, on the style sheet's type scale: the combo largest, then the score,
    // then the title and the labels.
    SceneObject& hud = SceneObject::Create("GameUI");
    hud.AddComponent<ui::Canvas>().matchWidthOrHeight = 1;
    ui::Text& musicName = AddText(hud, "MusicName", {0, 0}, {0, 0}, {900, 60}, {style::kMargin, 34},
                                  style::kTypeBody, TextAnchor::LowerLeft);
    // The difficulty badge with the difficulty text on it.
    ui::Image& badge = AddImage(hud, "HarderBadge", {1, 0}, {1, 0}, {220, 56}, {-style::kMargin, 34},
                                pictures::DifficultyBadge(2));
    ui::Text& harder = AddText(hud, "Harder", {1, 0}, {1, 0}, {220, 56}, {-style::kMargin, 34},
                               style::kTypeLabel, TextAnchor::MiddleCenter);
    ui::Text& combo = AddText(hud, "Combo", {0.5f, 1}, {0.5f, 1}, {600, 100}, {0, -24}, style::kTypeDisplay,
                              TextAnchor::UpperCenter);
    ui::Text& comboName = AddText(hud, "ComboName", {0.5f, 1}, {0.5f, 1}, {600, 40}, {0, -124},
                                  style::kTypeSmall, TextAnchor::UpperCenter, Tr("COMBO"));
    comboName.color = style::kTextDim;
    ui::Text& score = AddText(hud, "Score", {1, 1}, {1, 1}, {600, 76}, {-style::kMargin, -30},
                              style::kTypeBanner, TextAnchor::UpperRight, "0000000");
    ui::Text& accuracy = AddText(hud, "Accuracy", {1, 1}, {1, 1}, {600, 40}, {-style::kMargin, -106},
                                 style::kTypeSmall, TextAnchor::UpperRight, "100.00%");
    accuracy.color = style::kTextDim;
    ui::Text& hitOffset = AddText(hud, "HitOffset", {0.5f, 1}, {0.5f, 1}, {300, 40}, {0, -166},
                                  style::kTypeSmall, TextAnchor::UpperCenter);
    // The progress bar: a faint track over the whole top edge, the fill sliding along it with a
    // glow at its tip.
    SceneObject& track = SceneObject::Create("ProgressTrack", &hud);
    auto& trackRect = track.AddComponent<ui::RectTransform>();
    trackRect.anchorMin = {0, 1};
    trackRect.anchorMax = {1, 1};
    trackRect.pivot = {0, 1};
    trackRect.sizeDelta = {0, 6};
    auto& trackImage = track.AddComponent<ui::Image>();
    trackImage.sprite = pictures::WhiteSquare();
    trackImage.color = {1, 1, 1, 0.1f};
    trackImage.raycastTarget = false;
    ui::Image& progress = AddImage(hud, "Progress", {0, 1}, {0, 1}, {1920, 6}, {-1920, 0},
                                   pictures::ProgressFill(), {0.82f, 0.9f, 1, 0.95f});
    AddImage(progress.object(), "Tip", {1, 0.5f}, {0.5f, 0.5f}, {40, 40}, {}, pictures::SoftDot(),
             {0.8f, 0.9f, 1, 0.85f});

    SceneObject& manager = SceneObject::Create("GameManager");
    auto& controller = manager.AddComponent<LevelController>();
    controller.request = request;
    auto& pause = manager.AddComponent<PauseGame>();
    pause.level = Ref<LevelController>(controller);
    auto& health = manager.AddComponent<HealthBarManager>();
    health.level = Ref<LevelController>(controller);
    // The skin of this play; its result music is decoded while the level plays.
    const SkinLookPtr skin = ChosenSkinLook();
    skin->Ending();
    auto& playEffects = manager.AddComponent<HitEffectsOfThePlay>();
    playEffects.controller = Ref<LevelController>(controller);
    playEffects.skin = skin;
    auto& readout = manager.AddComponent<HitOffsetReadout>();
    readout.text = Ref<ui::Text>(hitOffset);
    readout.level = Ref<LevelController>(controller);

    // The notes: drawn in two batches over the lines, hold heads and ends over the rest.
    const NoteLook& look = skin->notes;
    SceneObject& noteBatches = SceneObject::Create("Notes", &level);
    auto& notesBatch = noteBatches.AddComponent<SpriteBatch>();
    notesBatch.sortingLayer = kNoteLayer;
    auto& capsBatch = noteBatches.AddComponent<SpriteBatch>();
    capsBatch.sortingLayer = kNoteLayer;
    capsBatch.sortingOrder = 1;
    auto& drawing = noteBatches.AddComponent<NoteDrawing>();
    drawing.controller = Ref<LevelController>(controller);
    drawing.look = look;
    drawing.notes = Ref<SpriteBatch>(notesBatch);
    drawing.caps = Ref<SpriteBatch>(capsBatch);
    controller.notePictureReach = look.Reach();
    // Click 1, drag 2, hold none (its tap sound is its own), flick 3.
    controller.noteSoundID = {1, 2, 0, 3};
    Ref<NoteDrawing> drawn(drawing);
    controller.shownNotesAsObjects = [drawn] {
        const NoteDrawing* notes = drawn.get();
        return notes != nullptr ? notes->MakeObjects() : std::vector<SceneObject*>();
    };

    // Made after the controller, so that on the first frame they find the illustration it set.
    background.AddComponent<AutoBackGround>();
    const auto addBlur = [](SceneObject& object) {
        auto& blur = object.AddComponent<ImageBlurGPU>();
        blur.duration = 0.8f;
        blur.downSample = 2;
        blur.sizeWithIterationCurve = Curve{{1, 3}, {2, 5}, {3, 7}, {4, 9}};
    };
    addBlur(background);
    auto& blurWhenShown = background.AddComponent<BlurWhenShown>();
    blurWhenShown.controller = Ref<LevelController>(controller);
    blurWhenShown.addBlur = addBlur;
    background.AddComponent<HiddenWithoutPicture>().standIn = Ref<ui::Image>(plainImage);
    hud.AddComponent<AutoMatchSize>();

    // Pause button: a dark disc with a light rim and two bars, and the ring that shows after the
    // first press.
    ui::Button& pauseButton = AddButton(hud, "PauseButton", {0, 1}, {84, 84}, {78, -72}, "",
                                        Callback<void()>::Bind(&pause, &PauseGame::ClickPauseButton));
    if (auto* face = pauseButton.object().GetComponent<ui::Image>()) {
        face->sprite = pictures::Disc();
        face->type = ui::ImageType::Simple;
        face->color = {0.02f, 0.02f, 0.06f, 0.45f};
    }
    AddImage(pauseButton.object(), "Rim", {0.5f, 0.5f}, {0.5f, 0.5f}, {84, 84}, {}, pictures::Ring(),
             {1, 1, 1, 0.45f});
    for (const float x : {-9.0f, 9.0f}) {
        AddImage(pauseButton.object(), "Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {9, 30}, {x, 0},
                 pictures::RoundedBox(4), {1, 1, 1, 0.92f});
    }
    ui::Image& ring = AddImage(pauseButton.object(), "PauseRing", {0.5f, 0.5f}, {0.5f, 0.5f}, {124, 124}, {},
                               pictures::Ring(), {1, 1, 1, 0});
    SceneObject& panel = SceneObject::Create("PausePanel", &hud);
    panel.AddComponent<ui::RectTransform>().StretchToParent();
    auto& panelGroup = panel.AddComponent<ui::CanvasGroup>();
    panelGroup.alpha = 0;
    AddImage(panel, "Shade", {0.5f, 0.5f}, {0.5f, 0.5f}, {4000, 4000}, {}, pictures::WhiteSquare(),
             {0, 0, 0, 0.6f});
    AddText(panel, "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 120}, {0, 300}, style::kTypeDisplay,
            TextAnchor::MiddleCenter, Tr("PAUSED"));
    AddButton(panel, "Continue", {0.5f, 0.5f}, {420, 110}, {0, 160}, Tr("CONTINUE").c_str(),
              Callback<void()>::Bind(&pause, &PauseGame::ClickContinueButton));
    AddButton(panel, "Restart", {0.5f, 0.5f}, {420, 110}, {0, 0},
              (request.practice ? Tr("RESTART_SECTION") : Tr("RESTART")).c_str(),
              Callback<void()>::Bind(&pause, &PauseGame::ReStart));
    AddButton(panel, "Back", {0.5f, 0.5f}, {420, 110}, {0, -160}, Tr("BACK").c_str(),
              Callback<void()>::Bind(&pause, &PauseGame::ClickBack));
    panel.SetActive(false);

    // The hyper-mode bar.
    ui::Image& hpBar =
        AddImage(hud, "HPBar", {0.5f, 1}, {0, 0.5f}, {600, 14}, {-300, -175}, pictures::WhiteSquare());
    ui::Text& hpText = AddText(hud, "HPText", {0.5f, 1}, {1, 0.5f}, {200, 40}, {-320, -175},
                               style::kTypeSmall, TextAnchor::MiddleRight, Tr("HYPER_BAR"));

    controller.m_level = Ref<SceneObject>(level);
    controller.background = Ref<ui::RawImage>(backgroundImage);
    controller.backgroundDim = Ref<ui::Image>(dimImage);
    controller.lineTemplate = LineTemplate(skin->perfectLine, skin->goodLine);
    controller.hud.progressBar = Ref<SceneObject>(progress.object());
    controller.musicNameText = Ref<ui::Text>(musicName);
    controller.hud.comboShow = Ref<ui::Text>(combo);
    controller.hud.comboNameText = Ref<ui::Text>(comboName);
    controller.hud.comboWord = Tr("COMBO");
    controller.hud.autoplayWord = Tr("AUTOPLAY");
    controller.hud.scoreText = Ref<ui::Text>(score);
    controller.hud.accText = Ref<ui::Text>(accuracy);
    controller.harderText = Ref<ui::Text>(harder);
    controller.levelHarderImage = Ref<ui::Image>(badge);
    for (int i = 0; i < 5; ++i) {
        controller.levelHarderTexture[static_cast<size_t>(i)] = pictures::DifficultyBadge(i);
    }
    controller.pauseManager = Ref<PauseGame>(pause);
    controller.pauseButton = Ref<SceneObject>(pauseButton.object());

    pause.pausePanel = Ref<ui::CanvasGroup>(panelGroup);
    pause.pauseRing = Ref<ui::Image>(ring);
    pause.clip = AppAssets::PauseSound();
    Ref<SceneObject> hudRef(hud);
    pause.resumeTimer = [hudRef](SceneObject*) -> SceneObject& {
        SceneObject& countdown = SceneObject::Create("ResumeTimer", hudRef.get());
        countdown.AddComponent<ui::RectTransform>().StretchToParent();
        // Over the pause panel: its buttons wait under a shade until play goes on.
        AddImage(countdown, "Shade", {0.5f, 0.5f}, {0.5f, 0.5f}, {4000, 4000}, {}, pictures::WhiteSquare(),
                 {0.02f, 0.02f, 0.06f, 0.85f});
        AddImage(countdown, "Ring", {0.5f, 0.5f}, {0.5f, 0.5f}, {360, 360}, {}, pictures::Ring(),
                 {1, 1, 1, 0.8f});
        ui::Text& digits = AddText(countdown, "Digits", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300}, {}, 200,
                                   TextAnchor::MiddleCenter, "3");
        countdown.AddComponent<Countdown>().text = Ref<ui::Text>(digits);
        return countdown;
    };

    // Leaving and finishing: the display slides off its edges and fades; leaving darkens the
    // screen before the menu comes.
    auto& hudGroup = hud.AddComponent<ui::CanvasGroup>();
    auto& exit = hud.AddComponent<HudExit>();
    exit.group = Ref<ui::CanvasGroup>(hudGroup);
    constexpr Vector2 kUp{0, 240};
    constexpr Vector2 kDown{0, -200};
    for (const ui::Graphic* part : std::initializer_list<const ui::Graphic*>{
             &combo, &comboName, &hitOffset, &score, &accuracy, &progress, &trackImage, &hpBar, &hpText}) {
        exit.Slide(*part->object().GetComponent<ui::RectTransform>(), kUp);
    }
    exit.Slide(*pauseButton.object().GetComponent<ui::RectTransform>(), kUp);
    for (const ui::Graphic* part : std::initializer_list<const ui::Graphic*>{&musicName, &badge, &harder}) {
        exit.Slide(*part->object().GetComponent<ui::RectTransform>(), kDown);
    }
    SceneObject& exitCanvas = SceneObject::Create("ExitCover");
    exitCanvas.AddComponent<ui::Canvas>().sortingOrder = 90;
    SceneObject& exitCover = SceneObject::Create("Cover", &exitCanvas);
    exitCover.AddComponent<ui::RectTransform>().StretchToParent();
    auto& exitImage = exitCover.AddComponent<ui::Image>();
    exitImage.sprite = pictures::WhiteSquare();
    exitImage.color = {0, 0, 0, 0};
    exitImage.raycastTarget = false;
    exitCover.SetActive(false);
    exit.cover = Ref<ui::Image>(exitImage);
    Ref<HudExit> exitRef(exit);
    pause.gameUiAnim = [exitRef](std::string_view trigger) {
        if (HudExit* animation = exitRef.get()) {
            animation->Trigger(trigger);
        }
    };

    if (preview != nullptr) {
        preview->level = Ref<LevelController>(controller);
        preview->frameStep = 1.0 / std::max(1, request.frameRate);
        preview->leave = [] { Application::Quit(); };
        // Its keys pause; there is no panel to come back to.
        pauseButton.object().SetActive(false);
        BuildPreviewView(hud, controller, *preview);
    }

    BuildTitleCard(request.level);
    SceneFade::Add();

    health.HPBar = Ref<ui::Image>(hpBar);
    health.HPText = Ref<ui::Text>(hpText);

    // The hit-effect manager: the first one lives for the whole run.
    SceneObject& effects = SceneObject::Create("HitEffectManager");
    auto& hitEffects = effects.AddComponent<HitEffectManager>();
    DressHitEffects(hitEffects);
    hitEffects.hitSounds.assign(AppAssets::HitSounds().begin(), AppAssets::HitSounds().end());
    controller.customHitSound = [](const std::string& path) {
        HitEffectManager* manager = HitEffectManager::instance();
        return manager != nullptr ? manager->CustomHitSound(path) : 0;
    };
}

} // namespace tovi
