// Small value vectors for positions, scales and pivots.
#pragma once

namespace tovi {

struct Vector2 {
    float x{0};
    float y{0};

    // Members are compared exactly, with no tolerance, so two positions that differ by a rounding
    // error are unequal. A vector holding a NaN is not even equal to itself, while 0 and -0 count
    // as equal.
    bool operator==(const Vector2&) const = default;
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
};

struct Vector3 {
    float x{0};
    float y{0};
    float z{0};

    bool operator==(const Vector3&) const = default;
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
};

} // namespace tovi
