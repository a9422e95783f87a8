/*
 * Turns the notes the play field shows into sprite items for two batches, one for whole notes and
 * hold bodies, the other for hold heads and ends. Awake hooks a fill function to each batch; both
 * functions take their notes from Shown and place them by the matrix of the line they belong to.
 * MakeObjects goes another way: it builds scene objects under the judgement lines' own objects,
 * using the same pictures and part scales.
 */
#include "app/NoteDrawing.hpp"

#include "engine/SceneObject.hpp"
#include "engine/SpriteRenderer.hpp"
#include "play/LevelController.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

// The hold's parts on the hold: the body from the head up to its length (its picture is 19 / 0.844
// units tall with its base at the head), the head at the head, the end cap at the length.
// The cap pictures are drawn near the height they are shown at.
constexpr Vector3 kCapScale{0.9f, 0.65f, 0.9f};
// The picture's height cancels out: 19 / 0.844 is about 22.5 units, and a length of 9.5 gives a
// scale of 0.422, which makes it 9.5 units tall.
Vector3 BodyScale(float length) {
    return {0.9f, length / 19 * 0.844f, 0.9f};
}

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

// A missing highlighted picture falls back to the plain one; the result is null when that is
// missing too.
const Sprite* Pick(const std::array<std::shared_ptr<const Sprite>, 2>& pair, bool highlight) {
    const auto& chosen = pair[highlight ? 1 : 0];
    return chosen ? chosen.get() : pair[0].get();
}

} // namespace

float NoteLook::Reach() const {
    float reach = 0;
    // Half the diagonal of the scaled picture: 3 by 4 units gives 2.5. Empty slots are passed
    // over, and with no pictures at all the reach stays 0.
    auto take = [&reach](const std::shared_ptr<const Sprite>& sprite, float sx, float sy) {
        if (sprite) {
            const Vector2 size = sprite->size();
            reach = std::max(reach, 0.5f * std::hypot(size.x * sx, size.y * sy));
        }
    };
    for (size_t kind = 0; kind < 4; ++kind) {
        take(note[kind], 1, 1);
        take(highlight[kind], 1, 1);
    }
    for (size_t h = 0; h < 2; ++h) {
        take(holdHead[h], kCapScale.x, kCapScale.y);
        take(holdEnd[h], kCapScale.x, kCapScale.y);
    }
    return reach;
}

void NoteDrawing::Awake() {
    if (SpriteBatch* batch = notes.get()) {
        // The fill functions capture this, so the component has to live as long as a batch may
        // call them. A batch not yet assigned when Awake runs gets no fill here.
        batch->fill = [this](std::vector<SpriteBatch::Item>& items) { FillNotes(items); };
    }
    if (SpriteBatch* batch = caps.get()) {
        batch->fill = [this](std::vector<SpriteBatch::Item>& items) { FillCaps(items); };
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

void NoteDrawing::FillNotes(std::vector<SpriteBatch::Item>& items) const {
    const std::span<const ShownNote> shown = Shown();
    if (shown.empty()) {
        return;
    }
    const std::span<const LineState> lines = controller->field().lines();
    for (const ShownNote& note : shown) {
        // note.line is used as an index with no check, so it must name one of the field's lines.
        // The note's own matrix is applied first, then the line's.
        const AffineMatrix place = lines[static_cast<size_t>(note.line)].local() * NotePlace(note);
        const Color colour{note.tint.r, note.tint.g, note.tint.b, note.alpha * note.tint.a};
        if (note.type == NoteType::Hold) {
            items.push_back({Pick(look.holdBody, note.highlight),
                             place * AffineMatrix::TRS({}, 0, BodyScale(note.length)), colour});
            continue;
        }
        const auto kind = static_cast<size_t>(note.type);
        const Sprite* sprite =
            note.highlight && look.highlight[kind] ? look.highlight[kind].get() : look.note[kind].get();
        items.push_back({sprite, place, colour});
    }
}

void NoteDrawing::FillCaps(std::vector<SpriteBatch::Item>& items) const {
    const std::span<const ShownNote> shown = Shown();
    if (shown.empty()) {
        return;
    }
    const std::span<const LineState> lines = controller->field().lines();
    for (const ShownNote& note : shown) {
        if (note.type != NoteType::Hold) {
            continue;
        }
        const AffineMatrix place = lines[static_cast<size_t>(note.line)].local() *
                                   AffineMatrix::TRS(note.position, note.rotation, note.scale);
        if (note.head) {
            items.push_back({Pick(look.holdHead, note.highlight),
                             place * AffineMatrix::TRS({}, 0, kCapScale),
                             {note.tint.r, note.tint.g, note.tint.b, note.tint.a}});
        }
        // The offset is in the hold's own space, so it turns and scales with the note: a length of
        // 5 at a y scale of 2 puts the end 10 units from the head.
        items.push_back({Pick(look.holdEnd, note.highlight),
                         place * AffineMatrix::TRS({0, note.length, 0}, 0, kCapScale),
                         {note.tint.r, note.tint.g, note.tint.b, note.alpha * note.tint.a}});
    }
}

std::vector<SceneObject*> NoteDrawing::MakeObjects() const {
    std::vector<SceneObject*> made;
    LevelController* level = controller.get();
    if (level == nullptr) {
        return made;
    }
    for (const ShownNote& note : level->field().shownNotes()) {
        const auto line = static_cast<size_t>(note.line);
        // A negative line becomes a huge number as size_t and fails the same range test as one
        // past the end. Such a note, or one whose line object is gone, is passed over.
        JudgementLine* owner = line < level->judgelines.size() ? level->judgelines[line].get() : nullptr;
        if (owner == nullptr) {
            continue;
        }
        SceneObject& object =
            SceneObject::Create(note.type == NoteType::Hold ? "Hold" : "Note", &owner->object());
        object.SetLocalPosition(note.position);
        object.SetLocalRotation(note.rotation);
        object.SetLocalScale(note.scale);
        auto add = [&](SceneObject& on, const std::array<std::shared_ptr<const Sprite>, 2>& pictures,
                       const std::shared_ptr<const Sprite>& single, int order, Color colour) {
            auto& renderer = on.AddComponent<SpriteRenderer>();
            // A single picture, when given, wins over the pair; this is how notes other than holds
            // pass theirs, with an empty pair.
            renderer.sprite = single ? single : pictures[note.highlight && pictures[1] ? 1 : 0];
            renderer.sortingLayer = look.sortingLayer;
            renderer.sortingOrder = order;
            renderer.color = colour;
        };
        const Color colour{note.tint.r, note.tint.g, note.tint.b, note.alpha * note.tint.a};
        if (note.type != NoteType::Hold) {
            const auto kind = static_cast<size_t>(note.type);
            add(object, {}, note.highlight && look.highlight[kind] ? look.highlight[kind] : look.note[kind],
                0, colour);
            made.push_back(&object);
            continue;
        }
        // The hold's parts are siblings, so the body's stretch does not reach the caps. Order 1
        // puts the caps over the body's 0.
        SceneObject& body = SceneObject::Create("Body", &object);
        body.SetLocalScale(BodyScale(note.length));
        add(body, look.holdBody, nullptr, 0, colour);
        if (note.head) {
            SceneObject& head = SceneObject::Create("Head", &object);
            head.SetLocalScale(kCapScale);
            add(head, look.holdHead, nullptr, 1, {1, 1, 1, 1});
        }
        SceneObject& end = SceneObject::Create("End", &object);
        end.SetLocalPosition({0, note.length, 0});
        end.SetLocalScale(kCapScale);
        add(end, look.holdEnd, nullptr, 1, colour);
        made.push_back(&object);
    }
    return made;
}

} // namespace tovi
