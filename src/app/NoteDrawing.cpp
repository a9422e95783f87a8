#include "app/NoteDrawing.hpp"

#include "engine/SceneObject.hpp"
#include "engine/SpriteRenderer.hpp"
#include "play/LevelController.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

// A tiled body is laid only this far from a hold's start (line-local units, past any screen's
// corner), and in at most this many pieces; a longer rest is stretched.
constexpr float kMaxTiledReach = 40;
constexpr int kMaxTiles = 512;

// The note's place on its line with its picture slanted: a shear along the line about the note's
// place, applied after its turn and scale, so a skew of k moves the picture's top edge k x half
// its height along the line whatever the note's size.
AffineMatrix NotePlace(const ShownNote& note) {
    AffineMatrix place = AffineMatrix::TRS(note.position, note.rotation, note.scale);
    if (note.skew != 0) {
        for (int column = 0; column < 3; ++column) {
            // Each x term gains skew times the y term of its column. With a skew of 0.5, a point 2
            // above the note's place moves 1 along the line, and its height stays the same.
            place.m[0][column] += note.skew * place.m[1][column];
        }
    }
    return place;
}

const SpritePtr& Pick(const std::array<SpritePtr, 2>& pair, bool highlight) {
    return highlight && pair[1] ? pair[1] : pair[0];
}

// The height a hold's head, end and body tiles are drawn at, on the hold.
float CapHeight(const NoteLook& look, float noteScale) {
    return look.capScale.y * (look.capsFollowNoteSize ? noteScale : 1);
}

// The note's picture, or a hold's body in its pieces.
template <class Out>
void BodyParts(const NoteLook& look, float noteScale, const ShownNote& note, Out&& out) {
    const Color colour{note.tint.r, note.tint.g, note.tint.b, note.alpha * note.tint.a};
    if (note.type != NoteType::Hold) {
        const auto kind = static_cast<size_t>(note.type);
        out(NotePart{note.highlight && look.highlight[kind] ? &look.highlight[kind] : &look.note[kind],
                     {},
                     {1, 1, 1},
                     colour});
        return;
    }
    const size_t h = note.highlight && look.holdBody[1] ? 1 : 0;
    const SpritePtr& body = look.holdBody[h];
    const float pictureHeight = body ? body->size().y : 0;
    if (!(pictureHeight > 0)) {
        return;
    }
    const float across = look.capScale.x;
    const float tileScale = CapHeight(look, noteScale);
    const float tile = pictureHeight * tileScale;
    const std::vector<SpritePtr>& cuts = look.bodyCuts[h];
    if (!look.holdRepeat || cuts.empty() || !(tile > 0)) {
        out(NotePart{&body, {}, {across, note.length / pictureHeight, across}, colour});
        return;
    }
    // Under the tiles, the body stretched: a renderer's rounding between two pieces shows the
    // body's colours, never what lies behind the hold.
    out(NotePart{&body, {}, {across, note.length / pictureHeight, across}, colour});
    // Whole tiles from the end down, beginning with the first within reach of the start.
    float top = note.length;
    if (top > kMaxTiledReach) {
        top -= std::floor((top - kMaxTiledReach) / tile) * tile;
    }
    int tiles = 0;
    for (; top - tile >= 0 && tiles < kMaxTiles; ++tiles) {
        top -= tile;
        out(NotePart{&body, {0, top, 0}, {across, tileScale, across}, colour});
    }
    if (!(top > 0)) {
        return;
    }
    if (top > tile) {
        // More tiles than are drawn: the stretched body shows under the rest.
        return;
    }
    // What the tiles leave at the start: the top rows of one more tile.
    const auto rows = static_cast<size_t>(std::clamp<long>(
        std::lround(top / tile * static_cast<float>(cuts.size())), 1, static_cast<long>(cuts.size())));
    const SpritePtr& cut = cuts[rows - 1];
    out(NotePart{&cut, {}, {across, top / cut->size().y, across}, colour});
}

// A hold's head (while it is short of the line, or held with holdKeepHead) and its end.
template <class Out>
void CapParts(const NoteLook& look, float noteScale, const ShownNote& note, Out&& out) {
    if (note.type != NoteType::Hold) {
        return;
    }
    const Vector3 scale{look.capScale.x, CapHeight(look, noteScale), look.capScale.x};
    if (note.head || (look.holdKeepHead && note.holding)) {
        out(NotePart{&Pick(look.holdHead, note.highlight), {}, scale, note.tint});
    }
    out(NotePart{&Pick(look.holdEnd, note.highlight),
                 {0, note.length, 0},
                 scale,
                 {note.tint.r, note.tint.g, note.tint.b, note.alpha * note.tint.a}});
}

AffineMatrix Placed(const AffineMatrix& place, const NotePart& part) {
    if (part.at == Vector3{} && part.scale == Vector3{1, 1, 1}) {
        return place;
    }
    return place * AffineMatrix::TRS(part.at, 0, part.scale);
}

template <class LineAt>
void FillBodies(const NoteLook& look, float noteScale, std::span<const ShownNote> shown, const LineAt& lineAt,
                std::vector<SpriteBatch::Item>& items) {
    for (const ShownNote& note : shown) {
        const AffineMatrix place = lineAt(note.line) * NotePlace(note);
        BodyParts(look, noteScale, note, [&](const NotePart& part) {
            items.push_back({part.sprite->get(), Placed(place, part), part.colour});
        });
    }
}

template <class LineAt>
void FillCaps(const NoteLook& look, float noteScale, std::span<const ShownNote> shown, const LineAt& lineAt,
              std::vector<SpriteBatch::Item>& items) {
    for (const ShownNote& note : shown) {
        if (note.type != NoteType::Hold) {
            continue;
        }
        const AffineMatrix place =
            lineAt(note.line) * AffineMatrix::TRS(note.position, note.rotation, note.scale);
        CapParts(look, noteScale, note, [&](const NotePart& part) {
            items.push_back({part.sprite->get(), Placed(place, part), part.colour});
        });
    }
}

struct StateLines {
    std::span<const LineState> lines;
    const AffineMatrix& operator()(int32_t line) const { return lines[static_cast<size_t>(line)].local(); }
};

struct MatrixLines {
    LinePlacements lines;
    const AffineMatrix& operator()(int32_t line) const { return lines[static_cast<size_t>(line)]; }
};

} // namespace

float NoteLook::Reach() const {
    float reach = 0;
    auto take = [&reach](const SpritePtr& sprite, float sx, float sy) {
        if (sprite) {
            const Vector2 size = sprite->size();
            // A picture's pivot may lie at its edge: measure from the farthest corner.
            const float x = std::max(sprite->pivot.x, 1 - sprite->pivot.x) * size.x * sx;
            const float y = std::max(sprite->pivot.y, 1 - sprite->pivot.y) * size.y * sy;
            reach = std::max(reach, std::hypot(x, y));
        }
    };
    for (size_t kind = 0; kind < 4; ++kind) {
        take(note[kind], 1, 1);
        take(highlight[kind], 1, 1);
    }
    for (size_t h = 0; h < 2; ++h) {
        take(holdHead[h], capScale.x, capScale.y);
        take(holdEnd[h], capScale.x, capScale.y);
    }
    return reach;
}

void FillNoteItems(const NoteLook& look, float noteScale, std::span<const ShownNote> shown,
                   std::span<const LineState> lines, std::vector<SpriteBatch::Item>& items) {
    FillBodies(look, noteScale, shown, StateLines{lines}, items);
}

void FillCapItems(const NoteLook& look, float noteScale, std::span<const ShownNote> shown,
                  std::span<const LineState> lines, std::vector<SpriteBatch::Item>& items) {
    FillCaps(look, noteScale, shown, StateLines{lines}, items);
}

void FillNoteItems(const NoteLook& look, float noteScale, std::span<const ShownNote> shown,
                   LinePlacements lines, std::vector<SpriteBatch::Item>& items) {
    FillBodies(look, noteScale, shown, MatrixLines{lines}, items);
}

void FillCapItems(const NoteLook& look, float noteScale, std::span<const ShownNote> shown,
                  LinePlacements lines, std::vector<SpriteBatch::Item>& items) {
    FillCaps(look, noteScale, shown, MatrixLines{lines}, items);
}

void NoteDrawing::Awake() {
    if (SpriteBatch* batch = notes.get()) {
        batch->fill = [this](std::vector<SpriteBatch::Item>& items) {
            if (const std::span<const ShownNote> shown = Shown(); !shown.empty()) {
                FillNoteItems(look, controller->field().noteScale(), shown, controller->field().lines(),
                              items);
            }
        };
    }
    if (SpriteBatch* batch = caps.get()) {
        batch->fill = [this](std::vector<SpriteBatch::Item>& items) {
            if (const std::span<const ShownNote> shown = Shown(); !shown.empty()) {
                FillCapItems(look, controller->field().noteScale(), shown, controller->field().lines(),
                             items);
            }
        };
    }
}

// An answer with notes in it also means that controller is set. The fill functions rely on this
// when they use controller unchecked after their test for empty.
std::span<const ShownNote> NoteDrawing::Shown() const {
    LevelController* level = controller.get();
    if (level == nullptr || level->field().state().phase == PlayPhase::Failed) {
        return {};
    }
    return level->field().shownNotes();
}

std::vector<SceneObject*> NoteDrawing::MakeObjects() const {
    std::vector<SceneObject*> made;
    LevelController* level = controller.get();
    if (level == nullptr) {
        return made;
    }
    const float noteScale = level->field().noteScale();
    for (const ShownNote& note : level->field().shownNotes()) {
        const auto line = static_cast<size_t>(note.line);
        JudgementLine* owner = line < level->judgelines.size() ? level->judgelines[line].get() : nullptr;
        if (owner == nullptr) {
            continue;
        }
        const bool hold = note.type == NoteType::Hold;
        SceneObject& object = SceneObject::Create(hold ? "Hold" : "Note", &owner->object());
        object.SetLocalPosition(note.position);
        object.SetLocalRotation(note.rotation);
        object.SetLocalScale(note.scale);
        // A note's picture is on its object; a hold's parts are children of its own.
        const auto add = [&](const char* name, int order) {
            return [&, name, order](const NotePart& part) {
                SceneObject* on = &object;
                if (hold) {
                    on = &SceneObject::Create(name, &object);
                    on->SetLocalPosition(part.at);
                    on->SetLocalScale(part.scale);
                }
                auto& renderer = on->AddComponent<SpriteRenderer>();
                renderer.sprite = *part.sprite;
                renderer.sortingLayer = look.sortingLayer;
                renderer.sortingOrder = order;
                renderer.color = part.colour;
            };
        };
        BodyParts(look, noteScale, note, add("Body", 0));
        CapParts(look, noteScale, note, add("Cap", 1));
        made.push_back(&object);
    }
    return made;
}

} // namespace tovi
