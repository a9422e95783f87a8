// The menu scene "Menu": where the program starts and where every level ends. The level list on
// the left, the selected level on the right over its own illustration, the import, settings and
// update-log buttons along the top, the player bar, and the folder browser for imports where the
// desktop has no folder picker of its own.
#include "app/AppAssets.hpp"
#include "app/BuiltinLevel.hpp"
#include "app/HistoryPanel.hpp"
#include "app/MenuWidgets.hpp"
#include "app/OptionsPanel.hpp"
#include "app/PracticePanel.hpp"
#include "app/ReplayPlayback.hpp"
#include "app/SceneFade.hpp"
#include "app/SceneParts.hpp"
#include "app/Scenes.hpp"
#include "app/SkinsPanel.hpp"
#include "app/UpdateLogPanel.hpp"
#include "app/VersionLine.hpp"
#include "app/procedural/Pictures.hpp"
#include "app/procedural/ResultPictures.hpp"
#include "engine/Camera.hpp"
#include "engine/Error.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/UIManager.hpp"
#include "play/LevelInfo.hpp"
#include "ui/FolderBrowserPanel.hpp"
#include "ui/FolderPickers.hpp"
#include "ui/GameLauncher.hpp"
#include "ui/MenuCtrl.hpp"
#include "ui/PlayerBarCtrl.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/SettingTable.hpp"
#include "util/ShortMessage.hpp"

#include <filesystem>

namespace tovi {
namespace {

using namespace scenes;

// Replaced only by SetLaunchRequest and kept across rebuilds of the menu scene, so Launch,
// TakeRunInput and the menu's preparePlay read the same request.
LaunchRequest g_request;
// Set when PlayBuiltin or Launch gets a level back. If the load throws, the assignment never
// happens and the earlier value stays.
std::shared_ptr<const LevelInfo> g_launched;
// The run's replay or script has not played yet.
bool g_runInputPending{false};

// The run's touches (a script's, or a replay's with what it was played under), for its first play
// only.
void TakeRunInput(PlayRequest& play) {
    // A second play in the same run stops here and keeps the request as its caller made it.
    if (!g_runInputPending) {
        return;
    }
    // Cleared before the copy, so the input goes to one play only, whichever of Launch and
    // preparePlay asks first.
    g_runInputPending = false;
    play.script = g_request.script;
    // Both callers set their own fields before calling, so nothing they write replaces what
    // ApplyReplay puts into the request.
    if (g_request.replay) {
        ApplyReplay(*g_request.replay, play);
    }
}

// Layout sizes in canvas units, shared by the library, the details and the empty-library panel.
// Changing one moves several of them together.
constexpr float kMargin = 64;
constexpr float kTop = 150;
constexpr float kBottom = 110;
constexpr float kDetailsWidth = 860;
constexpr float kGap = 40;
constexpr float kRowHeight = 102;
constexpr int kRows = 6;
// The line of sort and filter buttons between the search and the list.
constexpr float kToolbarTop = 84;
constexpr float kToolbarHeight = 56;
// 84 + 56 + 16 = 156 below the library's top. Six rows of 102 end at 156 + 612 = 768, so with kTop
// and kBottom the canvas needs a height of at least 1028.
constexpr float kListTop = kToolbarTop + kToolbarHeight + 16;

// Loads the built-in level from a finished request. It serves the command line, the empty
// library's button and the menu's startBuiltinLevel, so each of them gets the same handling of an
// Error.
void PlayBuiltin(PlayRequest play) {
    try {
        g_launched = LoadBuiltinLevel(std::move(play));
    } catch (const Error& e) {
        Log::Error(e.Describe());
        Utils::AndroidToastStringShow(e.what());
        // Launch hides the menu before it comes here, so after a failed load the panel has to be
        // shown again or the player would be left without it.
        UIManager::Instance().ShowPanel("Menu");
    }
}

// The empty menu's button: the built-in level with the stored settings.
void PlayBuiltinStored() {
    // Button callbacks take no arguments, so this wrapper supplies the request that PlayBuiltin
    // needs.
    PlayBuiltin(StoredPlayRequest());
}

// A level named on the command line starts at once, named by its folder as the menu names it.
void Launch() {
    // With neither a folder nor the built-in level asked for, the menu simply stays up.
    if (!g_request.builtin && !g_request.levelFolder) {
        return;
    }
    UIManager::Instance().HidePanel("Menu");
    // The stored settings come first and the command line's values are written over them, so the
    // order of these assignments decides which one wins.
    PlayRequest play = StoredPlayRequest();
    play.practice = g_request.practice;
    play.frameRate = g_request.frameRate;
    // The start time and the paused start count only for a preview. Without one they are ignored
    // even if the request carries them.
    if (g_request.preview) {
        play.preview = true;
        play.startAt = g_request.startAt;
        play.startPaused = g_request.startPaused;
        play.SettleChoices();
    }
    TakeRunInput(play);
    // The built-in level wins when the request names a folder as well.
    if (g_request.builtin) {
        PlayBuiltin(std::move(play));
        return;
    }
    // The path is made absolute and its "." and ".." parts are resolved as text. From /home/me,
    // "levels/./Song/" becomes "/home/me/levels/Song/", still with its last slash.
    std::string path = std::filesystem::absolute(*g_request.levelFolder).lexically_normal().string();
    // filename() is empty for a path that ends in a slash, which would leave GetValues without a
    // name. Stripping turns "/home/me/levels/Song/" into "/home/me/levels/Song", and the size
    // check keeps a bare "/" whole.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const LevelFolderName values = MenuCtrl::GetValues(std::filesystem::path(path).filename().string());
    // A level named by its folder starts on the IN class, the same one the menu starts with.
    g_launched = LevelInfo::LoadLevelInfo(path, values.title, values.level, LevelInfo::HarderLV::IN, false,
                                          values.levelInfo, std::move(play));
}

// One row of the level list: its frame, the highlight of the selected level, the illustration's
// small copy, the title with the descriptive fields under it, and the level number.
void MakeLevelRow(SceneObject& row) {
    // Runs once for each visible row when the list builds them. It lays out the parts from back to
    // front and leaves the title, info and level texts empty.
    SceneObject& frame = SceneObject::Create("Frame", &row);
    // Margins of 4 above and below leave a box of 94 in a row of 102, and so a gap of 8 between
    // neighbours.
    Inset(frame, {0, 0}, {1, 1}, 0, 0, 4, 4);
    Rounded(frame.AddComponent<ui::Image>(), 14).color = kPanel;
    // The row's pictures take no pointer hits, so a click on them is not caught before it reaches
    // the row.
    frame.GetComponent<ui::Image>()->raycastTarget = false;
    SceneObject& highlight = SceneObject::Create("Highlight", &row);
    Inset(highlight, {0, 0}, {1, 1}, 0, 0, 4, 4);
    auto& glow = Rounded(highlight.AddComponent<ui::Image>(), 14);
    glow.color = {kAccent.r, kAccent.g, kAccent.b, 0.32f};
    glow.raycastTarget = false;
    // A bar 6 wide with a corner radius of 3 has fully round ends. Slicing keeps them round while
    // the middle stretches to a height of 70.
    AddImage(highlight, "Edge", {0, 0.5f}, {0, 0.5f}, {6, 70}, {0, 0}, pictures::RoundedBox(3), kAccent)
        .type = ui::ImageType::Sliced;
    // The same rectangle as the thumbnail that follows, so a dark plate marks its place behind the
    // picture.
    AddImage(row, "ThumbBack", {0, 0.5f}, {0, 0.5f}, {160, 90}, {14, 0}, pictures::WhiteSquare(),
             {0, 0, 0, 0.35f});
    SceneObject& thumb = SceneObject::Create("Thumb", &row);
    Place(thumb, {0, 0.5f}, {0, 0.5f}, {160, 90}, {14, 0});
    thumb.AddComponent<ui::RawImage>().raycastTarget = false;
    SceneObject& text = SceneObject::Create("Text", &row);
    // The thumbnail ends at 14 + 160 = 174, so a left margin of 196 leaves 22 between it and the
    // text.
    Inset(text, {0, 0}, {1, 1}, 196, 150, 10, 10);
    // Line places the text at one anchor with a width of 0. Moving anchorMax to the right edge
    // makes that 0 relative to the parent, so the title becomes as wide as the text area.
    Line(text, "Title", {0, 0.5f}, {0, 0.5f}, {0, 50}, {0, 0}, style::kTypeBody, TextAnchor::MiddleLeft)
        .object()
        .GetComponent<ui::RectTransform>()
        ->anchorMax = {1, 0.5f};
    Line(text, "Info", {0, 0.5f}, {0, 0.5f}, {0, 36}, {0, -22}, style::kTypeSmall, TextAnchor::MiddleLeft,
         kDim)
        .object()
        .GetComponent<ui::RectTransform>()
        ->anchorMax = {1, 0.5f};
    Line(row, "Level", {1, 0.5f}, {1, 0.5f}, {130, 50}, {-24, 0}, style::kTypeLabel, TextAnchor::MiddleRight,
         kDim);
    // A favourite's star, between the title and the level.
    Line(row, "Star", {1, 0.5f}, {1, 0.5f}, {40, 50}, {-150, 0}, style::kTypeLabel, TextAnchor::MiddleCenter,
         kFavourite, "\xE2\x98\x85")
        .object()
        .SetActive(false);
}

// The sort and the filters, in one line: each button steps its choice on.
void BuildListToolbar(SceneObject& library, MenuCtrl& menu, MenuView& view) {
    SceneObject& toolbar = SceneObject::Create("ListChoice", &library);
    // Both anchors lie on the parent's top edge, so the negative bottom margin sets the height:
    // -(84 - 140) = 56.
    Inset(toolbar, {0, 1}, {1, 1}, 0, 0, kToolbarTop, -(kToolbarTop + kToolbarHeight));
    view.listTools = toolbar;
    // Relies on Pill naming its text child "Label". The result is dereferenced unchecked, so a
    // change of that name has to be made here too.
    const auto label = [](ui::Button& button) {
        return button.object().FindChild("Label")->GetComponent<ui::Text>();
    };
    const Vector2 left{0, 0.5f};
    float x = 0;
    // Places a button at the running x and moves x on by its width and a gap of 10, so the order
    // of the calls below is the order from left to right.
    const auto pill = [&](const char* name, float width, void (MenuCtrl::*step)()) -> ui::Button& {
        ui::Button& button = Pill(toolbar, name, left, left, {width, kToolbarHeight}, {x, 0}, "",
                                  style::kTypeSmall, kButton, Callback<void()>::Bind(&menu, step));
        x += width + 10;
        return button;
    };
    // The pills are made without words. The view carries their texts to the menu controller, which
    // has to fill them in.
    view.sort = *label(pill("Sort", 250, &MenuCtrl::NextSort));
    view.direction = *label(pill("Direction", 56, &MenuCtrl::ReverseSort));
    ui::Button& favourites = pill("FavouritesOnly", 56, &MenuCtrl::ToggleFavouritesOnly);
    label(favourites)->text = "\xE2\x98\x85";
    // The star on this button is fixed, so the view gets the button's image and not its label.
    view.favouritesOnly = *favourites.object().GetComponent<ui::Image>();
    view.played = *label(pill("Played", 170, &MenuCtrl::NextPlayedFilter));
    view.difficultyClass = *label(pill("Class", 150, &MenuCtrl::NextClassFilter));
    // The five pills and their gaps take 250 + 56 + 56 + 170 + 150 + 50 = 732, so this label
    // begins at 732.
    Line(toolbar, "RangeLabel", left, left, {44, kToolbarHeight}, {x, 0}, style::kTypeSmall,
         TextAnchor::MiddleRight, kDim, Tr("LEVEL_RANGE"));
    ui::InputField& range =
        TextBox(toolbar, "LevelRange", {892 - x - 50, kToolbarHeight}, {x + 50, 0}, style::kTypeSmall, 9);
    // Standard content does not hold the typing to digits, which leaves room for a separator
    // between two levels.
    range.contentType = ui::ContentType::Standard;
    view.levelRange = range;
}

// The program's own folder browser, over everything else.
void BuildFolderBrowser(SceneObject& root) {
    SceneObject& panel = SceneObject::Create(FolderBrowserPanel::kPanelName, &root);
    panel.AddComponent<ui::RectTransform>().StretchToParent();
    // Unlike the menu's own backdrops, this layer keeps its raycastTarget, so it catches clicks
    // meant for the menu beneath it.
    auto& shade = panel.AddComponent<ui::Image>();
    shade.sprite = pictures::WhiteSquare();
    shade.color = {0.01f, 0.01f, 0.04f, 0.82f};
    SceneObject& box = SceneObject::Create("Box", &panel);
    Place(box, kCentre, kCentre, {1280, 900}, {0, 0});
    Rounded(box.AddComponent<ui::Image>(), style::kRadiusLarge).color = {0.09f, 0.09f, 0.16f, 0.98f};
    auto& browser = panel.AddComponent<FolderBrowserPanel>();
    browser.titleText = Line(box, "Title", kTopLeft, kTopLeft, {400, 70}, {48, -36}, style::kTypeHeading,
                             TextAnchor::MiddleLeft);
    // The keys on a line of their own, clear of the buttons.
    Line(box, "Keys", kTopRight, kTopRight, {740, 70}, {-48, -36}, style::kTypeCaption,
         TextAnchor::MiddleRight, kDim, Tr("BROWSER_KEYS"));
    browser.pathText = Line(box, "Path", kTopLeft, kTopLeft, {1184, 44}, {48, -112}, style::kTypeSmall,
                            TextAnchor::MiddleLeft, kDim);
    SceneObject& listBack = SceneObject::Create("ListBack", &box);
    // Eight rows of 68 plus 8 on each side give 560. The list itself is offset by 8 both ways and
    // is 16 smaller, so the back shows as an even border.
    Place(listBack, kTopLeft, kTopLeft, {1184, 8 * 68 + 16}, {48, -170});
    Rounded(listBack.AddComponent<ui::Image>(), 16).color = {0, 0, 0, 0.25f};
    listBack.GetComponent<ui::Image>()->raycastTarget = false;
    SceneObject& listObject = SceneObject::Create("Folders", &box);
    Place(listObject, kTopLeft, kTopLeft, {1168, 8 * 68}, {56, -178});
    auto& list = listObject.AddComponent<ListView>();
    list.rowHeight = 68;
    // This count must agree with the list's height of 8 * 68 above.
    list.BuildRows(8, ListRow);
    browser.list = list;
    Line(box, "ChoiceLabel", kBottomLeft, kBottomLeft, {160, 40}, {48, 128}, style::kTypeSmall,
         TextAnchor::MiddleLeft, kDim, Tr("BROWSER_SELECTED"));
    browser.choiceText = Line(box, "Choice", kBottomLeft, kBottomLeft, {1020, 40}, {172, 128},
                              style::kTypeSmall, TextAnchor::MiddleLeft);
    Pill(box, "Up", kBottomLeft, kBottomLeft, {300, 72}, {48, 36}, Tr("BROWSER_PARENT").c_str(),
         style::kTypeLabel, kButton, Callback<void()>::Bind(&browser, &FolderBrowserPanel::GoUp));
    // The right offset of 292 is Select's margin of 48, its width of 220 and a gap of 24. Widening
    // Select means moving Cancel.
    Pill(box, "Cancel", {1, 0}, {1, 0}, {220, 72}, {-292, 36}, Tr("BROWSER_CANCEL").c_str(),
         style::kTypeLabel, kButton, Callback<void()>::Bind(&browser, &FolderBrowserPanel::Cancel));
    const ui::Button& select =
        Pill(box, "Select", {1, 0}, {1, 0}, {220, 72}, {-48, 36}, Tr("BROWSER_SELECT").c_str(),
             style::kTypeLabel, kAccent, Callback<void()>::Bind(&browser, &FolderBrowserPanel::Select));
    // The browser gets the confirm button's text as well, so it can change the wording later.
    browser.confirmText = select.object().FindChild("Label")->GetComponent<ui::Text>();
}

// The player bar at the top left: open it shows the player's name; closed, only its tab shows.
void BuildPlayerBar(SceneObject& parent) {
    const std::string name = ReadSetting(&SettingsSnapshot::playerName);
    int characters = 0;
    for (const char c : name) {
        // Counts characters in UTF-8, not bytes: continuation bytes have the form 10xxxxxx and are
        // skipped. "Zoë" has four bytes but counts as three.
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    // An estimate of 20 units a character plus 160 for the padding and the tab, so three
    // characters give 220. A name that turns out wider is cut by the ellipsis of Line.
    const float width = 20.0f * static_cast<float>(characters) + 160;
    SceneObject& bar = SceneObject::Create("PlayerBar", &parent);
    ui::RectTransform& rect = Place(bar, kTopLeft, kTopLeft, {width, 68}, {0, -40});
    Rounded(bar.AddComponent<ui::Image>(), 34).color = {1, 1, 1, 0.1f};
    auto& button = bar.AddComponent<ui::Button>();
    ui::Text& text = Line(bar, "Name", {0, 0.5f}, {0, 0.5f}, {width - 100, 60}, {40, 0}, style::kTypeLabel,
                          TextAnchor::MiddleLeft, kWhite, name);
    Line(bar, "Tab", {1, 0.5f}, {1, 0.5f}, {60, 60}, {0, 0}, style::kTypeBody, TextAnchor::MiddleCenter, kDim,
         "\xE2\x80\xBA");
    auto& ctrl = bar.AddComponent<PlayerBarCtrl>();
    ctrl.rect = rect;
    ctrl.text = text;
    button.onClick.AddListener(Callback<void()>::Bind(&ctrl, &PlayerBarCtrl::Click));
}

// Builds the widgets and collects those the controller works with in a local MenuView, which is
// handed over in one piece at the end. Widgets made earlier lie behind later ones, so the
// backdrops come first.
void BuildMenuPanel(SceneObject& root) {
    SceneObject& panel = SceneObject::Create("Menu", &root);
    panel.AddComponent<ui::RectTransform>().StretchToParent();
    MenuView view;

    // The selected level's illustration covers the screen, darkened by its tint: a full-screen
    // translucent layer over it would cost more than the rest of the menu in software drawing.
    SceneObject& backdrop = SceneObject::Create("Backdrop", &panel);
    backdrop.AddComponent<ui::RectTransform>().StretchToParent();
    auto& backdropImage = backdrop.AddComponent<ui::RawImage>();
    backdropImage.color = kBackdropTint;
    backdropImage.raycastTarget = false;
    view.backdrop = backdropImage;
    SceneObject& fallback = SceneObject::Create("BackdropFallback", &panel);
    fallback.AddComponent<ui::RectTransform>().StretchToParent();
    auto& fallbackImage = fallback.AddComponent<ui::Image>();
    fallbackImage.sprite = pictures::MenuBackdrop();
    fallbackImage.color = kBackdropTint;
    fallbackImage.raycastTarget = false;
    // Both backdrops fill the screen with the same tint. The view carries the pair, so the
    // controller can switch between the level's picture and the stock one.
    view.backdropFallback = fallbackImage;

    // Added before any button, because the callbacks below bind this object's address.
    auto& menu = panel.AddComponent<MenuCtrl>();

    // Along the top: the name of the program, the buttons.
    Line(panel, "Wordmark", {0.5f, 1}, {0.5f, 1}, {600, 80}, {0, -34}, style::kTypeTitle,
         TextAnchor::MiddleCenter, kWhite, "ToviPlayer");
    // The three buttons are 220 wide and step by 240 from the right edge (68, 308, 548), which
    // leaves gaps of 20.
    Pill(panel, "Import", kTopRight, kTopRight, {220, 68}, {-548, -40}, Tr("IMPORT").c_str(),
         style::kTypeLabel, kButton, Callback<void()>::Bind(&menu, &MenuCtrl::Import));
    menu.optionBtn =
        Pill(panel, "Settings", kTopRight, kTopRight, {220, 68}, {-308, -40}, "Settings", style::kTypeLabel,
             kButton, Callback<void()>::Bind(&menu, &MenuCtrl::ShowSettingsPenel));
    // Replaces the placeholder word through a Language component. Texts built with Tr instead hold
    // the string looked up while the scene is being built.
    Localise(*menu.optionBtn, "SETTING");
    menu.logBtn = Pill(panel, "UpdateLog", kTopRight, kTopRight, {220, 68}, {-68, -40}, "Update Log",
                       style::kTypeLabel, kButton, Callback<void()>::Bind(&menu, &MenuCtrl::ShowUpdatePanel));
    Localise(*menu.logBtn, "LOG");

    // The library: the search line and the list, between the left edge and the details.
    SceneObject& library = SceneObject::Create("Library", &panel);
    // The right margin is 64 + 860 + 40 = 964, so the library takes whatever width the details
    // leave: on a canvas 1920 wide, 1920 - 64 - 964 = 892.
    Inset(library, {0, 0}, {1, 1}, kMargin, kMargin + kDetailsWidth + kGap, kTop, kBottom);
    SceneObject& search = SceneObject::Create("Search", &library);
    Inset(search, {0, 1}, {1, 1}, 0, 0, 0, -72);
    Rounded(search.AddComponent<ui::Image>(), 36).color = kPanel;
    search.GetComponent<ui::Image>()->raycastTarget = false;
    view.filter = Line(search, "Filter", {0, 0.5f}, {0, 0.5f}, {520, 60}, {32, 0}, style::kTypeLabel,
                       TextAnchor::MiddleLeft, kDim, Tr("SEARCH_HINT"));
    view.count = Line(search, "Count", {1, 0.5f}, {1, 0.5f}, {260, 60}, {-32, 0}, style::kTypeSmall,
                      TextAnchor::MiddleRight, kDim);
    BuildListToolbar(library, menu, view);
    SceneObject& listObject = SceneObject::Create("LevelList", &library);
    // As with the toolbar, the negative bottom margin gives a fixed height, here 768 - 156 = 612
    // for exactly kRows rows.
    Inset(listObject, {0, 1}, {1, 1}, 0, 0, kListTop, -(kListTop + kRowHeight * kRows));
    auto& list = listObject.AddComponent<ListView>();
    list.rowHeight = kRowHeight;
    list.BuildRows(kRows, MakeLevelRow);
    view.list = list;

    // The selected level.
    SceneObject& details = SceneObject::Create("Details", &panel);
    // Both horizontal anchors are at the right edge, so the negative left margin sets the width:
    // -(-924 + 64) = 860, starting 924 from that edge.
    Inset(details, {1, 0}, {1, 1}, -(kMargin + kDetailsWidth), kMargin, kTop, kBottom);
    view.details = details;
    constexpr float kPreviewHeight = 428;
    // Lies under the preview in the same rectangle, so the stock picture fills the place behind
    // it.
    AddImage(details, "PreviewBack", kTopLeft, kTopLeft, {kDetailsWidth, kPreviewHeight}, {0, 0},
             pictures::MenuBackdrop());
    SceneObject& preview = SceneObject::Create("Preview", &details);
    Place(preview, kTopLeft, kTopLeft, {kDetailsWidth, kPreviewHeight}, {0, 0});
    auto& previewImage = preview.AddComponent<ui::RawImage>();
    previewImage.raycastTarget = false;
    view.preview = previewImage;
    // The 130 taken off the width keeps the title clear of the rank badge, which is 120 wide at
    // the right.
    view.title = Line(details, "Title", kTopLeft, kTopLeft, {kDetailsWidth - 130, 66}, {0, -440},
                      style::kTypeTitle, TextAnchor::MiddleLeft);
    view.info = Line(details, "Info", kTopLeft, kTopLeft, {kDetailsWidth - 130, 38}, {0, -506},
                     style::kTypeSmall, TextAnchor::MiddleLeft, kDim);
    // The difficulty badge is a button: a click goes to the next class.
    SceneObject& badge = SceneObject::Create("Difficulty", &details);
    Place(badge, kTopLeft, kTopLeft, {140, 56}, {0, -558});
    auto& badgeImage = Rounded(badge.AddComponent<ui::Image>(), style::kRadiusLarge);
    badge.AddComponent<ui::Button>().onClick.AddListener(
        Callback<void()>::Bind(&menu, &MenuCtrl::ChangeDifficulty));
    // The controller holds the badge's box and its text separately, since both depend on the
    // chosen class.
    menu.harderShow = badgeImage;
    menu.diffcultyShow = AddText(badge, "Name", kCentre, kCentre, {140, 56}, {}, style::kTypeLabel,
                                 TextAnchor::MiddleCenter, "IN");
    view.level = Line(details, "Level", kTopLeft, kTopLeft, {200, 56}, {160, -558}, style::kTypeBody,
                      TextAnchor::MiddleLeft);
    ui::Image& rank = AddImage(details, "Rank", kTopRight, kTopRight, {120, 120}, {0, -446}, nullptr);
    view.rankBadge = rank;
    for (const Rank r : kRanks) {
        // The pictures are made once here and indexed by the rank's number, so rankSprites needs a
        // slot for the value of every entry in kRanks.
        view.rankSprites[static_cast<size_t>(r)] = pictures::RankBadge(r);
    }
    // What the chart is and the best stored for it, beside the start button.
    constexpr float kTextWidth = kDetailsWidth - 300 - 32;
    // The text column is 860 - 300 - 32 = 528 wide and so ends 32 before the Start button.
    view.plays = Line(details, "Plays", kBottomLeft, kBottomLeft, {kTextWidth, 30}, {0, 172},
                      style::kTypeCaption, TextAnchor::MiddleLeft, kDim);
    view.chart = Line(details, "Chart", kBottomLeft, kBottomLeft, {kTextWidth, 38}, {0, 132},
                      style::kTypeSmall, TextAnchor::MiddleLeft, kDim);
    view.best = Line(details, "Best", kBottomLeft, kBottomLeft, {kTextWidth, 54}, {0, 74}, style::kTypeBody,
                     TextAnchor::MiddleLeft);
    // Spans 36 to 172 above the bottom, the same area as the chart and best lines. Those have to
    // be empty or hidden while a problem is shown, or the texts overlap.
    ui::Text& problem = AddText(details, "Problem", kBottomLeft, kBottomLeft, {kTextWidth, 136}, {0, 36},
                                style::kTypeSmall, TextAnchor::UpperLeft);
    view.problem = problem;
    // The folder the level comes from: the drop-down's caption, under the details.
    SceneObject& chooser = SceneObject::Create("ChooseLevel", &details);
    // The drop-down has no size and takes no input. It only holds the choice, and its caption is a
    // separate text under the details.
    Place(chooser, kBottomLeft, kBottomLeft, {0, 0}, {0, 0});
    auto& dropdown = chooser.AddComponent<ui::Dropdown>();
    dropdown.interactable = false;
    dropdown.captionText = Line(details, "Folder", kBottomLeft, kBottomLeft, {kTextWidth, 32}, {0, 6},
                                style::kTypeCaption, TextAnchor::MiddleLeft, kDim);
    menu.chooseLevel = dropdown;
    Localise(Pill(details, "Start", {1, 0}, {1, 0}, {300, 88}, {0, 0}, "Enter", style::kTypeLead, kAccent,
                  Callback<void()>::Bind(&menu, &MenuCtrl::LoadLevel)),
             "ENTER");
    // Start is 88 high and this button begins at 104, which leaves 16. It ends at 176, and the
    // small buttons begin 16 above that.
    Localise(Pill(details, "PracticeButton", {1, 0}, {1, 0}, {300, 72}, {0, 104}, "Practice",
                  style::kTypeLabel, kButton, Callback<void()>::Bind(&menu, &MenuCtrl::ShowPracticePanel)),
             "PRACTICE");
    // Above them, the favourite star, the plays kept and passing the level on.
    ui::Button& favourite =
        Pill(details, "FavouriteButton", {1, 0}, {1, 0}, {68, 64}, {-232, 192}, "", style::kTypeLabel,
             kButton, Callback<void()>::Bind(&menu, &MenuCtrl::ToggleFavourite));
    view.favourite = *favourite.object().FindChild("Label")->GetComponent<ui::Text>();
    // The row of small buttons is as wide as Start: 68 + 8 + 108 + 8 + 108 = 300. A change to one
    // width has to be balanced in the others' offsets.
    Localise(Pill(details, "HistoryButton", {1, 0}, {1, 0}, {108, 64}, {-116, 192}, "History",
                  style::kTypeSmall, kButton, Callback<void()>::Bind(&menu, &MenuCtrl::ShowHistoryPanel)),
             "HISTORY_BUTTON");
    Localise(Pill(details, "ExportButton", {1, 0}, {1, 0}, {108, 64}, {0, 192}, "Export", style::kTypeSmall,
                  kButton, Callback<void()>::Bind(&menu, &MenuCtrl::Export)),
             "EXPORT");

    // An empty library says how to fill it.
    SceneObject& empty = SceneObject::Create("Empty", &panel);
    // Covers the area of the library and the details together, so it is meant to be shown in their
    // place.
    Inset(empty, {0, 0}, {1, 1}, kMargin, kMargin, kTop, kBottom);
    Rounded(empty.AddComponent<ui::Image>(), style::kRadiusLarge).color = kPanel;
    empty.GetComponent<ui::Image>()->raycastTarget = false;
    Line(empty, "Heading", {0.5f, 1}, {0.5f, 1}, {1400, 90}, {0, -120}, style::kTypeBanner,
         TextAnchor::MiddleCenter, kWhite, Tr("NO_LEVELS"));
    ui::Text& emptyText = AddText(empty, "Text", {0.5f, 1}, {0.5f, 1}, {1400, 300}, {0, -230},
                                  style::kTypeLabel, TextAnchor::UpperCenter);
    emptyText.color = kDim;
    view.emptyText = emptyText;
    view.empty = empty;
    // The two buttons have their centres 190 to each side of the middle. At 340 wide, that leaves
    // 40 between them.
    Pill(empty, "Import", {0.5f, 0}, {0.5f, 0}, {340, 88}, {-190, 90}, Tr("IMPORT_FOLDER").c_str(),
         style::kTypeBody, kButton, Callback<void()>::Bind(&menu, &MenuCtrl::Import));
    Pill(empty, "Builtin", {0.5f, 0}, {0.5f, 0}, {340, 88}, {190, 90}, Tr("BUILTIN").c_str(),
         style::kTypeBody, kAccent, Callback<void()>(&PlayBuiltinStored));

    // The keys, along the bottom.
    Line(panel, "Keys", kBottomCentre, kBottomCentre, {1800, 40}, {0, 36}, style::kTypeSmall,
         TextAnchor::MiddleCenter, kDim, Tr("MENU_KEYS"));
    Line(panel, "Version", {1, 0}, {1, 0}, {420, 30}, {-24, 8}, style::kTypeMicro, TextAnchor::MiddleRight,
         kDim, VersionLine());
    BuildPlayerBar(panel);

    // Has to follow the last assignment to a field of the view, because a field set later would
    // not reach the controller.
    menu.view = view;
    // Agrees with the "IN" that the badge's text starts with.
    menu.lv = LevelInfo::HarderLV::IN;
    menu.enterClip = AppAssets::EnterSound();
    menu.optionClip = AppAssets::OptionSound();
    menu.logClip = AppAssets::LogSound();
    menu.startBuiltinLevel = &PlayBuiltin;
    // Captures nothing and reads the request when a play is prepared, not when the menu is built.
    // If Launch has already taken the run's input, only the frame rate is set.
    menu.preparePlay = [](PlayRequest& play) {
        play.frameRate = g_request.frameRate;
        TakeRunInput(play);
    };
    // The picker is made when one is asked for, so building the menu does not create it.
    menu.makeFolderPicker = [] { return MakeFolderPicker(); };
}

} // namespace

// Starts a run from a clean state, replacing what an earlier run in the same process left in these
// statics. Call it before the menu scene is built, since Launch and the new MenuCtrl work from
// what it sets.
void SetLaunchRequest(LaunchRequest request) {
    g_request = std::move(request);
    g_launched.reset();
    // Read from g_request because the parameter has just been moved from.
    g_runInputPending = g_request.script != nullptr || g_request.replay.has_value();
    // Lets the launcher treat the next menu as the first again and so call Launch.
    GameLauncher::isLuanched = false;
    GameLauncher::onFirstLaunch = &Launch;
    PlayerBarCtrl::isOn = false;
    // The controller belonged to a scene of the earlier run, so the pointer to it must not outlive
    // that scene.
    MenuCtrl::instance = nullptr;
    MenuCtrl::choice = {};
}

int MenuReturns() {
    return GameLauncher::returns;
}

// Null until Launch or PlayBuiltin has loaded a level. The caller shares ownership, so the level
// stays valid after a later launch replaces it here.
std::shared_ptr<const LevelInfo> LaunchedLevel() {
    return g_launched;
}

// Stores only the builders, so the objects of a scene are made when it is loaded. This has to run
// before any scene is loaded by one of these names.
void RegisterScenes() {
    SceneManager::AddScene("Menu", [](Scene&) { BuildMenu(); });
    SceneManager::AddScene("GamePlay", [](Scene& scene) { BuildGamePlay(scene); });
    SceneManager::AddScene("OverMenu", [](Scene& scene) { BuildOverMenu(scene); });
}

void BuildMenu() {
    SceneObject::Create("Main Camera").AddComponent<Camera>();
    SceneObject& root = SceneObject::Create("UIRoot");
    // The canvas scale follows the height alone. Vertical sizes therefore keep their proportion to
    // the screen while the width varies, which is why the panels are anchored to the left and
    // right edges.
    root.AddComponent<ui::Canvas>().matchWidthOrHeight = 1;
    // The menu comes first so that the other panels, built after it under the same root, lie over
    // it, with the folder browser on top.
    BuildMenuPanel(root);
    BuildOptionsPanel(root);
    BuildSkinsPanel(root);
    BuildPracticePanel(root);
    BuildHistoryPanel(root);
    BuildUpdateLogPanel(root);
    BuildFolderBrowser(root);
    SceneFade::Add();
    // Last, so that on the first launch a level named on the command line starts after the
    // menu panel's own first frame.
    SceneObject::Create("GameLauncher").AddComponent<GameLauncher>();
}

} // namespace tovi
