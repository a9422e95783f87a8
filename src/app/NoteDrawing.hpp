// Draws the notes the play field reports shown: two sprite batches under the play area's root,
// the notes with the hold bodies and, over them, the hold heads and ends, each in the lines'
// order and the lines' drawing order of their notes. Nothing is made for a note unless it is
// drawn, and only when a frame is drawn. The skins' previews draw with the same code.
#pragma once

#include "engine/Component.hpp"
#include "engine/SpriteBatch.hpp"
#include "gameplay/PlayField.hpp"

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace tovi {

class LevelController;

using SpritePtr = std::shared_ptr<const Sprite>;

// The note pictures by kind, plain and highlighted, and how a hold is put together from its
// head, body and end. A hold's parts lie on the hold: the body from its start (the head) up to
// its length, the head at the start and the end at the length, each placed by its picture's
// pivot.
struct NoteLook {
    std::array<SpritePtr, 4> note{};
    std::array<SpritePtr, 4> highlight{};
    std::array<SpritePtr, 2> holdHead{};
    std::array<SpritePtr, 2> holdBody{};
    std::array<SpritePtr, 2> holdEnd{};
    // The scale of the head and end on the hold (and of the body across it). With capsFollowNoteSize
    // their height is also times the note scale, so a picture keeps its shape at any note size.
    Vector2 capScale{0.9f, 0.65f};
    bool capsFollowNoteSize{false};
    // The body tiled at its picture's shape instead of stretched, from the end down: the pattern
    // stays fixed to the note while the hold is used up. bodyCuts[h][k] is the body's top k + 1
    // rows, for the piece the tiles leave at the start.
    bool holdRepeat{false};
    std::array<std::vector<SpritePtr>, 2> bodyCuts{};
    // The head stays at the line while the hold is held.
    bool holdKeepHead{false};
    int sortingLayer{0};

    // How far a note picture (or a hold's head or end) reaches from its place at scale 1: half
    // its diagonal, world units. A hold body's reach is its length.
    float Reach() const;
};

// One picture of a shown note, placed relative to the note's own place on its line.
struct NotePart {
    const SpritePtr* sprite{nullptr};
    Vector3 at{};
    Vector3 scale{1, 1, 1};
    Color colour{1, 1, 1, 1};
};

// A line's placement in the batch's space, by line index.
using LinePlacements = std::span<const AffineMatrix>;

// The notes and hold bodies of `shown` (and, for the caps, the hold heads and ends) as items of
// a batch, with each note on its line as `lines` places it.
void FillNoteItems(const NoteLook& look, float noteScale, std::span<const ShownNote> shown,
                   std::span<const LineState> lines, std::vector<SpriteBatch::Item>& items);
void FillCapItems(const NoteLook& look, float noteScale, std::span<const ShownNote> shown,
                  std::span<const LineState> lines, std::vector<SpriteBatch::Item>& items);
void FillNoteItems(const NoteLook& look, float noteScale, std::span<const ShownNote> shown,
                   LinePlacements lines, std::vector<SpriteBatch::Item>& items);
void FillCapItems(const NoteLook& look, float noteScale, std::span<const ShownNote> shown,
                  LinePlacements lines, std::vector<SpriteBatch::Item>& items);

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
    // The shown notes, or none once the play has broken apart.
    std::span<const ShownNote> Shown() const;
};

} // namespace tovi
