/*
 * Draws sprites in software into an image of four bytes per pixel, with alpha kept separate from
 * colour. Each drawable item gets one matrix from sprite units to target pixels; the pixels its
 * outline may touch are then mapped back into the sprite, sampled, tinted and blended over what is
 * there. The target is the only thing changed, so the order of the items decides what ends up on
 * top.
 */
#include "engine/SpriteRaster.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace tovi {
namespace {

struct Texel {
    float r, g, b, a;
};

Texel At(const Image& image, int x, int y) {
    // Rows are packed without padding and nothing is bounds-checked, so x and y must lie inside
    // the image.
    const uint8_t* p = &image.pixels[static_cast<size_t>((y * image.width + x) * 4)];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Between the four texels around (x, y), kept inside the sprite's rectangle; colours weighted by
// their alpha so that clear texels do not darken an edge.
Texel Sample(const Image& image, const Rect& rect, float x, float y) {
    const float left = rect.x;
    const float top = rect.y;
    // The last column, not the edge: x 10 and width 4 give 13. For a width below 1 this falls
    // under left, hence the max in the clamp, which needs ordered limits.
    const float right = rect.x + rect.width - 1;
    const float bottom = rect.y + rect.height - 1;
    x = std::clamp(x, left, std::max(left, right));
    y = std::clamp(y, top, std::max(top, bottom));
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    // Stopping at the last column keeps a neighbouring picture in the same texture from bleeding
    // in.
    const int x1 = std::min(x0 + 1, static_cast<int>(std::max(left, right)));
    const int y1 = std::min(y0 + 1, static_cast<int>(std::max(top, bottom)));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    // The weights add up to 1: fx 0.25 and fy 0.5 give 0.375, 0.125, 0.375 and 0.125.
    const std::array<std::pair<Texel, float>, 4> around = {{{At(image, x0, y0), (1 - fx) * (1 - fy)},
                                                            {At(image, x1, y0), fx * (1 - fy)},
                                                            {At(image, x0, y1), (1 - fx) * fy},
                                                            {At(image, x1, y1), fx * fy}}};
    Texel sum{0, 0, 0, 0};
    for (const auto& [texel, weight] : around) {
        sum.r += texel.r * texel.a * weight;
        sum.g += texel.g * texel.a * weight;
        sum.b += texel.b * texel.a * weight;
        sum.a += texel.a * weight;
    }
    // Undoes the alpha weighting: half opaque white and half clear black sum to 0.5 in both red
    // and alpha, giving white at half alpha, not grey. With no alpha the sum stays zero.
    if (sum.a > 0) {
        sum.r /= sum.a;
        sum.g /= sum.a;
        sum.b /= sum.a;
    }
    return sum;
}

void Blend(uint8_t* p, const Texel& c) {
    const float under = p[3] / 255.0f;
    // Source-over: half-opaque red on opaque black keeps alpha 1 and stores red 128; on a clear
    // pixel it keeps full red and stores alpha 128.
    const float out = c.a + under * (1 - c.a);
    if (out <= 0) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const float over = i == 0 ? c.r : i == 1 ? c.g : c.b;
        const float mixed = (over * c.a + p[i] / 255.0f * under * (1 - c.a)) / out;
        p[i] = static_cast<uint8_t>(std::lround(std::clamp(mixed, 0.0f, 1.0f) * 255));
    }
    p[3] = static_cast<uint8_t>(std::lround(std::clamp(out, 0.0f, 1.0f) * 255));
}

void RasterOne(Image& target, const Sprite& sprite, const AffineMatrix& m, const Color& colour) {
    const Image& texture = *sprite.texture;
    const Vector2 size = sprite.size();
    // Lower-left corner in sprite units with the pivot at the origin: a 4 x 0.2 sprite with a
    // centred pivot starts at (-2, -0.1).
    const float x0 = -sprite.pivot.x * size.x;
    const float y0 = -sprite.pivot.y * size.y;
    const float a = m.m[0][0];
    const float b = m.m[0][1];
    const float c = m.m[1][0];
    const float d = m.m[1][1];
    const float det = a * d - b * c;
    // A flattened placement has no inverse to map pixels back with. A negative determinant is a
    // mirrored sprite and is drawn.
    if (std::abs(det) < 1e-12f || size.x <= 0 || size.y <= 0) {
        return;
    }
    float minX = 1e30f;
    float minY = 1e30f;
    float maxX = -1e30f;
    float maxY = -1e30f;
    for (const auto& [cx, cy] :
         {std::pair{x0, y0}, {x0 + size.x, y0}, {x0, y0 + size.y}, {x0 + size.x, y0 + size.y}}) {
        const float px = a * cx + b * cy + m.m[0][3];
        const float py = c * cx + d * cy + m.m[1][3];
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    // The box around the four corners, cut to the target; right and bottom are exclusive. Corners
    // from 3.2 to 7.5 visit columns 3 to 7, and a sprite wholly outside leaves an empty range.
    const int left = std::max(0, static_cast<int>(std::floor(minX)));
    const int right = std::min(target.width, static_cast<int>(std::ceil(maxX)));
    const int top = std::max(0, static_cast<int>(std::floor(minY)));
    const int bottom = std::min(target.height, static_cast<int>(std::ceil(maxY)));
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            // Pixels are tested at their centres, then taken through the inverse of the 2 x 2
            // part.
            const float dx = static_cast<float>(x) + 0.5f - m.m[0][3];
            const float dy = static_cast<float>(y) + 0.5f - m.m[1][3];
            const float lx = (d * dx - b * dy) / det;
            const float ly = (-c * dx + a * dy) / det;
            const float u = (lx - x0) / size.x;
            // Flipped because sprite y grows upwards while texture rows count from the top.
            const float v = 1 - (ly - y0) / size.y;
            // The box is larger than a rotated sprite, so its spare pixels are dropped here.
            // Leaving out 1 gives a centre exactly on a shared edge to one of two abutting
            // sprites.
            if (u < 0 || u >= 1 || v < 0 || v >= 1) {
                continue;
            }
            // Texel centres lie at halves: in a rectangle 4 wide, u 0.125 is 0.5 texels in, which
            // is exactly column 0.
            Texel texel = Sample(texture, sprite.rect, sprite.rect.x + u * sprite.rect.width - 0.5f,
                                 sprite.rect.y + v * sprite.rect.height - 0.5f);
            texel = {texel.r * colour.r, texel.g * colour.g, texel.b * colour.b, texel.a * colour.a};
            if (texel.a > 0) {
                Blend(&target.pixels[static_cast<size_t>((y * target.width + x) * 4)], texel);
            }
        }
    }
}

} // namespace

void RasterSprites(Image& target, std::span<const SpriteBatch::Item> items, const AffineMatrix& toPixels) {
    for (const SpriteBatch::Item& item : items) {
        // A pixelsPerUnit of zero would divide by zero in Sprite::size.
        if (item.sprite != nullptr && item.sprite->texture && item.sprite->pixelsPerUnit > 0 &&
            item.color.a > 0) {
            // The placement applies first, then toPixels.
            RasterOne(target, *item.sprite, toPixels * item.placement, item.color);
        }
    }
}

} // namespace tovi
