// The scene builders: what each scene holds, how its objects are laid out and wired, and which
// factory makes which note. This is the program's authored content.
#include "app/AppAssets.hpp"
#include "app/NoteDrawing.hpp"
#include "app/SceneParts.hpp"
#include "app/Scenes.hpp"
#include "app/procedural/Pictures.hpp"
#include "effects/AutoBackGround.hpp"
#include "effects/AutoMatchSize.hpp"
#include "effects/BackGroundDim.hpp"
#include "effects/HitEffect.hpp"
#include "effects/HitEffectManager.hpp"
#include "effects/ImageBlurGPU.hpp"
#include "engine/Camera.hpp"
#include "engine/Error.hpp"
#include "engine/Log.hpp"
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
#include "util/ShortMessage.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

using namespace scenes;
using pictures::SpritePtr;

// Starts the background's blur once the controller has put the illustration in.
class BlurWhenShown final : public Behaviour {
public:
    void Update() override {
        auto* image = object().GetComponent<ui::RawImage>();
        auto* blur = object().GetComponent<ImageBlurGPU>();
        if (image == nullptr || blur == nullptr || !image->texture) {
            return;
        }
        blur->StartBlur(false);
        SetEnabled(false);
    }
};

// The hit-effect manager of the run (the first one made lives on) takes this play's judgements,
// sized for its note size.
class HitEffectsOfThePlay final : public Behaviour {
public:
    Ref<LevelController> controller;

    void Start() override {
        HitEffectManager* effects = HitEffectManager::instance();
        LevelController* level = controller.get();
        if (effects == nullptr || level == nullptr) {
            return;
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
        elapsed += Time::unscaledDeltaTime();
        if (ui::Text* label = text.get()) {
            const int left = std::max(1, 3 - static_cast<int>(elapsed));
            const char digit = static_cast<char>('0' + left);
            if (label->text.size() != 1 || label->text[0] != digit) {
                label->text.assign(1, digit);
            }
        }
    }
};

Factory<JudgementLine> LineTemplate() {
    return [](SceneObject* parent) -> JudgementLine& {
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
        line.lineShow = Ref<SpriteRenderer>(renderer);
        line.lineNumShow = Ref<TextMesh>(numberText);
        line.customTextShow = Ref<TextMesh>(customText);
        return line;
    };
}

Factory<HitEffect> EffectTemplate(SpritePtr sprite) {
    return [sprite](SceneObject* parent) -> HitEffect& {
        SceneObject& object = SceneObject::Create("HitEffect", parent);
        auto& renderer = object.AddComponent<SpriteRenderer>();
        renderer.sprite = sprite;
        renderer.sortingLayer = kEffectLayer;
        auto& effect = object.AddComponent<HitEffect>();
        effect.renderer = Ref<SpriteRenderer>(renderer);
        return effect;
    };
}

} // namespace

void BuildGamePlay() {
    SceneObject::Create("Main Camera").AddComponent<Camera>();

    // Background and the dim layer over it, behind the world.
    SceneObject& backdrop = SceneObject::Create("BackgroundCanvas");
    auto& backdropCanvas = backdrop.AddComponent<ui::Canvas>();
    backdropCanvas.behindWorld = true;
    backdropCanvas.sortingOrder = -10;
    // The background is a 16:9 frame on a canvas that keeps the reference height; its fitting
    // scales that frame to cover the screen at any ratio without distorting the picture.
    backdropCanvas.matchWidthOrHeight = 1;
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

    // The chart display: everything of the chart hangs under "Level", two levels below the
    // object the end of the level hides.
    SceneObject& display = SceneObject::Create("ChartDisplay");
    SceneObject& stage = SceneObject::Create("Stage", &display);
    SceneObject& level = SceneObject::Create("Level", &stage);

    // The heads-up display.
    SceneObject& hud = SceneObject::Create("GameUI");
    hud.AddComponent<ui::Canvas>().matchWidthOrHeight = 1;
    ui::Text& musicName =
        AddText(hud, "MusicName", {0, 0}, {0, 0}, {900, 70}, {50, 30}, 40, TextAnchor::LowerLeft);
    // The difficulty badge with the difficulty text on it.
    ui::Image& badge =
        AddImage(hud, "HarderBadge", {1, 0}, {1, 0}, {250, 64}, {-40, 28}, pictures::DifficultyBadge(2));
    ui::Text& harder =
        AddText(hud, "Harder", {1, 0}, {1, 0}, {250, 64}, {-40, 28}, 38, TextAnchor::MiddleCenter);
    ui::Text& combo =
        AddText(hud, "Combo", {0.5f, 1}, {0.5f, 1}, {600, 110}, {0, -20}, 96, TextAnchor::UpperCenter);
    ui::Text& comboName = AddText(hud, "ComboName", {0.5f, 1}, {0.5f, 1}, {600, 50}, {0, -128}, 34,
                                  TextAnchor::UpperCenter, "COMBO");
    ui::Text& hitOffset =
        AddText(hud, "HitOffset", {0.5f, 1}, {0.5f, 1}, {300, 44}, {0, -176}, 30, TextAnchor::UpperCenter);
    ui::Text& score =
        AddText(hud, "Score", {1, 1}, {1, 1}, {600, 80}, {-50, -30}, 64, TextAnchor::UpperRight, "0000000");
    ui::Text& accuracy = AddText(hud, "Accuracy", {1, 1}, {1, 1}, {600, 50}, {-50, -110}, 34,
                                 TextAnchor::UpperRight, "100.00%");
    ui::Image& progress = AddImage(hud, "Progress", {0, 1}, {0, 1}, {1920, 8}, {-1920, 0},
                                   pictures::WhiteSquare(), {1, 1, 1, 0.75f});

    SceneObject& manager = SceneObject::Create("GameManager");
    auto& controller = manager.AddComponent<LevelController>();
    auto& pause = manager.AddComponent<PauseGame>();
    auto& health = manager.AddComponent<HealthBarManager>();
    manager.AddComponent<HitEffectsOfThePlay>().controller = Ref<LevelController>(controller);
    manager.AddComponent<HitOffsetReadout>().text = Ref<ui::Text>(hitOffset);

    // The notes: drawn in two batches over the lines, hold heads and ends over the rest.
    NoteLook look;
    for (const NoteType kind : {NoteType::Click, NoteType::Drag, NoteType::Hold, NoteType::Flick}) {
        if (kind != NoteType::Hold) {
            look.note[static_cast<size_t>(kind)] = pictures::NotePicture(kind, false);
            look.highlight[static_cast<size_t>(kind)] = pictures::NotePicture(kind, true);
        }
    }
    look.holdHead = {pictures::HoldHead(false), pictures::HoldHead(true)};
    look.holdBody = {pictures::HoldBody(false), pictures::HoldBody(true)};
    look.holdEnd = {pictures::HoldEnd(false), pictures::HoldEnd(true)};
    look.sortingLayer = kNoteLayer;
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
    auto& blur = background.AddComponent<ImageBlurGPU>();
    blur.duration = 0.8f;
    blur.downSample = 2;
    blur.sizeWithIterationCurve = Curve{{1, 3}, {2, 5}, {3, 7}, {4, 9}};
    background.AddComponent<BlurWhenShown>();
    hud.AddComponent<AutoMatchSize>();

    // Pause button with its ring, and the pause panel.
    ui::Button& pauseButton = AddButton(hud, "PauseButton", {0, 1}, {90, 90}, {80, -80}, "II",
                                        Callback<void()>::Bind(&pause, &PauseGame::ClickPauseButton));
    if (auto* face = pauseButton.object().GetComponent<ui::Image>()) {
        face->sprite = pictures::Disc();
        face->color = {1, 1, 1, 0.18f};
    }
    ui::Image& ring = AddImage(pauseButton.object(), "PauseRing", {0.5f, 0.5f}, {0.5f, 0.5f}, {130, 130}, {},
                               pictures::Ring(), {1, 1, 1, 0});
    SceneObject& panel = SceneObject::Create("PausePanel", &hud);
    panel.AddComponent<ui::RectTransform>().StretchToParent();
    auto& panelGroup = panel.AddComponent<ui::CanvasGroup>();
    panelGroup.alpha = 0;
    AddImage(panel, "Shade", {0.5f, 0.5f}, {0.5f, 0.5f}, {4000, 4000}, {}, pictures::WhiteSquare(),
             {0, 0, 0, 0.6f});
    AddText(panel, "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 120}, {0, 300}, 84, TextAnchor::MiddleCenter,
            "PAUSED");
    AddButton(panel, "Continue", {0.5f, 0.5f}, {420, 110}, {0, 160}, "Continue",
              Callback<void()>::Bind(&pause, &PauseGame::ClickContinueButton));
    AddButton(panel, "Restart", {0.5f, 0.5f}, {420, 110}, {0, 0},
              Practice::current ? "Restart Section" : "Restart",
              Callback<void()>::Bind(&pause, &PauseGame::ReStart));
    AddButton(panel, "Back", {0.5f, 0.5f}, {420, 110}, {0, -160}, "Back",
              Callback<void()>::Bind(&pause, &PauseGame::ClickBack));
    panel.SetActive(false);

    // The hyper-mode bar.
    ui::Image& hpBar =
        AddImage(hud, "HPBar", {0.5f, 1}, {0, 0.5f}, {600, 14}, {-300, -175}, pictures::WhiteSquare());
    ui::Text& hpText = AddText(hud, "HPText", {0.5f, 1}, {1, 0.5f}, {200, 40}, {-320, -175}, 30,
                               TextAnchor::MiddleRight, "HYPER");

    controller.m_level = Ref<SceneObject>(level);
    controller.background = Ref<ui::RawImage>(backgroundImage);
    controller.backgroundDim = Ref<ui::Image>(dimImage);
    controller.lineTemplate = LineTemplate();
    controller.hud.progressBar = Ref<SceneObject>(progress.object());
    controller.musicNameText = Ref<ui::Text>(musicName);
    controller.hud.comboShow = Ref<ui::Text>(combo);
    controller.hud.comboNameText = Ref<ui::Text>(comboName);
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

    health.HPBar = Ref<ui::Image>(hpBar);
    health.HPText = Ref<ui::Text>(hpText);

    // The hit-effect manager: the first one lives for the whole run.
    SceneObject& effects = SceneObject::Create("HitEffectManager");
    auto& hitEffects = effects.AddComponent<HitEffectManager>();
    hitEffects.perfectEffect = EffectTemplate(pictures::Burst(true));
    hitEffects.goodEffect = EffectTemplate(pictures::Burst(false));
    for (int kind = 0; kind < 4; ++kind) {
        hitEffects.badEffects[static_cast<size_t>(kind)] =
            EffectTemplate(pictures::BadFlash(static_cast<NoteType>(kind)));
    }
    hitEffects.hitSounds.assign(AppAssets::HitSounds().begin(), AppAssets::HitSounds().end());
    controller.customHitSound = [](const std::string& path) {
        HitEffectManager* manager = HitEffectManager::instance();
        return manager != nullptr ? manager->CustomHitSound(path) : 0;
    };
}

} // namespace tovi
