// Draws the notes the play field reports shown: two sprite batches under the play area's root,
// the notes with the hold bodies and, over them, the hold heads and ends, each in the lines'
// order and the lines' drawing order of their notes. Nothing is made for a note unless it is
// drawn, and only when a frame is drawn.
#pragma once

#include "engine/Component.hpp"
#include "engine/SpriteBatch.hpp"
#include "gameplay/PlayField.hpp"

#include <array>
#include <memory>
#include <vector>

namespace tovi {

class LevelController;

// The note pictures by kind, plain and highlighted.
struct NoteLook {
    std::array<std::shared_ptr<const Sprite>, 4> note{};
    std::array<std::shared_ptr<const Sprite>, 4> highlight{};
    std::array<std::shared_ptr<const Sprite>, 2> holdHead{};
    std::array<std::shared_ptr<const Sprite>, 2> holdBody{};
    std::array<std::shared_ptr<const Sprite>, 2> holdEnd{};
    int sortingLayer{0};

    // How far a note picture (or a hold's head or end) reaches from its place at scale 1: half
    // its diagonal, world units. A hold body's reach is its length.
    float Reach() const;
};

class NoteDrawing final : public Behaviour {
public:
    Ref<LevelController> controller;
    NoteLook look;
    Ref<SpriteBatch> notes;
    Ref<SpriteBatch> caps;

    void Awake() override;

    // A scene object for every note drawn now, on its line and looking as drawn.
    std::vector<SceneObject*> MakeObjects() const;

private:
    void FillNotes(std::vector<SpriteBatch::Item>& items) const;
    void FillCaps(std::vector<SpriteBatch::Item>& items) const;
    // The shown notes, or none once the play has broken apart.
    std::span<const ShownNote> Shown() const;
};

} // namespace tovi
