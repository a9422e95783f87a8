// An affine 3D transform (3 x 3 linear part plus a translation): what a scene object's place in
// the world comes to once its parents' positions, rotations about the screen normal and scales
// are combined.
#pragma once

#include "engine/Vector.hpp"

namespace tovi {

struct AffineMatrix {
    // Row-major: m[row][0..2] is the linear part, m[row][3] the translation.
    float m[3][4]{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    static AffineMatrix Identity() { return {}; }
    // Translation * rotation about z (degrees, counter-clockwise) * scale.
    static AffineMatrix TRS(Vector3 position, float rotationDegrees, Vector3 scale);
    // The same with the rotation's cosine and sine already known.
    static AffineMatrix TRS(Vector3 position, float cosine, float sine, Vector3 scale);
    // Cosine and sine of an angle in degrees; exact for multiples of 90.
    static void CosSin(float degrees, float& cosine, float& sine);

    AffineMatrix operator*(const AffineMatrix& other) const;
    Vector3 MultiplyPoint(Vector3 point) const;
    Vector3 MultiplyVector(Vector3 vector) const;
    // The inverse; a singular matrix (a zero scale) gives the identity's translation part only.
    AffineMatrix Inverse() const;

    Vector3 translation() const { return {m[0][3], m[1][3], m[2][3]}; }
    // Rotation about z of the x axis, degrees in (-180, 180].
    float rotationZ() const;
    // Lengths of the three axis columns.
    Vector3 axisLengths() const;
};

} // namespace tovi
