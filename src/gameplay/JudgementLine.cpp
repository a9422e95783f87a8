/*
 * Links a line's scene object with its LineState in both directions: Look reads the template's
 * scale, frame delays and colours for the state, and Show writes the state's results back each
 * time it is called. Picture and text are both optional, and a missing one is skipped.
 */
#include "gameplay/JudgementLine.hpp"

#include "engine/SceneObject.hpp"

namespace tovi {

void JudgementLine::Awake() {
    if (SpriteRenderer* line = lineShow.get()) {
        const Vector3 scale = line->object().localScale();
        // Only the thickness is replaced. Look reads this scale, so it has to run after Awake to
        // pass the thickness on.
        line->object().SetLocalScale({scale.x, kLineScaleY, scale.z});
    }
}

LineLook JudgementLine::Look() const {
    LineLook look;
    if (const SpriteRenderer* line = lineShow.get()) {
        const Vector3 scale = line->object().localScale();
        look.spriteScale = {scale.x, scale.y};
        // A picture without frames leaves frameDelays at its default.
        if (line->frames) {
            look.frameDelays = line->frames->delays;
        }
    }
    look.AP = AP;
    look.FC = FC;
    look.hasCustomText = static_cast<bool>(customTextShow);
    return look;
}

void JudgementLine::Show(const LineState& state) {
    object().SetLocalPosition(state.localPosition);
    object().SetLocalRotation(state.rotation);
    SpriteRenderer* line = lineShow.get();
    if (line != nullptr) {
        line->color = state.color;
        const Vector3 scale = line->object().localScale();
        if (scale.x != state.spriteScale.x || scale.y != state.spriteScale.y) {
            line->object().SetLocalScale({state.spriteScale.x, state.spriteScale.y, 1});
        }
        // A gifFrame of -1 means a still picture, and an index past the last frame leaves the
        // sprite as it is.
        if (line->frames && state.gifFrame >= 0 &&
            static_cast<size_t>(state.gifFrame) < line->frames->frames.size()) {
            line->sprite = line->frames->frames[static_cast<size_t>(state.gifFrame)];
        }
        if (line->enabled() != state.spriteOn) {
            line->SetEnabled(state.spriteOn);
        }
        // Comes after the frame change, since the size and pivot are those of the sprite now
        // shown.
        if (state.anchored && line->sprite) {
            // The picture moves so that its anchor point, not its pivot, sits on the line's place.
            const Sprite& sprite = *line->sprite;
            const float w = sprite.rect.width / sprite.pixelsPerUnit * state.spriteScale.x;
            const float h = sprite.rect.height / sprite.pixelsPerUnit * state.spriteScale.y;
            // A picture 200 pixels wide at 100 per unit and scale 1.5 is 3 units wide; with pivot
            // 0.5 and anchor 0 it moves 1.5 to the right.
            const Vector3 offset{(sprite.pivot.x - state.anchor.x) * w, (sprite.pivot.y - state.anchor.y) * h,
                                 0};
            const Vector3 at = line->object().localPosition();
            if (at.x != offset.x || at.y != offset.y) {
                line->object().SetLocalPosition(offset);
            }
        }
    }
    TextMesh* text = customTextShow.get();
    if (!state.showsText || text == nullptr) {
        return;
    }
    // The text copies the picture's colour and scale, so this follows their update above; without
    // a picture it keeps its own.
    if (line != nullptr) {
        text->color = line->color;
        text->object().SetLocalScale(line->object().localScale());
    }
    if (text->text != state.text()) {
        text->text = state.text();
    }
}

} // namespace tovi
