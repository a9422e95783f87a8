// Heads-up elements attached to judgement lines: such an element follows its line (its usual
// place offset by the line's position, turned by the line's angle, with the line's opacity,
// colour and scale), and the line itself is not drawn.
#pragma once

#include "chart/Chart.hpp"
#include "engine/Color.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Vector.hpp"
#include "gameplay/JudgementLine.hpp"
#include "gameplay/LineState.hpp"

#include <span>
#include <vector>

namespace tovi {

namespace ui {
class Graphic;
}

class AttachedHud {
public:
    // The element of each kind, by AttachUI (none for a kind the screen lacks).
    struct Elements {
        Ref<SceneObject> pause;
        Ref<SceneObject> comboNumber;
        Ref<SceneObject> combo;
        Ref<SceneObject> score;
        Ref<SceneObject> bar;
        Ref<SceneObject> name;
        Ref<SceneObject> level;
    };

    // Canvas units per play unit: the canvas is 1080 units tall, the play area 10.
    static constexpr float kCanvasPerPlay = 108.0f;

    // The elements the chart's lines carry; those bound before are put back first (Release).
    void Bind(const Chart& chart, const Elements& elements);
    // Every element is put back as it was before it was bound, and follows no line.
    void Release();
    // After the lines were shown this frame.
    void Follow(std::span<const LineState> lines, std::span<const Ref<JudgementLine>> judgelines);

private:
    struct Attached {
        size_t line{0};
        Ref<SceneObject> element;
        Vector2 place;
        Vector3 scale{1, 1, 1};
        // The line's colour events tint the element; without them only its opacity does.
        bool coloured{false};
        std::vector<std::pair<Ref<ui::Graphic>, Color>> graphics;
    };
    std::vector<Attached> attached_;
};

} // namespace tovi
