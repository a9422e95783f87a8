/*
 * Lays out the play history panel once, as a tree of scene objects under the given root, and
 * stores references to its changeable parts in a PlayHistoryCtrl on the panel. No play is read
 * here: the builder makes a fixed pool of plot bars and table rows, as many as the controller's
 * own arrays hold, and leaves their contents to the controller. The column constants are shared by
 * the header and the rows, so headings and cells line up. Offsets count from the parent's corner
 * with y pointing up, so moving down the box takes negative values.
 */
#include "app/HistoryPanel.hpp"

#include "app/MenuWidgets.hpp"
#include "app/procedural/Pictures.hpp"
#include "app/procedural/ResultPictures.hpp"
#include "engine/SceneObject.hpp"
#include "play/ResultRank.hpp"
#include "ui/PlayHistoryCtrl.hpp"
#include "util/LanguageDictionary.hpp"

#include <string>

namespace tovi {
namespace {

using namespace scenes;

constexpr Vector2 kBox{1840, 1040};
constexpr float kLeft = 56;
// The plot hangs from -52 to -202 and its captions from -206 to -236, so the table begins exactly
// where the captions end. Moving one means moving the other.
constexpr float kTableTop = -236;
constexpr float kRowHeight = 36;
constexpr Vector2 kPlot{820, 150};

// The table's columns: where each starts and how wide it is, left of the box.
struct Column {
    // Object name, first text and dictionary key of the heading in one; null for a column that has
    // no heading.
    const char* key;
    float x;
    float width;
    TextAnchor alignment;
};
// x counts from the row's left edge, not the box's. Columns are spaced by hand: this one ends at
// 240 and the score starts at 250, so widening a column means shifting those after it.
constexpr Column kWhen{"HISTORY_WHEN", 0, 240, TextAnchor::MiddleLeft};
constexpr Column kScore{"HISTORY_SCORE", 250, 140, TextAnchor::MiddleRight};
constexpr Column kRank{"HISTORY_RANK", 410, 90, TextAnchor::MiddleCenter};
constexpr Column kAccuracy{"HISTORY_ACCURACY", 510, 140, TextAnchor::MiddleRight};
constexpr Column kPerfect{"PERFECT", 670, 110, TextAnchor::MiddleRight};
constexpr Column kGood{"GOOD", 790, 90, TextAnchor::MiddleRight};
constexpr Column kBad{"BAD", 890, 80, TextAnchor::MiddleRight};
constexpr Column kMiss{"MISS", 980, 80, TextAnchor::MiddleRight};
constexpr Column kCombo{"COMBO", 1070, 110, TextAnchor::MiddleRight};
constexpr Column kHow{"HISTORY_HOW", 1210, 150, TextAnchor::MiddleLeft};
constexpr Column kMode{nullptr, 1370, 360, TextAnchor::MiddleLeft};
// kMode is left out because the header loop passes each key on as a name and a text, and kMode's
// is null.
constexpr Column kColumns[] = {kWhen, kScore, kRank, kAccuracy, kPerfect, kGood, kBad, kMiss, kCombo, kHow};

// A cell takes the full row height, so the Middle alignments centre its text vertically in the
// row.
ui::Text& Cell(SceneObject& row, const char* name, const Column& column, Color colour = kWhite) {
    return Line(row, name, kTopLeft, kTopLeft, {column.width, kRowHeight}, {column.x, 0}, style::kTypeSmall,
                column.alignment, colour);
}

} // namespace

void BuildHistoryPanel(SceneObject& root) {
    SceneObject& panel = SceneObject::Create("History", &root);
    SceneObject& box = PanelBox(panel, kBox);
    // The controller sits on the panel itself, and the rest of the function fills its fields as
    // the parts are made.
    auto& history = panel.AddComponent<PlayHistoryCtrl>();
    Localise(Line(box, "Title", kTopLeft, kTopLeft, {640, 72}, {kLeft, -32}, style::kTypeTitle,
                  TextAnchor::MiddleLeft, kWhite, "History"),
             "HISTORY");
    history.levelTitle = Line(box, "Level", kTopLeft, kTopLeft, {640, 52}, {kLeft, -108}, style::kTypeBody,
                              TextAnchor::MiddleLeft);
    history.summary = Line(box, "Summary", kTopLeft, kTopLeft, {640, 40}, {kLeft, -164}, style::kTypeSmall,
                           TextAnchor::MiddleLeft, kDim);
    // The callback keeps a plain pointer to the controller, so the controller has to live as long
    // as the button; both belong to this panel.
    Localise(Pill(box, "Back", kTopRight, kTopRight, {200, 76}, {-48, -36}, "Back", style::kTypeBody, kButton,
                  Callback<void()>::Bind(&history, &PlayHistoryCtrl::BackToMenu)),
             "BACK");

    // The scores of the plays listed, oldest on the left, against the full score at the top.
    SceneObject& plot = SceneObject::Create("Plot", &box);
    // The plot spans x 740 to 1560 in the box. The Back button, 200 wide and 48 in from the right
    // edge, starts at 1592, which leaves 32 between them.
    Place(plot, kTopLeft, kTopLeft, kPlot, {740, -52});
    AddImage(plot, "Backdrop", kBottomLeft, kBottomLeft, kPlot, {0, 0}, pictures::WhiteSquare(),
             {0, 0, 0, 0.3f});
    AddImage(plot, "FullScore", kTopLeft, kTopLeft, {kPlot.x, 2}, {0, 0}, pictures::WhiteSquare(),
             {1, 1, 1, 0.25f});
    // One bar per slot of the controller's array. The bars stand on the plot's bottom left corner,
    // and their 2 by 2 size here reflects no score.
    for (size_t i = 0; i < history.bars.size(); ++i) {
        const std::string name = "Bar" + std::to_string(i);
        ui::Image& bar = AddImage(plot, name.c_str(), kBottomLeft, kBottomLeft, {2, 2}, {0, 0},
                                  pictures::WhiteSquare(), kAccent);
        bar.raycastTarget = false;
        history.bars[i] = bar;
    }
    history.plotSize = kPlot;
    history.wholeColour = kAccent;
    // The accent colour again at 45% opacity, so practice plays keep the hue but look fainter than
    // whole ones.
    history.practiceColour = {kAccent.r, kAccent.g, kAccent.b, 0.45f};
    history.failedColour = {1, 0.52f, 0.5f, 0.9f};
    history.plotFrom = Line(plot, "From", kBottomLeft, kTopLeft, {400, 30}, {0, -4}, style::kTypeCaption,
                            TextAnchor::MiddleLeft, kDim);
    // Anchored to the plot's bottom right corner by its own top right corner, so it hangs below
    // the plot and ends flush with it.
    history.plotTo = Line(plot, "To", {1, 0}, {1, 1}, {400, 30}, {0, -4}, style::kTypeCaption,
                          TextAnchor::MiddleRight, kDim);
    // The pivot on the label's right side puts it outside the plot, ending 10 before the left
    // edge. The two scale labels are plain numbers and are not localised.
    Line(plot, "Top", kTopLeft, {1, 1}, {140, 30}, {-10, 0}, style::kTypeCaption, TextAnchor::MiddleRight,
         kDim, "1000000");
    Line(plot, "Bottom", kBottomLeft, {1, 0}, {140, 30}, {-10, 0}, style::kTypeCaption,
         TextAnchor::MiddleRight, kDim, "0");
    Localise(Line(plot, "Caption", kBottomCentre, {0.5f, 1}, {400, 30}, {0, -4}, style::kTypeCaption,
                  TextAnchor::MiddleCenter, kDim, "Score"),
             "HISTORY_PLOT");
    history.plot = plot;

    // The plays, newest first, under a row of column names.
    SceneObject& table = SceneObject::Create("Table", &box);
    // One row more than the plays shown, for the header.
    Place(table, kTopLeft, kTopLeft, {kBox.x - 2 * kLeft, kRowHeight * (1 + PlayHistoryCtrl::kShownPlays)},
          {kLeft, kTableTop});
    SceneObject& header = SceneObject::Create("Header", &table);
    Place(header, kTopLeft, kTopLeft, {kBox.x - 2 * kLeft, kRowHeight}, {0, 0});
    for (const Column& column : kColumns) {
        Localise(Line(header, column.key, kTopLeft, kTopLeft, {column.width, kRowHeight}, {column.x, 0},
                      style::kTypeCaption, column.alignment, kDim, column.key),
                 column.key);
    }
    for (size_t i = 0; i < history.rows.size(); ++i) {
        const std::string name = "Row" + std::to_string(i);
        SceneObject& row = SceneObject::Create(name.c_str(), &table);
        // Row 0 lies at -36, just under the header, and row 2 at -108.
        Place(row, kTopLeft, kTopLeft, {kBox.x - 2 * kLeft, kRowHeight},
              {0, -kRowHeight * static_cast<float>(i + 1)});
        // Even rows get a faint stripe, which is kept from being a pointer target.
        if (i % 2 == 0) {
            AddImage(row, "Stripe", kTopLeft, kTopLeft, {kBox.x - 2 * kLeft, kRowHeight}, {0, 0},
                     pictures::WhiteSquare(), {1, 1, 1, 0.04f})
                .raycastTarget = false;
        }
        // Must stay a reference: the assignments below fill the controller's own row, and a copy
        // would lose them.
        PlayHistoryCtrl::Row& cells = history.rows[i];
        cells.row = row;
        cells.when = Cell(row, "When", kWhen, kDim);
        cells.score = Cell(row, "Score", kScore);
        // The badge is 32 square, 2 in from the top and bottom of the row. Its x is 410 + (90 -
        // 36) / 2 + 2 = 439, so its middle, 455, is the middle of the rank column. It has no
        // sprite yet.
        ui::Image& rank = AddImage(row, "Rank", kTopLeft, kTopLeft, {kRowHeight - 4, kRowHeight - 4},
                                   {kRank.x + (kRank.width - kRowHeight) / 2 + 2, -2}, nullptr);
        rank.preserveAspect = true;
        cells.rank = rank;
        cells.accuracy = Cell(row, "Accuracy", kAccuracy);
        cells.perfect = Cell(row, "Perfect", kPerfect);
        cells.good = Cell(row, "Good", kGood);
        cells.bad = Cell(row, "Bad", kBad);
        cells.miss = Cell(row, "Miss", kMiss);
        cells.combo = Cell(row, "Combo", kCombo);
        cells.how = Cell(row, "How", kHow, kDim);
        cells.mode = Cell(row, "Mode", kMode, kDim);
    }
    history.table = table;
    // The sprites are indexed by the rank's enum value, so rankSprites needs a slot for every
    // value in kRanks.
    for (const Rank r : kRanks) {
        history.rankSprites[static_cast<size_t>(r)] = pictures::RankBadge(r);
    }
    // A child of the box and not of the table, so hiding the table does not take this line with
    // it. It lies 80 below the table's top, over the area of the first rows.
    history.status = Line(box, "Status", kTopLeft, kTopLeft, {kBox.x - 2 * kLeft, 60},
                          {kLeft, kTableTop - 80}, style::kTypeBody, TextAnchor::MiddleCenter, kDim);
}

} // namespace tovi
