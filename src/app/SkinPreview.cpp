#include "app/SkinPreview.hpp"

#include "app/procedural/Pictures.hpp"
#include "effects/HitEffect.hpp"
#include "effects/HitEffectManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SpriteRaster.hpp"
#include "gameplay/JudgementLine.hpp"

#include <array>
#include <vector>

namespace tovi {
namespace {

// Smaller notes than in play, so that all of them fit.
constexpr float kNoteScale = 0.16f;
constexpr float kLineY = -1.2f;
constexpr float kUnitPixels = 100;

ShownNote Note(NoteType type, bool highlight, Vector3 at) {
    ShownNote note;
    note.type = type;
    note.highlight = highlight;
    note.position = at;
    note.scale = {kNoteScale, kNoteScale, 1};
    return note;
}

// The notes above the line's left half: click, drag and flick, plain over simultaneous; a hold
// coming down on the right of them.
std::vector<ShownNote> PreviewNotes() {
    std::vector<ShownNote> notes;
    const std::array<NoteType, 3> kinds = {NoteType::Click, NoteType::Drag, NoteType::Flick};
    for (size_t i = 0; i < kinds.size(); ++i) {
        const float x = -4.2f + 1.8f * static_cast<float>(i);
        notes.push_back(Note(kinds[i], false, {x, 2.1f, 0}));
        notes.push_back(Note(kinds[i], true, {x, 1.2f, 0}));
    }
    ShownNote hold = Note(NoteType::Hold, false, {1.2f, 0.5f, 0});
    hold.scale = {kNoteScale * 0.9f, 1, 1};
    hold.length = 2.2f;
    hold.head = true;
    notes.push_back(hold);
    return notes;
}

} // namespace

Image DrawSkinPreview(const SkinLook& look, int width, int height) {
    Image picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width * height * 4), 0);
    // World units to pixels about the picture's middle, y upwards in the world.
    AffineMatrix toPixels = AffineMatrix::Identity();
    toPixels.m[0][0] = kUnitPixels;
    toPixels.m[0][3] = static_cast<float>(width) / 2;
    toPixels.m[1][1] = -kUnitPixels;
    toPixels.m[1][3] = static_cast<float>(height) / 2;

    std::vector<SpriteBatch::Item> items;
    const std::shared_ptr<const Sprite> line = pictures::LinePixel();
    items.push_back(
        {line.get(),
         AffineMatrix::TRS({0, kLineY, 0}, 0, {static_cast<float>(width), JudgementLine::kLineScaleY, 1}),
         look.perfectLine});
    const std::vector<ShownNote> notes = PreviewNotes();
    const std::array<AffineMatrix, 1> lines = {AffineMatrix::TRS({0, kLineY, 0}, 0, {1, 1, 1})};
    FillNoteItems(look.notes, kNoteScale, notes, lines, items);
    FillCapItems(look.notes, kNoteScale, notes, lines, items);

    // The Perfect effect a tenth, two fifths and seven tenths into its life, made and drawn as
    // play makes and draws it.
    if (look.effects.perfect) {
        const std::array<float, 3> moments = {0.1f, 0.4f, 0.7f};
        for (size_t i = 0; i < moments.size(); ++i) {
            HitEffect& effect = look.effects.perfect(nullptr);
            effect.scale = kNoteScale * HitEffectManager::kBurstScale;
            effect.object().SetPosition({2.6f + 0.95f * static_cast<float>(i), kLineY, 0});
            effect.Play(static_cast<uint32_t>(i + 1));
            effect.Seek(moments[i] * effect.lifetime);
            effect.Draw(items, AffineMatrix::Identity());
            Destroy(effect.object());
        }
    }
    RasterSprites(picture, items, toPixels);
    return picture;
}

} // namespace tovi
