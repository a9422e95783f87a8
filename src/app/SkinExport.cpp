#include "app/SkinExport.hpp"

#include "app/AppAssets.hpp"
#include "app/SkinLook.hpp"
#include "app/procedural/Pictures.hpp"
#include "effects/HitEffectManager.hpp"
#include "engine/Error.hpp"
#include "engine/OutputFile.hpp"
#include "engine/PngWriter.hpp"
#include "engine/SpriteRaster.hpp"
#include "engine/audio/OggVorbisEncoder.hpp"
#include "gameplay/PlayConfig.hpp"
#include "ui/ResourcePack.hpp"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// The note scale at the usual note size on a 16:9 screen: pack pictures are drawn with it, the
// program's own hold caps are not, so theirs are drawn out to the height play shows them at.
constexpr float kUsualNoteScale = 0.055f + PlayConfig::kNoteSizeOffset;
constexpr float kCapStretch = 0.65f / (0.81f * kUsualNoteScale);
// Rows of the hold body in the atlases, and the burst's sheet: 5 x 6 frames of 240 pixels, the
// burst's 160-pixel picture turning within them.
constexpr int kBodyRows = 400;
constexpr int kColumns = 5;
constexpr int kRows = 6;
constexpr int kFrame = 240;

Image Blank(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width * height * 4), 0);
    return image;
}

// The sprite stretched over the box (pixels, y downwards) of the picture.
void Draw(Image& into, const SpritePtr& sprite, Rect box, Color colour = {1, 1, 1, 1}) {
    const Vector2 size = sprite->size();
    AffineMatrix toBox = AffineMatrix::Identity();
    toBox.m[0][0] = box.width / size.x;
    toBox.m[0][3] = box.x + sprite->pivot.x * box.width;
    toBox.m[1][1] = -box.height / size.y;
    toBox.m[1][3] = box.y + (1 - sprite->pivot.y) * box.height;
    const SpriteBatch::Item item{sprite.get(), AffineMatrix::Identity(), colour};
    RasterSprites(into, {&item, 1}, toBox);
}

Image Whole(const SpritePtr& sprite) {
    Image image = Blank(static_cast<int>(sprite->rect.width), static_cast<int>(sprite->rect.height));
    Draw(image, sprite, {0, 0, sprite->rect.width, sprite->rect.height});
    return image;
}

int Stretched(const SpritePtr& sprite) {
    return static_cast<int>(std::lround(sprite->rect.height * kCapStretch));
}

// Tail (the end cap), body and head from the top, as wide as the widest part; returns the tail's
// and the head's heights. The pack is compact, its caps centred on the hold's ends: the head is
// centred as the program's own, and the tail's part is padded so that the point of the end cap
// that sits on the hold's end is its middle.
std::array<int, 2> HoldAtlas(bool highlight, Image& atlas) {
    const SpritePtr head = pictures::HoldHead(highlight);
    const SpritePtr body = pictures::HoldBody(highlight);
    const SpritePtr end = pictures::HoldEnd(highlight);
    const float width = std::max(head->rect.width, end->rect.width);
    const auto cap = static_cast<float>(Stretched(end));
    const float above = cap * (1 - end->pivot.y);
    const int tail = static_cast<int>(std::lround(2 * std::max(above, cap - above)));
    const int top = Stretched(head);
    atlas = Blank(static_cast<int>(width), tail + kBodyRows + top);
    Draw(atlas, end,
         {(width - end->rect.width) / 2, static_cast<float>(tail) / 2 - above, end->rect.width, cap});
    // The body is a note wide, 100 pixels a unit like the caps.
    const float across = body->size().x * 100;
    Draw(atlas, body,
         {(width - across) / 2, static_cast<float>(tail), across, static_cast<float>(kBodyRows)});
    Draw(atlas, head,
         {(width - head->rect.width) / 2, static_cast<float>(tail + kBodyRows), head->rect.width,
          static_cast<float>(top)});
    return {tail, top};
}

// The Perfect burst in grey, so that a tint colours it: it grows, turns and fades over the frames
// as the program's own does over its life.
Image BurstSheet() {
    const SpritePtr burst = pictures::Burst(true);
    Image grey = Whole(burst);
    for (size_t i = 0; i < grey.pixels.size(); i += 4) {
        const float light = 0.3f * grey.pixels[i] + 0.59f * grey.pixels[i + 1] + 0.11f * grey.pixels[i + 2];
        const auto value = static_cast<uint8_t>(std::clamp(std::lround(light * 1.15f), 0L, 255L));
        grey.pixels[i] = grey.pixels[i + 1] = grey.pixels[i + 2] = value;
    }
    const SpritePtr greySprite = Sprite::FromImage(std::make_shared<const Image>(std::move(grey)));
    Image sheet = Blank(kColumns * kFrame, kRows * kFrame);
    for (int i = 0; i < kColumns * kRows; ++i) {
        const float t = (static_cast<float>(i) + 0.5f) / (kColumns * kRows);
        const float eased = 1 - (1 - t) * (1 - t) * (1 - t);
        const float grown = 0.55f + 0.45f * eased;
        AffineMatrix toPixels = AffineMatrix::Identity();
        toPixels.m[0][0] = 100;
        toPixels.m[1][1] = -100;
        toPixels.m[0][3] = static_cast<float>((i % kColumns) * kFrame + kFrame / 2);
        toPixels.m[1][3] = static_cast<float>((i / kColumns) * kFrame + kFrame / 2);
        const SpriteBatch::Item item{
            greySprite.get(), AffineMatrix::TRS({}, 90 * eased, {grown, grown, 1}), {1, 1, 1, 1 - t * t}};
        RasterSprites(sheet, {&item, 1}, toPixels);
    }
    return sheet;
}

uint32_t Argb(Color c) {
    const auto channel = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

std::string Info(const std::string& name, std::array<int, 2> atlas, std::array<int, 2> atlasMH) {
    const SkinLookPtr own = OwnSkinLook();
    const auto pair = [](std::array<int, 2> p) {
        return "[" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + "]";
    };
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.4g", HitEffectManager::kBurstScale);
    return "# A resource pack made from ToviPlayer's own look. Change the pictures and sounds, give it\n"
           "# a name of its own, and bring it in with 'toviplayer import FOLDER'.\n"
           "name: " +
           name +
           "\nauthor: \"\"\ndescription: \"ToviPlayer's own look, as a pack to start a skin from\"\n"
           "hitFx: " +
           pair({kColumns, kRows}) + "\nholdAtlas: " + pair(atlas) + "\nholdAtlasMH: " + pair(atlasMH) +
           "\nhitFxDuration: 0.5\nhitFxScale: " + scale +
           "\nhitFxRotate: false\nhitFxTinted: true\nhideParticles: false\nholdKeepHead: false\n"
           "holdRepeat: false\nholdCompact: true\ncolorPerfect: " +
           FormatPackColor(Argb(own->perfectLine)) + "\ncolorGood: " + FormatPackColor(Argb(own->goodLine)) +
           "\n";
}

void WriteInto(const fs::path& folder, std::string_view name, std::string_view bytes) {
    WriteFileWhole(folder / name, bytes);
}

} // namespace

void ExportOwnSkin(const fs::path& target) {
    std::error_code error;
    const fs::path folder = fs::absolute(target, error).lexically_normal();
    const fs::path tidy = folder.has_filename() ? folder : folder.parent_path();
    if (fs::exists(fs::symlink_status(tidy, error)) && !fs::is_empty(tidy, error)) {
        throw FileError(target.string() + " is not an empty folder; nothing was written");
    }
    const std::string name = tidy.filename().string();
    if (name.empty()) {
        throw FileError(target.string() + " has no name to give the pack");
    }
    fs::create_directories(tidy.parent_path(), error);
    const fs::path building = tidy.parent_path() / ("." + name + ".export-" + std::to_string(::getpid()));
    fs::remove_all(building, error);
    if (!fs::create_directory(building, error)) {
        throw FileError("cannot write the pack beside " + target.string() + ": " + error.message());
    }
    try {
        for (const NoteType kind : {NoteType::Click, NoteType::Drag, NoteType::Flick}) {
            const auto k = static_cast<size_t>(kind);
            WriteInto(building, packfiles::kNotes[k], EncodePng(Whole(pictures::NotePicture(kind, false))));
            WriteInto(building, packfiles::kNotesMH[k], EncodePng(Whole(pictures::NotePicture(kind, true))));
        }
        Image atlas;
        Image atlasMH;
        const std::array<int, 2> heights = HoldAtlas(false, atlas);
        const std::array<int, 2> heightsMH = HoldAtlas(true, atlasMH);
        const auto hold = static_cast<size_t>(NoteType::Hold);
        WriteInto(building, packfiles::kNotes[hold], EncodePng(atlas));
        WriteInto(building, packfiles::kNotesMH[hold], EncodePng(atlasMH));
        WriteInto(building, packfiles::kHitFx, EncodePng(BurstSheet()));
        for (size_t id = 0; id < 3; ++id) {
            if (const AudioClipPtr& clip = AppAssets::HitSounds()[id]) {
                WriteInto(building, packfiles::kHitSounds[id],
                          EncodeOggVorbis(clip->Samples(), clip->Channels(), clip->SampleRate()));
            }
        }
        WriteInto(building, packfiles::kInfo, Info(name, heights, heightsMH));
        fs::remove(tidy, error);
        if (!RenameWithoutReplacing(building, tidy)) {
            throw FileError(target.string() + " appeared while the pack was written; nothing was written");
        }
    } catch (...) {
        fs::remove_all(building, error);
        throw;
    }
}

} // namespace tovi
