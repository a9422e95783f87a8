/*
 * Ties on-screen elements to judgement lines in three stages. Bind records the resting place,
 * scale and colours of every element a line carries, Follow sets the element from those records
 * and the line's current state, and Release writes the records back and forgets them. Because
 * Follow starts from the resting values each time, nothing adds up from frame to frame.
 */
#include "play/AttachedHud.hpp"

#include "engine/SpriteRenderer.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

namespace tovi {
namespace {

// Gives an empty Ref for None as well as for an element that was not supplied; Bind skips both
// alike.
Ref<SceneObject> ElementOf(const AttachedHud::Elements& elements, AttachUI ui) {
    switch (ui) {
    case AttachUI::Pause:
        return elements.pause;
    case AttachUI::ComboNumber:
        return elements.comboNumber;
    case AttachUI::Combo:
        return elements.combo;
    case AttachUI::Score:
        return elements.score;
    case AttachUI::Bar:
        return elements.bar;
    case AttachUI::Name:
        return elements.name;
    case AttachUI::Level:
        return elements.level;
    case AttachUI::None:
        break;
    }
    return {};
}

// Walks the object and then all its descendants, so a tint reaches nested graphics too. Colours
// are recorded at this moment: a graphic added below the element later is neither tinted nor
// restored.
void Collect(SceneObject& object, std::vector<std::pair<Ref<ui::Graphic>, Color>>& graphics) {
    if (auto* graphic = object.GetComponent<ui::Graphic>()) {
        graphics.emplace_back(Ref<ui::Graphic>(*graphic), graphic->color);
    }
    for (SceneObject* child : object.children()) {
        Collect(*child, graphics);
    }
}

} // namespace

void AttachedHud::Release() {
    for (const Attached& entry : attached_) {
        SceneObject* object = entry.element.get();
        if (object == nullptr) {
            continue;
        }
        if (auto* rect = object->GetComponent<ui::RectTransform>()) {
            rect->SetAnchoredPosition(entry.place);
        }
        // Bind records no angle, so zero is taken as the resting one.
        object->SetLocalRotation(0);
        object->SetLocalScale(entry.scale);
        for (const auto& [graphic, base] : entry.graphics) {
            if (ui::Graphic* shown = graphic.get()) {
                shown->color = base;
            }
        }
    }
    attached_.clear();
}

void AttachedHud::Bind(const Chart& chart, const Elements& elements) {
    // Must come first: elements still moved by an earlier binding would otherwise have their moved
    // state recorded as the resting one.
    Release();
    for (size_t l = 0; l < chart.judgeLineList.size(); ++l) {
        const std::optional<AttachUI> ui = chart.judgeLineList[l].attachUI;
        if (!ui) {
            continue;
        }
        Ref<SceneObject> element = ElementOf(elements, *ui);
        SceneObject* object = element.get();
        if (object == nullptr) {
            continue;
        }
        Attached entry;
        entry.line = l;
        entry.element = element;
        if (const auto* rect = object->GetComponent<ui::RectTransform>()) {
            entry.place = rect->anchoredPosition();
        }
        entry.scale = object->localScale();
        const JudgeLineSet& set = chart.judgeLineList[l];
        entry.coloured = set.useCustom && set.customSet && !set.customSet->colorEvents.empty();
        Collect(*object, entry.graphics);
        // Two lines may carry one element. Both entries then hold the same resting state, and in
        // Follow the later line's values stand.
        attached_.push_back(std::move(entry));
    }
}

void AttachedHud::Follow(std::span<const LineState> lines, std::span<const Ref<JudgementLine>> judgelines) {
    static const Vector2 kLineScale{5393.2583f, JudgementLine::kLineScaleY};
    for (Attached& entry : attached_) {
        SceneObject* object = entry.element.get();
        if (object == nullptr || entry.line >= lines.size()) {
            continue;
        }
        const LineState& line = lines[entry.line];
        if (entry.line < judgelines.size()) {
            if (JudgementLine* owner = judgelines[entry.line].get()) {
                if (SpriteRenderer* picture = owner->lineShow.get();
                    picture != nullptr && picture->enabled()) {
                    // Tested on every call, so a picture enabled again since the last one is
                    // hidden again.
                    picture->SetEnabled(false);
                }
            }
        }
        if (auto* rect = object->GetComponent<ui::RectTransform>()) {
            // A line at x = 2.5 moves its element 2.5 * 108 = 270 canvas units to the side of its
            // resting place.
            rect->SetAnchoredPosition({entry.place.x + line.localPosition.x * kCanvasPerPlay,
                                       entry.place.y + line.localPosition.y * kCanvasPerPlay});
        }
        object->SetLocalRotation(line.rotation);
        // A line scaled from its usual size scales its element alike.
        const float sx = line.spriteScale.x / kLineScale.x;
        const float sy = line.spriteScale.y / kLineScale.y;
        object->SetLocalScale({entry.scale.x * sx, entry.scale.y * sy, entry.scale.z});
        // White leaves the hue alone, so a line without colour events passes on only its opacity:
        // a base alpha of 0.8 under a line alpha of 0.5 shows as 0.4.
        const Color tint = entry.coloured ? line.color : Color{1, 1, 1, line.color.a};
        for (auto& [graphic, base] : entry.graphics) {
            if (ui::Graphic* shown = graphic.get()) {
                shown->color = {base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a};
            }
        }
    }
}

} // namespace tovi
