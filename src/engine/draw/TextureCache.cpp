/*
 * Turns immutable images into regions of GPU textures, either packed into shared pages or uploaded
 * one by one, and hands out the texture and coordinates to sample. A lookup by image address leads
 * to Upload, which asks Place for page room and falls back to a separate texture. Pictures whose
 * pixels change go through UploadStreamed instead, keyed by number and compared by version.
 * Entries hold weak pointers, so the cache keeps no image alive, and Sweep, called once a frame,
 * frees what has died or gone unused. The white region is made before any picture goes in, and
 * FreeAll has to drop everything together.
 */
#include "engine/draw/TextureCache.hpp"

#include "engine/Log.hpp"
#include "engine/draw/RenderDevice.hpp"
#include "engine/draw/StreamedPicture.hpp"
#include "engine/draw/WorkingImage.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace tovi {
namespace {

// Edge pixels repeated around a picture in a page.
constexpr int kBorder = 2;
// The white block of the first page, its middle sampled for every plain shape.
constexpr int kWhiteSide = 4;

// Upload reads the pixel bytes by width and height, so this is checked first. The product is taken
// in size_t, after both sides are known to be positive.
bool Complete(const Image& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() >= static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}

} // namespace

// MakeWhite comes last because it reads atlas_ and may open the first page.
TextureCache::TextureCache(RenderDevice& device) : device_(device) {
    atlas_ = !device.traits().softwareRasteriser;
    entries_.reserve(256);
    pages_.reserve(kMaxPages);
    MakeWhite();
}

TextureCache::~TextureCache() {
    FreeAll();
}

// With pages, the white block takes the first place in the first page. If no page can be made,
// white_ stays empty with id 0.
void TextureCache::MakeWhite() {
    const std::vector<uint8_t> white(static_cast<size_t>(kWhiteSide) * kWhiteSide * 4, 255);
    if (!atlas_) {
        whiteTexture_ = device_.CreateTexture(1, 1, white.data(), 4);
        white_ = {whiteTexture_, 0, 0, 1, 1, true};
        return;
    }
    int page = 0, x = 0, y = 0;
    if (!Place(kWhiteSide, kWhiteSide, page, x, y)) {
        return;
    }
    device_.UpdateTexture(pages_[static_cast<size_t>(page)].texture, x, y, kWhiteSide, kWhiteSide,
                          white.data(), kWhiteSide * 4);
    // Its middle texel centres: linear sampling reads white whatever the coordinates.
    constexpr float kInverse = 1.0f / kPageSize;
    const float middle = static_cast<float>(kWhiteSide) / 2;
    // In a fresh page the block starts at texel 2, so u0 is (2 + 2 - 0.5) / 2048 and u runs from
    // texel 3.5 to 4.5. That stays inside the block's texels 2 to 6, so the border Place reserved
    // around it needs no pixels.
    white_ = {pages_[static_cast<size_t>(page)].texture,
              (static_cast<float>(x) + middle - 0.5f) * kInverse,
              (static_cast<float>(y) + middle - 0.5f) * kInverse,
              kInverse,
              kInverse,
              true};
    // Never released.
    pages_[static_cast<size_t>(page)].pictures += 1;
}

// Packs pictures in rows from left to right, a row being as tall as its tallest picture. It only
// reserves the room and returns the picture's inner corner; the caller writes the pixels and adds
// one to the page's pictures. After the white block, a 100 x 50 picture takes 104 x 54 from x 0 +
// 8, so its corner is (10, 2) and the row grows from 8 to 54.
bool TextureCache::Place(int width, int height, int& page, int& x, int& y) {
    const int w = width + 2 * kBorder;
    const int h = height + 2 * kBorder;
    for (size_t i = 0; i <= pages_.size(); ++i) {
        // Reaching the end means that no open page had room, so a new one is opened and then tried
        // like the others.
        if (i == pages_.size()) {
            if (static_cast<int>(pages_.size()) >= kMaxPages || kPageSize > device_.traits().maxTextureSize) {
                return false;
            }
            const TextureId texture = device_.CreateTexture(kPageSize, kPageSize, nullptr, 0);
            if (texture == 0) {
                return false;
            }
            pages_.push_back({texture, 0, 0, 0, 0});
        }
        Page& candidate = pages_[i];
        // The picture does not fit beside the last one, so the row is closed and the next starts
        // below its tallest picture. The room left at the closed row's right end is not used again
        // until the page empties.
        if (candidate.x + w > kPageSize) {
            candidate.x = 0;
            candidate.y += candidate.rowHeight;
            candidate.rowHeight = 0;
        }
        if (candidate.y + h > kPageSize) {
            continue;
        }
        page = static_cast<int>(i);
        x = candidate.x + kBorder;
        y = candidate.y + kBorder;
        candidate.x += w;
        candidate.rowHeight = std::max(candidate.rowHeight, h);
        return true;
    }
    return false;
}

// Returns an entry without its owner, which Get fills in. An incomplete image or a failed upload
// gives an entry with texture id 0, and Get stores that too, so the attempt is not repeated at
// each draw.
TextureCache::Entry TextureCache::Upload(const Image& image) {
    Entry entry;
    if (!Complete(image)) {
        return entry;
    }
    // A picture of opaque white draws as the plain white texture, which software renderers
    // fill as plain colour instead of stretching a picture.
    if (std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t v) { return v == 255; })) {
        // The page stays -1 and the id is the shared white one, which Release recognises and
        // leaves alone.
        entry.texture = white_;
        return entry;
    }
    bool opaque = true;
    for (size_t i = 3; i < image.pixels.size() && opaque; i += 4) {
        opaque = image.pixels[i] == 255;
    }
    int page = 0, x = 0, y = 0;
    // Place is asked last, as it uses up room. When it finds none, the picture gets its own
    // texture below.
    if (atlas_ && image.width <= kLargestInPage && image.height <= kLargestInPage &&
        Place(image.width, image.height, page, x, y)) {
        // The picture with its edges repeated kBorder deep.
        const int w = image.width + 2 * kBorder;
        const int h = image.height + 2 * kBorder;
        // The buffer is reused between uploads; the loop writes each pixel of it, so nothing of an
        // earlier picture remains.
        bordered_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int row = 0; row < h; ++row) {
            // With 10 picture rows, rows 0 to 2 of the 14 copy picture row 0 and rows 11 to 13
            // copy picture row 9.
            const int from = std::clamp(row - kBorder, 0, image.height - 1);
            const uint8_t* in = image.pixels.data() + static_cast<size_t>(from) * image.width * 4;
            uint8_t* out = bordered_.data() + static_cast<size_t>(row) * w * 4;
            for (int b = 0; b < kBorder; ++b) {
                std::memcpy(out + b * 4, in, 4);
                std::memcpy(out + (kBorder + image.width + b) * 4, in + (image.width - 1) * 4, 4);
            }
            std::memcpy(out + kBorder * 4, in, static_cast<size_t>(image.width) * 4);
        }
        Page& target = pages_[static_cast<size_t>(page)];
        // Place gave the corner of the picture itself, so the bordered copy starts kBorder up and
        // to the left.
        device_.UpdateTexture(target.texture, x - kBorder, y - kBorder, w, h, bordered_.data(), w * 4);
        target.pictures += 1;
        constexpr float kInverse = 1.0f / kPageSize;
        entry.page = page;
        entry.texture = {target.texture,
                         static_cast<float>(x) * kInverse,
                         static_cast<float>(y) * kInverse,
                         static_cast<float>(image.width) * kInverse,
                         static_cast<float>(image.height) * kInverse,
                         opaque};
        return entry;
    }
    const TextureId texture =
        device_.CreateTexture(image.width, image.height, image.pixels.data(), image.width * 4);
    if (texture == 0) {
        Log::Warning("Cannot draw a picture of " + std::to_string(image.width) + " x " +
                     std::to_string(image.height));
        return entry;
    }
    entry.texture = {texture, 0, 0, 1, 1, opaque};
    return entry;
}

// The corner is compared as well as the id, because in a page the white block shares its texture
// with pictures.
Texels TextureCache::TexelsOf(const TextureRef& texture) const {
    if (texture.id == white_.id && texture.u0 == white_.u0 && texture.v0 == white_.v0) {
        return Texels::White;
    }
    return texture.opaque ? Texels::Opaque : Texels::Any;
}

// Room in a page is not given back picture by picture: only when the last one goes does the page
// start over. The page with the white block counts that block too, so it does not start over.
void TextureCache::Release(const Entry& entry) {
    if (entry.page >= 0) {
        Page& page = pages_[static_cast<size_t>(entry.page)];
        // An empty page fills again from its top.
        if (--page.pictures == 0) {
            page.x = page.y = page.rowHeight = 0;
        }
    } else if (entry.texture.id != 0 && entry.texture.id != white_.id) {
        device_.DestroyTexture(entry.texture.id);
    }
}

// Two pointers share an owner when neither comes before the other. The stored weak pointer keeps
// its control block allocated, so a new image at the same address still has a different one.
bool TextureCache::Has(const std::shared_ptr<const Image>& image) const {
    const auto it = entries_.find(image.get());
    return it != entries_.end() && !it->second.image.owner_before(image) &&
           !image.owner_before(it->second.image);
}

// Get uploads the frames in order, so after a full pass the last frame stands for the rest. An
// empty list or a null last frame uploads nothing here.
void TextureCache::Prepare(const SpriteFrames& frames) {
    if (frames.frames.empty() || !frames.frames.back() || Has(frames.frames.back()->texture)) {
        return;
    }
    for (const std::shared_ptr<const Sprite>& frame : frames.frames) {
        if (frame) {
            Get(frame->texture);
        }
    }
}

TextureRef TextureCache::Get(const std::shared_ptr<const Image>& image) {
    const Image* key = image.get();
    if (key == nullptr) {
        return {};
    }
    // This matches by address alone, which is why Sweep forgets it at each call, before an address
    // can be taken for a later image's.
    if (key == lastImage_) {
        return lastTexture_;
    }
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        Entry& entry = it->second;
        // A freed image's address can come back for a new picture: only the same owner counts.
        const bool same =
            !entry.image.expired() && !entry.image.owner_before(image) && !image.owner_before(entry.image);
        if (!same) {
            // Released before the upload, so a page emptied by this can take the new picture.
            Release(entry);
            entry = Upload(*image);
            entry.image = image;
        }
    } else {
        Entry entry = Upload(*image);
        entry.image = image;
        it = entries_.emplace(key, entry).first;
    }
    lastImage_ = key;
    lastTexture_ = it->second.texture;
    return lastTexture_;
}

// A new key or a changed size makes a texture, a changed version overwrites it in place, and the
// same version uploads nothing. A failed creation leaves id 0 and is tried again at the next call.
TextureRef TextureCache::UploadStreamed(uint64_t key, uint64_t version, int width, int height,
                                        const uint8_t* pixels) {
    Streamed& entry = streamed_[key];
    entry.used = true;
    if (entry.texture != 0 && (entry.width != width || entry.height != height)) {
        device_.DestroyTexture(entry.texture);
        entry.texture = 0;
    }
    if (entry.texture == 0) {
        entry.texture = device_.CreateTexture(width, height, pixels, width * 4);
        entry.width = width;
        entry.height = height;
    } else if (entry.version != version) {
        device_.UpdateTexture(entry.texture, 0, 0, width, height, pixels, width * 4);
    }
    entry.version = version;
    return {entry.texture, 0, 0, 1, 1};
}

TextureRef TextureCache::Get(const StreamedPicture& picture) {
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) {
        return {};
    }
    // Shifting leaves the lowest bit clear, while working images set it, so the two kinds of key
    // cannot meet in streamed_: id 5 becomes 10.
    return UploadStreamed(picture.id << 1, static_cast<uint64_t>(picture.frame), picture.width,
                          picture.height, picture.pixels);
}

TextureRef TextureCache::Get(const WorkingImage& image) {
    if (const TextureId own = device_.TextureOf(image); own != 0) {
        return {own, 0, 0, 1, 1};
    }
    // Another processor's image: read back when it changed. Its versions are unique, so the
    // version names the image too.
    const uint64_t key = (reinterpret_cast<uintptr_t>(&image) << 1) | 1;
    if (const auto it = streamed_.find(key);
        it != streamed_.end() && it->second.version == image.version() && it->second.texture != 0) {
        // UploadStreamed is skipped here, so the mark has to be set here or Sweep would free a
        // texture still being drawn.
        it->second.used = true;
        return {it->second.texture, 0, 0, 1, 1};
    }
    const Image picture = image.ReadBack();
    return UploadStreamed(key, image.version(), picture.width, picture.height, picture.pixels.data());
}

void TextureCache::Sweep() {
    lastImage_ = nullptr;
    lastTexture_ = {};
    // The count starts at 60, so 59 calls return here and the 60th does the work.
    if (--framesToSweep_ > 0) {
        return;
    }
    framesToSweep_ = 60;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.image.expired()) {
            Release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // A sweep clears the mark and the next one frees the texture if nothing set it again, so a
    // texture outlives its last use by about 60 to 120 calls.
    for (auto it = streamed_.begin(); it != streamed_.end();) {
        if (!it->second.used) {
            device_.DestroyTexture(it->second.texture);
            it = streamed_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

// Texture references handed out earlier name destroyed textures after this and have to be fetched
// again.
void TextureCache::Clear() {
    FreeAll();
    MakeWhite();
}

void TextureCache::FreeAll() {
    for (auto& [key, entry] : entries_) {
        // Pictures in pages go with their page below. This runs while white_ is still set, since
        // Release compares against it to spare the shared white texture.
        if (entry.page < 0) {
            Release(entry);
        }
    }
    entries_.clear();
    for (const Page& page : pages_) {
        device_.DestroyTexture(page.texture);
    }
    pages_.clear();
    device_.DestroyTexture(whiteTexture_);
    whiteTexture_ = 0;
    white_ = {};
    for (auto& [key, entry] : streamed_) {
        device_.DestroyTexture(entry.texture);
    }
    streamed_.clear();
    lastImage_ = nullptr;
    lastTexture_ = {};
}

} // namespace tovi
