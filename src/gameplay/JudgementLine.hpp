// A judgement line's scene object: its picture, its custom text and its number. It shows what
// the line's state (LineState.hpp) worked out for the frame and keeps nothing of its own.
#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "gameplay/LineState.hpp"

namespace tovi {

class JudgementLine final : public Behaviour {
public:
    // The line picture's vertical scale: a 1 x 1 pixel picture at 100 pixels per unit becomes a
    // line 0.0831 units thick.
    static constexpr float kLineScaleY = 8.31f;

    // Colours while every judgement is Perfect, and while the combo holds with a Good in it.
    Color AP{1.0f, 0.93f, 0.55f, 1};
    Color FC{0.62f, 0.85f, 1.0f, 1};
    Ref<SpriteRenderer> lineShow;
    Ref<TextMesh> customTextShow;
    Ref<TextMesh> lineNumShow;

    void Awake() override;

    // What the line's state needs of the template.
    LineLook Look() const;
    // Places the line and colours, scales and labels its picture and text as the state says.
    void Show(const LineState& state);
};

} // namespace tovi
