/*
 * Cuts each triangle of a draw list to the screen, one side after another, and adds up the areas
 * that remain. The sum is divided by the screen's area, so overlapping triangles count again.
 */
#include "DrawCoverage.hpp"

#include <array>
#include <cmath>

namespace tovi::bench {
namespace {

// A triangle cut by the four sides of the screen has at most seven corners.
struct Polygon {
    // Each of the four cuts adds at most one corner to a convex shape, so 3 + 4 = 7 fit.
    std::array<Vector2, 8> points;
    int count{0};
};

// Walks the edges a to b, keeping corners that are inside and adding a crossing point where an
// edge changes sides. A polygon wholly outside comes back with count 0, which later cuts and Area
// accept.
template <typename Inside, typename Cross>
Polygon Clip(const Polygon& in, Inside inside, Cross cross) {
    Polygon out;
    for (int i = 0; i < in.count; ++i) {
        const Vector2 a = in.points[static_cast<size_t>(i)];
        const Vector2 b = in.points[static_cast<size_t>((i + 1) % in.count)];
        if (inside(a)) {
            out.points[static_cast<size_t>(out.count++)] = a;
        }
        if (inside(a) != inside(b)) {
            out.points[static_cast<size_t>(out.count++)] = cross(a, b);
        }
    }
    return out;
}

// The shoelace sum; the absolute value makes the winding irrelevant. Corners (0,0), (2,0), (2,1)
// give twice = 2, so an area of 1.
double Area(const Polygon& p) {
    double twice = 0;
    for (int i = 0; i < p.count; ++i) {
        const Vector2 a = p.points[static_cast<size_t>(i)];
        const Vector2 b = p.points[static_cast<size_t>((i + 1) % p.count)];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::abs(twice) / 2;
}

} // namespace

double ScreensCovered(const DrawList& list, int width, int height) {
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // Clip calls this only for ends on opposite sides of x, so b.x - a.x is never zero.
    const auto atX = [](Vector2 a, Vector2 b, float x) {
        return Vector2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
    };
    const auto atY = [](Vector2 a, Vector2 b, float y) {
        return Vector2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
    };
    const auto& vertices = list.vertices();
    const auto& indices = list.indices();
    double covered = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Polygon p;
        for (size_t k = 0; k < 3; ++k) {
            p.points[k] = vertices[indices[i + k]].position;
        }
        p.count = 3;
        p = Clip(
            p, [](Vector2 q) { return q.x >= 0; }, [&](Vector2 a, Vector2 b) { return atX(a, b, 0); });
        p = Clip(
            p, [&](Vector2 q) { return q.x <= w; }, [&](Vector2 a, Vector2 b) { return atX(a, b, w); });
        p = Clip(
            p, [](Vector2 q) { return q.y >= 0; }, [&](Vector2 a, Vector2 b) { return atY(a, b, 0); });
        p = Clip(
            p, [&](Vector2 q) { return q.y <= h; }, [&](Vector2 a, Vector2 b) { return atY(a, b, h); });
        covered += Area(p);
    }
    return covered / (static_cast<double>(w) * h);
}

} // namespace tovi::bench
