// Panels and the panel registry: adopting the UI root, registration by name, removal of the
// duplicates a reloaded scene brings, controls found by child name.
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Slider.hpp"
#include "framework/BasePanel.hpp"
#include "framework/UIManager.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Builds a small menu scene, loads it through SceneManager and checks what UIManager and BasePanel
// make of it. Loading takes a frame, after which the panels are registered by object name and sit
// directly under a persistent UI root. A second load brings the same names again, so the tests can
// tell the first panels from the duplicates. MenuPanel counts its ShowMe calls, and OptionsPanel
// is a second type for the lookups that ask for the wrong one.
class MenuPanel : public BasePanel {
public:
    int shown{0};
    void ShowMe() override {
        BasePanel::ShowMe();
        ++shown;
    }
};

class OptionsPanel : public BasePanel {};

// A menu scene as authored: a UI root holding a container with the panels and their controls.
void BuildMenu(Scene&) {
    SceneObject& root = SceneObject::Create("UIRoot");
    SceneObject& container = SceneObject::Create("Panels", &root);
    SceneObject& menu = SceneObject::Create("Menu", &container);
    SceneObject& start = SceneObject::Create("Start", &menu);
    start.AddComponent<ui::Button>();
    start.AddComponent<ui::Image>();
    SceneObject& title = SceneObject::Create("Start", &menu); // same name, holds a text
    title.AddComponent<ui::Text>().text = "Start";
    SceneObject& hidden = SceneObject::Create("Hidden", &menu);
    hidden.AddComponent<ui::Slider>();
    hidden.SetActive(false);
    // Added after the children have their controls and Hidden is switched off, so the panel starts
    // with the hierarchy complete.
    menu.AddComponent<MenuPanel>();
    SceneObject& options = SceneObject::Create("Options", &container);
    options.AddComponent<OptionsPanel>();
}

// The app member is built before the constructor body adds the scene, and the destructor body
// resets the singletons while the app still exists.
class PanelTest : public ::testing::Test {
protected:
    PanelTest() { SceneManager::AddScene("Menu", BuildMenu); }
    ~PanelTest() override { ResetAllSingletons(); }

    // LoadSceneAsync only asks for the load; the frame after it carries it out, so callers can
    // look at the scene on return.
    void LoadMenu() {
        SceneManager::LoadSceneAsync("Menu");
        app.RunFrames(1);
    }

    HeadlessApp app;
};

TEST_F(PanelTest, ThePanelsRegisterUnderTheAdoptedUIRoot) {
    LoadMenu();
    UIManager& ui = UIManager::Instance();
    ASSERT_NE(ui.UIRoot(), nullptr);
    // Adoption renames the root from "UIRoot", which leaves that name free for the root of a scene
    // loaded later.
    EXPECT_EQ(ui.UIRoot()->name(), "UI_Root");
    EXPECT_TRUE(ui.UIRoot()->isPersistent());
    ASSERT_NE(ui.GetPanel("Menu"), nullptr);
    // The panel was authored under the container and has moved up to the root itself.
    EXPECT_EQ(ui.GetPanel("Menu")->object().parent(), ui.UIRoot());
    EXPECT_EQ(ui.panelDic.size(), 2u);
}

TEST_F(PanelTest, ReloadingTheMenuDestroysItsDuplicatesAndTheFirstPanelsStay) {
    LoadMenu();
    UIManager& ui = UIManager::Instance();
    auto* firstMenu = dynamic_cast<MenuPanel*>(ui.GetPanel("Menu"));
    ASSERT_NE(firstMenu, nullptr);

    LoadMenu();
    // The reloaded scene's container went with its duplicate panels.
    SceneObject* newRoot = SceneObject::Find("UIRoot");
    // The adopted root no longer answers to this name, so the lookup finds the reloaded scene's
    // own root.
    ASSERT_NE(newRoot, nullptr);
    EXPECT_EQ(newRoot->childCount(), 0);
    EXPECT_EQ(ui.GetPanel("Menu"), firstMenu);
    // The first container (empty since its panels moved up) and the two first panels.
    EXPECT_EQ(ui.UIRoot()->childCount(), 3);

    ui.HideAllPanels();
    EXPECT_FALSE(firstMenu->object().activeSelf());
    ui.ShowPanel("Menu");
    EXPECT_TRUE(firstMenu->object().activeSelf());
    // One call in all: registering and reloading don't call ShowMe, and ShowPanel reaches the
    // override through the base class.
    EXPECT_EQ(firstMenu->shown, 1);
}

TEST_F(PanelTest, UnknownPanelNamesDoNothing) {
    LoadMenu();
    UIManager& ui = UIManager::Instance();
    ui.ShowPanel("UpdateLog");
    ui.HidePanel("UpdateLog");
    bool called = false;
    ui.ShowPanel<MenuPanel>("UpdateLog", E_UI_Layer::Top, [&](MenuPanel*) { called = true; });
    EXPECT_FALSE(called);
    MenuPanel* seen = nullptr;
    // Starts as true so that the check below also fails if the callback is not called. A panel of
    // another type calls back with null, while an unknown name doesn't call back at all.
    bool optionsSeen = true;
    ui.ShowPanel<MenuPanel>("Menu", E_UI_Layer::Mit, [&](MenuPanel* panel) { seen = panel; });
    ui.ShowPanel<MenuPanel>("Options", E_UI_Layer::Bot,
                            [&](MenuPanel* panel) { optionsSeen = panel != nullptr; });
    EXPECT_EQ(seen, ui.GetPanel("Menu"));
    EXPECT_FALSE(optionsSeen); // not a MenuPanel
}

TEST_F(PanelTest, GetControlTellsSameNamedChildrenApartByKind) {
    LoadMenu();
    auto* menu = UIManager::Instance().GetPanel("Menu");
    ASSERT_NE(menu, nullptr);
    ui::Text* text = menu->GetControl<ui::Text>("Start");
    ui::Image* image = menu->GetControl<ui::Image>("Start");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(text->text, "Start");
    // The two controls sit on different children named "Start"; the button checked next shares its
    // object with the image.
    EXPECT_NE(&text->object(), &image->object());
    EXPECT_EQ(menu->GetControl<ui::Button>("Start"), image->object().GetComponent<ui::Button>());
    EXPECT_EQ(menu->GetControl<ui::Slider>("Hidden"), nullptr); // inactive children are not collected
    EXPECT_EQ(menu->GetControl<ui::Text>("Missing"), nullptr);
}

// No scene was loaded, so there is no root object to adopt and the first Instance call throws.
TEST(UIManager, NeedsAUIRootWhereItIsFirstUsed) {
    HeadlessApp app;
    EXPECT_THROW(UIManager::Instance(), UIRootError);
    ResetAllSingletons();
}

} // namespace
} // namespace tovi
