/*
 * Builds the look that play draws with, either from the program's own pictures (OwnSkinLook) or
 * from a loaded resource pack (MakeSkinLook). For a pack, the note pictures are first packed onto
 * shared pages, then cut into sprites whose pixels per unit come from the plain pictures' widths;
 * the hit effects are made last because they reuse the note sprites. The ending music is carried
 * as bytes and only becomes a clip request when Ending is first called.
 */
#include "app/SkinLook.hpp"

#include "app/SceneParts.hpp"
#include "app/procedural/Pictures.hpp"
#include "engine/ImageAtlas.hpp"
#include "ui/ResourcePack.hpp"
#include "ui/SkinLibrary.hpp"

#include <algorithm>

namespace tovi {
namespace {

// A note picture is 10 units wide at a note scale of 1, as the program's own are.
constexpr float kNoteUnits = 10;
// The most pieces a tiled body is cut into for what tiles leave at a hold's start.
constexpr int kMaxBodyCuts = 1024;

SpritePtr Cut(const std::shared_ptr<const Image>& image, Rect rect, Vector2 pivot, float pixelsPerUnit) {
    return AtlasPlace{image, 0, 0, image->width, image->height}.Cut(rect, pivot, pixelsPerUnit);
}

// A picture 200 pixels wide gives 20 pixels a unit, so packs of different resolutions show at the
// same size.
float PixelsPerUnit(const Image& plain) {
    return static_cast<float>(plain.width) / kNoteUnits;
}

// The hold atlas's parts: the head at the hold's start and the end at its length, lying beyond
// them or (compact) centred on them; the body from the start up.
void CutHold(NoteLook& look, size_t h, const AtlasPlace& atlas, std::array<int, 2> heights,
             float pixelsPerUnit, const ResourcePackInfo& info) {
    // From the top the atlas holds tail, body, head. With a height of 500 and heights {50, 60},
    // the body is 390 rows from row 50 and the head starts at row 440.
    const auto width = static_cast<float>(atlas.width);
    const auto tail = static_cast<float>(heights[0]);
    const auto head = static_cast<float>(heights[1]);
    const float body = static_cast<float>(atlas.height) - tail - head;
    const float centred = 0.5f;
    // Pivots count from the bottom: 1 hangs the head below the hold's start, and 0 on the end
    // stands it above the hold's length.
    look.holdHead[h] =
        atlas.Cut({0, tail + body, width, head}, {0.5f, info.holdCompact ? centred : 1.0f}, pixelsPerUnit);
    look.holdEnd[h] =
        atlas.Cut({0, 0, width, tail}, {0.5f, info.holdCompact ? centred : 0.0f}, pixelsPerUnit);
    look.holdBody[h] = atlas.Cut({0, tail, width, body}, {0.5f, 0.0f}, pixelsPerUnit);
    if (info.holdRepeat) {
        const int rows = static_cast<int>(body);
        const int cuts = std::min(rows, kMaxBodyCuts);
        look.bodyCuts[h].reserve(static_cast<size_t>(cuts));
        for (int i = 1; i <= cuts; ++i) {
            // Rounded up, so no piece is empty and the last is the whole body: 3000 rows in 1024
            // cuts give 3, 6, and finally 3000. Up to 1024 rows, each piece is one row longer than
            // the last. The product is taken in 64 bits because a very tall body would overflow an
            // int.
            const auto taken = static_cast<float>((static_cast<int64_t>(i) * rows + cuts - 1) / cuts);
            look.bodyCuts[h].push_back(atlas.Cut({0, tail, width, taken}, {0.5f, 0.0f}, pixelsPerUnit));
        }
    }
}

std::shared_ptr<const std::vector<SpritePtr>> CutSheet(const std::shared_ptr<const Image>& sheet,
                                                       std::array<int, 2> grid, float pixelsPerUnit) {
    auto frames = std::make_shared<std::vector<SpritePtr>>();
    // Both grid numbers must be at least 1. The division drops what is left over: a sheet 1003
    // wide in 5 columns has frames of 200, and its last 3 pixels go unused. Frames are listed row
    // by row from the top left.
    const int width = sheet->width / grid[0];
    const int height = sheet->height / grid[1];
    for (int row = 0; row < grid[1]; ++row) {
        for (int column = 0; column < grid[0]; ++column) {
            frames->push_back(Cut(sheet,
                                  {static_cast<float>(column * width), static_cast<float>(row * height),
                                   static_cast<float>(width), static_cast<float>(height)},
                                  {0.5f, 0.5f}, pixelsPerUnit));
        }
    }
    return frames;
}

} // namespace

// The request is made once and kept in ending_; without ending bytes the result stays empty.
const std::optional<AudioClipRequest>& SkinLook::Ending() const {
    if (!ending_ && endingBytes) {
        ending_ = AudioClipRequest::FromBytes(endingName, *endingBytes, AudioType::Unknown);
    }
    return ending_;
}

// 0xFF804020 gives red 0.502, green 0.251, blue 0.125 and alpha 1.
Color ColorFromArgb(uint32_t argb) {
    const auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xffU) / 255.0f; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

// Built on the first call and shared by every caller afterwards. Fields not set here, such as the
// line colours, keep the values a new SkinLook has.
SkinLookPtr OwnSkinLook() {
    static const SkinLookPtr own = [] {
        auto look = std::make_shared<SkinLook>();
        look->name = std::string(kDefaultSkin);
        for (const NoteType kind : {NoteType::Click, NoteType::Drag, NoteType::Flick}) {
            look->notes.note[static_cast<size_t>(kind)] = pictures::NotePicture(kind, false);
            look->notes.highlight[static_cast<size_t>(kind)] = pictures::NotePicture(kind, true);
        }
        look->notes.holdHead = {pictures::HoldHead(false), pictures::HoldHead(true)};
        look->notes.holdBody = {pictures::HoldBody(false), pictures::HoldBody(true)};
        look->notes.holdEnd = {pictures::HoldEnd(false), pictures::HoldEnd(true)};
        look->notes.sortingLayer = scenes::kNoteLayer;
        look->effects = OwnHitEffects();
        return look;
    }();
    return own;
}

// The plain Click, Drag, Flick and Hold pictures and the hit sheet must be present, as their sizes
// are read directly.
SkinLookPtr MakeSkinLook(const ResourcePack& pack) {
    auto look = std::make_shared<SkinLook>();
    const ResourcePackInfo& info = pack.info;
    look->name = info.name;
    NoteLook& notes = look->notes;
    // The eight note pictures on shared pages, so that notes of every kind batch together.
    std::array<std::shared_ptr<const Image>, 8> pictures;
    std::copy(pack.notes.begin(), pack.notes.end(), pictures.begin());
    // The highlighted pictures follow the four plain ones, so kind k has its highlight at k + 4.
    std::copy(pack.notesMH.begin(), pack.notesMH.end(), pictures.begin() + 4);
    const std::vector<AtlasPlace> placed = PackImages(pictures);
    for (const NoteType kind : {NoteType::Click, NoteType::Drag, NoteType::Flick}) {
        const auto k = static_cast<size_t>(kind);
        const float pixelsPerUnit = PixelsPerUnit(*pack.notes[k]);
        notes.note[k] = placed[k].Whole(pixelsPerUnit);
        // The highlight uses the plain picture's scale: beside a plain note of 200 pixels, a
        // highlight of 220 shows 11 units wide, so a glow around the note does not shrink the note
        // itself.
        notes.highlight[k] = placed[k + 4].Whole(pixelsPerUnit);
    }
    const auto hold = static_cast<size_t>(NoteType::Hold);
    const float holdPixels = PixelsPerUnit(*pack.notes[hold]);
    CutHold(notes, 0, placed[hold], info.holdAtlas, holdPixels, info);
    CutHold(notes, 1, placed[hold + 4], info.holdAtlasMH, holdPixels, info);
    // A hold is 0.81 of a note across: its parts keep their shape at that width.
    notes.capScale = {0.9f, 0.81f};
    notes.capsFollowNoteSize = true;
    notes.holdRepeat = info.holdRepeat;
    notes.holdKeepHead = info.holdKeepHead;
    notes.sortingLayer = scenes::kNoteLayer;

    SheetEffects sheet;
    // The burst is measured against the Click picture's width, not its own, so its size follows
    // the pack's resolution.
    sheet.frames =
        CutSheet(pack.hitFx, info.hitFx, PixelsPerUnit(*pack.notes[static_cast<size_t>(NoteType::Click)]));
    sheet.duration = info.hitFxDuration;
    sheet.scale = info.hitFxScale;
    sheet.rotate = info.hitFxRotate;
    sheet.particles = !info.hideParticles;
    // Without tinting, the effects keep their default colours; the line colours below are taken
    // from the pack either way.
    if (info.hitFxTinted) {
        sheet.perfect = ColorFromArgb(info.colorPerfect);
        sheet.good = ColorFromArgb(info.colorGood);
    }
    // The hold's place takes its head, since note[] is filled above only for the other three
    // kinds.
    sheet.notes = {notes.note[0], notes.note[1], notes.holdHead[0], notes.note[3]};
    look->effects = SheetHitEffects(sheet);
    look->hitSounds = pack.hitSounds;
    look->perfectLine = ColorFromArgb(info.colorPerfect);
    look->goodLine = ColorFromArgb(info.colorGood);
    look->endingName = pack.endingName;
    look->endingBytes = pack.endingBytes;
    look->warnings = info.warnings;
    return look;
}

} // namespace tovi
