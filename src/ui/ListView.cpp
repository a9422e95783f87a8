/*
 * Shows a window of items through a fixed set of rows, with first_ as the item in the top row.
 * Selection, scrolling and dragging all end in ScrollTo, which clamps first_ and refills the rows.
 * BuildRows has to run first, since the row count sets how far the list can scroll. A press resets
 * the drag totals that later decide whether a click counts.
 */
#include "ui/ListView.hpp"

#include "engine/Input.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace tovi {
namespace {

// Beyond this many canvas units a press has become a drag and no longer clicks.
constexpr float kClickSlop = 12;

float CanvasScale(const SceneObject& object) {
    const auto* canvas = object.GetComponentInParent<ui::Canvas>();
    return canvas != nullptr ? canvas->scaleFactor() : 1.0f;
}

} // namespace

void ListView::BuildRows(int count, const std::function<void(SceneObject& row)>& makeRow) {
    for (int i = 0; i < count; ++i) {
        SceneObject& row = SceneObject::Create("Row" + std::to_string(i), &object());
        auto& rect = row.AddComponent<ui::RectTransform>();
        // Anchored to the parent's top edge and stretched across its width; at a row height of 96,
        // row 2 sits at -192.
        rect.anchorMin = {0, 1};
        rect.anchorMax = {1, 1};
        rect.pivot = {0.5f, 1};
        rect.sizeDelta = {0, rowHeight};
        rect.SetAnchoredPosition({0, -rowHeight * static_cast<float>(i)});
        if (makeRow) {
            makeRow(row);
        }
        rows_.emplace_back(row);
    }
}

SceneObject* ListView::row(int index) const {
    return index >= 0 && index < rowCount() ? rows_[static_cast<size_t>(index)].get() : nullptr;
}

void ListView::SetItems(int count, int selected) {
    itemCount_ = std::max(count, 0);
    selected_ = selected >= 0 && selected < itemCount_ ? selected : -1;
    // With 10 rows, first_ at 0 and item 14 selected, the top becomes 14 - 10 + 1 = 5, which puts
    // the item in the last row.
    int first = first_;
    if (selected_ >= 0) {
        first = std::min(first, selected_);
        first = std::max(first, selected_ - rowCount() + 1);
    }
    ScrollTo(first);
}

void ListView::ScrollBy(int items) {
    ScrollTo(first_ + items);
}

void ListView::ScrollTo(int first) {
    // 25 items in 10 rows stop at 15; a list shorter than its rows stays at 0.
    first_ = std::clamp(first, 0, std::max(itemCount_ - rowCount(), 0));
    Refill();
}

void ListView::Refill() {
    if (!fillRow) {
        return;
    }
    for (int i = 0; i < rowCount(); ++i) {
        SceneObject* r = row(i);
        if (r == nullptr) {
            continue;
        }
        const int item = first_ + i;
        const bool shown = item < itemCount_;
        // Rows past the last item are deactivated and fillRow is not called for them.
        r->SetActive(shown);
        if (shown) {
            fillRow(*r, item, item == selected_);
        }
    }
}

int ListView::ItemAt(Vector2 screenPixel) const {
    const ui::UILayout layout = ui::LayoutOf(object());
    if (!layout.Contains(screenPixel) || rowHeight <= 0) {
        return -1;
    }
    const Vector2 local = layout.ScreenToLocal(screenPixel);
    // Local y grows upwards, so the distance is measured down from the top edge: 200 units at a
    // row height of 96 is row 2.
    const float fromTop = layout.rect.y + layout.rect.height - local.y;
    const int index = static_cast<int>(std::floor(fromTop / rowHeight));
    const int item = first_ + index;
    return index >= 0 && index < rowCount() && item < itemCount_ ? item : -1;
}

void ListView::OnPointerDown(Vector2 screenPixel) {
    pressedAt_ = screenPixel;
    dragRemainder_ = 0;
    dragTotal_ = 0;
}

void ListView::OnPointerDrag(Vector2, Vector2 deltaPixels) {
    const float units = deltaPixels.y / CanvasScale(object());
    // Adds up distance in both directions, so dragging away and back still does not count as a
    // click.
    dragTotal_ += std::abs(units);
    dragRemainder_ += units;
    // Dragging up brings later items into view.
    const int rows = static_cast<int>(dragRemainder_ / rowHeight);
    if (rows != 0) {
        // The cast drops the fraction towards zero for either sign: 250 units at 96 scroll 2 rows
        // and keep 58 for the next move.
        dragRemainder_ -= static_cast<float>(rows) * rowHeight;
        ScrollBy(rows);
    }
}

void ListView::OnPointerClick() {
    if (dragTotal_ > kClickSlop) {
        return;
    }
    const int item = ItemAt(Input::pointerPosition());
    if (item >= 0) {
        onItemClicked.Invoke(item);
    }
}

} // namespace tovi
