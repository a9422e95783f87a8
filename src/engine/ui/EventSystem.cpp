/*
 * Turns the primary pointer's state into presses, drags, releases and clicks on UI controls, once
 * per Process call. A press goes first to the open drop-down list, otherwise to the control found
 * by a raycast over the canvases; pressed_ keeps that control, so drags and the release reach it
 * wherever the pointer moves. Focus and Expand keep at most one field and one list current, with
 * the flag inside each in step with the reference here. Typing reaches the focused field after the
 * pointer work.
 */
#include "engine/ui/EventSystem.hpp"

#include "engine/Engine.hpp"
#include "engine/Input.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"

#include <algorithm>

namespace tovi::ui {
namespace {

// An enabled control counts even while it is not interactable, so it still shields what lies
// beneath it.
bool TakesPresses(const SceneObject& object) {
    for (const auto& component : object.components()) {
        if (const auto* graphic = dynamic_cast<const Graphic*>(component.get())) {
            if (graphic->raycastTarget && graphic->enabled()) {
                return true;
            }
        } else if (const auto* control = dynamic_cast<const Selectable*>(component.get())) {
            if (control->enabled()) {
                return true;
            }
        }
    }
    return false;
}

// Depth first in drawing order, so the last hit is the one drawn on top.
void HitTest(const SceneObject& object, const UILayout& parentLayout, Vector2 pixel, SceneObject*& hit) {
    if (!object.activeSelf() || object.IsDestroying()) {
        return;
    }
    if (const auto* group = object.GetComponent<CanvasGroup>(); group != nullptr && !group->blocksRaycasts) {
        return;
    }
    const UILayout layout = LayoutOf(object, parentLayout);
    if (TakesPresses(object) && layout.Contains(pixel)) {
        hit = const_cast<SceneObject*>(&object);
    }
    // Children are tested even when the pixel is outside this object, so a child that sticks out
    // of its parent can still be hit.
    for (const SceneObject* child : object.children()) {
        HitTest(*child, layout, pixel, hit);
    }
}

void FindCanvases(std::span<SceneObject* const> objects, std::vector<Canvas*>& out) {
    for (SceneObject* object : objects) {
        if (!object->activeInHierarchy()) {
            continue;
        }
        if (auto* canvas = object->GetComponent<Canvas>(); canvas != nullptr && canvas->enabled()) {
            out.push_back(canvas);
            // HitTest walks this canvas's whole subtree, so canvases nested in it are not listed
            // again.
            continue;
        }
        FindCanvases(object->children(), out);
    }
}

} // namespace

SceneObject* EventSystem::Raycast(Vector2 pixel) {
    canvases_.clear();
    Engine& engine = Engine::Get();
    for (const auto& scene : engine.loadedScenes()) {
        FindCanvases(scene->rootObjects(), canvases_);
    }
    // Collected last, so on equal order the persistent scene's canvases win. With orders 0 and 5
    // in a loaded scene and 0 here, the test runs 5, then the persistent 0, then the other 0.
    FindCanvases(engine.persistentScene().rootObjects(), canvases_);
    // Later canvases of equal order are drawn above earlier ones.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
        SceneObject* hit = nullptr;
        HitTest((*it)->object(), ScreenLayout(), pixel, hit);
        if (hit != nullptr) {
            return hit;
        }
    }
    return nullptr;
}

// The topmost hit decides: a graphic that belongs to no control gives nullptr, even if a control
// lies beneath it on screen.
Selectable* EventSystem::SelectableAt(Vector2 pixel) {
    SceneObject* hit = Raycast(pixel);
    return hit != nullptr ? hit->GetComponentInParent<Selectable>() : nullptr;
}

InputField* EventSystem::focused() const {
    return focused_.get();
}

Dropdown* EventSystem::expanded() const {
    return expanded_.get();
}

void EventSystem::Focus(InputField* field) {
    InputField* before = focused_.get();
    if (before == field) {
        return;
    }
    // The reference changes before the callbacks run, so an onEndEdit handler that asks for the
    // focused field already gets the new one.
    focused_ = field;
    if (field != nullptr) {
        field->focused_ = true;
        field->OnFocusGained();
    }
    if (before != nullptr) {
        before->focused_ = false;
        before->onEndEdit.Invoke(before->text());
    }
}

void EventSystem::Expand(Dropdown* dropdown) {
    if (Dropdown* before = expanded_.get(); before != nullptr && before != dropdown) {
        before->expanded_ = false;
    }
    expanded_ = dropdown;
    if (dropdown != nullptr) {
        dropdown->expanded_ = true;
    }
}

void EventSystem::Process() {
    const bool down = Input::GetPointerDown();
    const bool held = Input::GetPointer();
    const bool up = Input::GetPointerUp();
    const Vector2 pointer = Input::pointerPosition();

    if (down) {
        pressOnList_ = false;
        pressed_ = nullptr;
        if (Dropdown* list = expanded_.get()) {
            // An open list sits above everything: a press on it picks a row, anywhere else closes it.
            pressedOption_ = list->OptionAt(pointer);
            pressOnList_ = true;
            // This press is given to no control, so pressing the drop-down itself closes its list
            // without the release opening it again.
            if (pressedOption_ < 0) {
                Expand(nullptr);
            }
        } else {
            Selectable* target = SelectableAt(pointer);
            if (target != nullptr && !target->IsInteractable()) {
                target = nullptr;
            }
            // The old edit ends before the new control sees the press, and also when the press
            // lands on nothing or on a control that is not interactable.
            if (focused_ && !focused_.Is(dynamic_cast<InputField*>(target))) {
                Focus(nullptr);
            }
            pressed_ = target;
            if (target != nullptr) {
                target->OnPointerDown(pointer);
            }
        }
    } else if (held) {
        if (Selectable* target = pressed_.get()) {
            const Vector2 delta = pointer - lastPointer_;
            if (delta.x != 0 || delta.y != 0) {
                target->OnPointerDrag(pointer, delta);
            }
        }
    }

    if (up) {
        if (pressOnList_) {
            if (Dropdown* list = expanded_.get(); list != nullptr && pressedOption_ >= 0) {
                if (list->OptionAt(pointer) == pressedOption_) {
                    // Closed before SetValue, so onValueChanged handlers find the list shut. A
                    // press on row 2 released on row 3 selects nothing and leaves the list open.
                    Expand(nullptr);
                    list->SetValue(pressedOption_);
                }
            }
            pressOnList_ = false;
            pressedOption_ = -1;
        } else if (Selectable* target = pressed_.get()) {
            target->OnPointerUp(pointer);
            // Tested again at the release, since the control may have been switched off or the
            // pointer may have left it since the press.
            if (target->IsInteractable() && SelectableAt(pointer) == target) {
                target->OnPointerClick();
            }
        }
        pressed_ = nullptr;
    }

    if (InputField* field = focused_.get()) {
        if (field->isActiveAndEnabled()) {
            field->ProcessTyping();
        } else {
            Focus(nullptr);
        }
    }
    // Stored on every call, so the first drag after a press is measured from where the press was.
    lastPointer_ = pointer;
}

} // namespace tovi::ui
