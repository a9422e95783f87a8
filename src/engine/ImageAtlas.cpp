/*
 * Packs many pictures into shared page images and cuts sprites out of them. PackImages first lays
 * out rectangles alone, filling each page in rows called shelves, and only then allocates the
 * pages at their final size and copies pixels with Blit. The AtlasPlace for each picture keeps its
 * page and offset, which Cut adds to a rectangle given in the picture's own coordinates.
 */
#include "engine/ImageAtlas.hpp"

#include <algorithm>
#include <numeric>

namespace tovi {
namespace {

// Edge pixels repeated around every picture.
constexpr int kBorder = 2;

struct Page {
    int width{0};
    int height{0};
    // Shelves of pictures: where the current one is and how tall it is.
    int shelfX{0};
    int shelfY{0};
    int shelfHeight{0};
};

// Copies the picture to (x, y) of the page with its border.
void Blit(Image& page, const Image& picture, int x, int y) {
    // Clamping repeats the edge: for a width of 10, columns -2 to 11 read 0 to 9. x and y must
    // therefore leave kBorder free on each side.
    for (int row = -kBorder; row < picture.height + kBorder; ++row) {
        const int fromRow = std::clamp(row, 0, picture.height - 1);
        for (int column = -kBorder; column < picture.width + kBorder; ++column) {
            const int fromColumn = std::clamp(column, 0, picture.width - 1);
            const uint8_t* from =
                &picture.pixels[static_cast<size_t>((fromRow * picture.width + fromColumn) * 4)];
            uint8_t* to = &page.pixels[static_cast<size_t>(((y + row) * page.width + x + column) * 4)];
            std::copy(from, from + 4, to);
        }
    }
}

} // namespace

std::shared_ptr<const Sprite> AtlasPlace::Cut(Rect rect, Vector2 pivot, float pixelsPerUnit) const {
    if (rect.width <= 0 || rect.height <= 0 || !page) {
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = page;
    sprite->rect = {rect.x + static_cast<float>(x), rect.y + static_cast<float>(y), rect.width, rect.height};
    sprite->pivot = pivot;
    sprite->pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

std::vector<AtlasPlace> PackImages(std::span<const std::shared_ptr<const Image>> pictures) {
    // Tallest first, so that shelves waste little.
    std::vector<size_t> order(pictures.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so pictures of equal height keep their input order and the same input gives the same
    // layout.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pictures[a]->height > pictures[b]->height; });
    std::vector<AtlasPlace> places(pictures.size());
    std::vector<Page> pages;
    std::vector<size_t> pageOf(pictures.size());
    for (const size_t i : order) {
        const int width = pictures[i]->width + 2 * kBorder;
        const int height = pictures[i]->height + 2 * kBorder;
        Page* chosen = nullptr;
        if (width <= kMaxAtlasSide && height <= kMaxAtlasSide) {
            for (Page& page : pages) {
                // The shelf is full for this width: the next one starts below it, and the room
                // left at its end is given up.
                if (page.shelfX + width > kMaxAtlasSide) {
                    page.shelfY += page.shelfHeight;
                    page.shelfX = 0;
                    page.shelfHeight = 0;
                }
                // A page wider than the limit holds one oversized picture and takes no others.
                if (page.shelfY + height <= kMaxAtlasSide && page.width <= kMaxAtlasSide) {
                    chosen = &page;
                    break;
                }
            }
        }
        if (chosen == nullptr) {
            pages.emplace_back();
            chosen = &pages.back();
        }
        // Pictures of 100x50 and 60x40 sharing a new page's first shelf land at x 2 and 106, both
        // at y 2, and the page becomes 168x54.
        places[i].x = chosen->shelfX + kBorder;
        places[i].y = chosen->shelfY + kBorder;
        places[i].width = pictures[i]->width;
        places[i].height = pictures[i]->height;
        chosen->shelfX += width;
        chosen->shelfHeight = std::max(chosen->shelfHeight, height);
        chosen->width = std::max(chosen->width, chosen->shelfX);
        chosen->height = std::max(chosen->height, chosen->shelfY + chosen->shelfHeight);
        // Kept as an index, since the pages can move in memory when the vector grows.
        pageOf[i] = static_cast<size_t>(chosen - pages.data());
    }
    std::vector<std::shared_ptr<Image>> images;
    for (const Page& page : pages) {
        auto image = std::make_shared<Image>();
        image->width = page.width;
        image->height = page.height;
        image->pixels.assign(static_cast<size_t>(page.width) * static_cast<size_t>(page.height) * 4, 0);
        images.push_back(std::move(image));
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Blit needs at least one pixel to clamp to; the place keeps no page, and Cut then returns
        // null.
        if (pictures[i]->width <= 0 || pictures[i]->height <= 0) {
            continue;
        }
        Blit(*images[pageOf[i]], *pictures[i], places[i].x, places[i].y);
        places[i].page = images[pageOf[i]];
    }
    return places;
}

} // namespace tovi
