// A list of any number of items shown through a fixed set of rows: only the rows on screen exist,
// and scrolling fills them again, so a list of thousands costs what a dozen rows cost. It scrolls
// by whole rows, so nothing is ever drawn outside its rectangle. A drag moves the list, a click
// on a row reports the row's item.
#pragma once

#include "engine/Object.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/UIEvent.hpp"

#include <functional>
#include <vector>

namespace tovi {

class ListView final : public ui::Selectable {
public:
    // Canvas units from the top of one row to the top of the next.
    float rowHeight{96};
    // Shows item (or hides the row, for -1) in a row; selected marks the selected item.
    std::function<void(SceneObject& row, int item, bool selected)> fillRow;
    // A click on a row that shows an item.
    ui::UIEvent<int> onItemClicked;

    // Makes the rows, as children of this object from the top down; makeRow adds a row's content.
    void BuildRows(int count, const std::function<void(SceneObject& row)>& makeRow);
    int rowCount() const { return static_cast<int>(rows_.size()); }
    SceneObject* row(int index) const;

    int itemCount() const { return itemCount_; }
    int selected() const { return selected_; }
    // The item in the top row.
    int firstItem() const { return first_; }
    // Scrolls as little as needed to show the selected item and fills every row.
    void SetItems(int count, int selected);
    // Moves the rows by whole items, within the list; fills them.
    void ScrollBy(int items);
    // Fills every row again (for content that changed).
    void Refill();
    // The item under a screen pixel, or -1.
    int ItemAt(Vector2 screenPixel) const;

    void OnPointerDown(Vector2 screenPixel) override;
    void OnPointerDrag(Vector2 screenPixel, Vector2 deltaPixels) override;
    void OnPointerClick() override;

private:
    void ScrollTo(int first);

    std::vector<Ref<SceneObject>> rows_;
    int itemCount_{0};
    int selected_{-1};
    int first_{0};
    // Drag distance in canvas units not yet turned into whole rows, and in all.
    float dragRemainder_{0};
    float dragTotal_{0};
    Vector2 pressedAt_;
};

} // namespace tovi
