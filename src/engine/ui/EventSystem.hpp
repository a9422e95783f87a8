// Pointer dispatch for the UI (the first part of the frame's update step): finds the topmost UI
// element under the primary pointer and hands presses, drags, releases and clicks to the control
// it belongs to; keeps the focused input field and the open drop-down list.
#pragma once

#include "engine/Object.hpp"
#include "engine/Vector.hpp"

#include <vector>

namespace tovi {
class SceneObject;
}

namespace tovi::ui {

class Canvas;
class Dropdown;
class InputField;
class Selectable;

class EventSystem {
public:
    void Process();

    // The topmost active element under the pixel that takes pointer presses (a graphic with
    // raycastTarget or a control), over every root canvas by sorting order; nullptr when none.
    SceneObject* Raycast(Vector2 screenPixel);
    // The control that would take a press at the pixel, or nullptr.
    Selectable* SelectableAt(Vector2 screenPixel);

    InputField* focused() const;
    // Ends the edit of the field focused before (its onEndEdit runs).
    void Focus(InputField* field);
    Dropdown* expanded() const;
    void Expand(Dropdown* dropdown);

private:
    Ref<Selectable> pressed_;
    Ref<InputField> focused_;
    Ref<Dropdown> expanded_;
    int pressedOption_{-1};
    bool pressOnList_{false};
    Vector2 lastPointer_;
    std::vector<Canvas*> canvases_;
};

} // namespace tovi::ui
