// The scene builders: what each scene holds, how its objects are laid out and wired, and which
// factory makes which note. This is the program's authored content.
#include "app/AppAssets.hpp"
#include "app/BuiltinLevel.hpp"
#include "app/SceneParts.hpp"
#include "app/Scenes.hpp"
#include "app/procedural/Pictures.hpp"
#include "effects/HitEffect.hpp"
#include "effects/HitEffectManager.hpp"
#include "engine/Application.hpp"
#include "engine/Camera.hpp"
#include "engine/Error.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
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
#include "play/HealthBarManager.hpp"
#include "play/LevelInfo.hpp"
#include "play/OverUI.hpp"
#include "play/PauseGame.hpp"
#include "util/ShortMessage.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

LaunchRequest g_request;
bool g_launched{false};
bool g_returned{false};

// The menu panel: starts hidden (the launcher starts the level at once) and, in a window, comes
// back when the level returns to the menu, to play again or quit.
class LauncherPanel final : public BasePanel {
public:
    void Start() override {
        if (!g_returned) {
            HideMe();
        }
    }
};

void Launch() {
    g_launched = true;
    g_returned = false;
    UIManager::Instance().HidePanel("Menu");
    try {
        if (g_request.builtin) {
            LoadBuiltinLevel();
        } else if (g_request.levelFolder) {
            const std::filesystem::path folder =
                std::filesystem::absolute(*g_request.levelFolder).lexically_normal();
            std::string path = folder.string();
            while (path.size() > 1 && path.back() == '/') {
                path.pop_back();
            }
            LevelInfo::LoadLevelInfo(path, folder.filename().string(), -1, LevelInfo::HarderLV::IN, false,
                                     "Unknown,Unknown");
        }
    } catch (const Error& e) {
        Log::Error(e.Describe());
        Utils::AndroidToastStringShow(e.what());
        g_returned = true;
    }
}

void PlayAgain() {
    if (g_returned) {
        Launch();
    }
}

void Quit() {
    Application::Quit();
}

class Launcher final : public Behaviour {
public:
    void Awake() override {
        // The panel registry adopts this scene's "UIRoot" the first time it is used.
        UIManager::Instance();
    }
    void Start() override {
        if (!g_launched) {
            Launch();
            return;
        }
        g_returned = true;
        if (g_request.window) {
            UIManager::Instance().ShowPanel("Menu");
        }
    }
};

} // namespace

void SetLaunchRequest(LaunchRequest request) {
    g_request = std::move(request);
    g_launched = false;
    g_returned = false;
}

bool ReturnedToMenu() {
    return g_returned;
}

void RegisterScenes() {
    SceneManager::AddScene("Menu", [](Scene&) { BuildMenu(); });
    SceneManager::AddScene("GamePlay", [](Scene&) { BuildGamePlay(); });
    SceneManager::AddScene("OverMenu", [](Scene&) { BuildOverMenu(); });
}

void BuildMenu() {
    SceneObject::Create("Main Camera").AddComponent<Camera>();
    SceneObject& root = SceneObject::Create("UIRoot");
    root.AddComponent<ui::Canvas>().matchWidthOrHeight = 1;
    SceneObject& panel = SceneObject::Create("Menu", &root);
    panel.AddComponent<ui::RectTransform>().StretchToParent();
    scenes::AddImage(panel, "Shade", {0.5f, 0.5f}, {0.5f, 0.5f}, {4000, 4000}, {}, pictures::WhiteSquare(),
                     {0.04f, 0.04f, 0.1f, 1});
    scenes::AddText(panel, "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {1200, 160}, {0, 220}, 110,
                    TextAnchor::MiddleCenter, "ToviPlayer");
    scenes::AddButton(panel, "Play", {0.5f, 0.5f}, {420, 110}, {0, 0}, "Play again",
                      Callback<void()>(&PlayAgain));
    scenes::AddButton(panel, "Quit", {0.5f, 0.5f}, {420, 110}, {0, -160}, "Quit", Callback<void()>(&Quit));
    panel.AddComponent<LauncherPanel>();
    SceneObject::Create("Launcher").AddComponent<Launcher>();
}

} // namespace tovi
