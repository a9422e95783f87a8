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
    // The same with the rotation's cosine and sine already known. This and the product are
    // inline so that a matrix made and used at once is not written out and read back in pieces.
    static AffineMatrix TRS(Vector3 position, float cosine, float sine, Vector3 scale) {
        AffineMatrix r;
        r.m[0][0] = cosine * scale.x;
        r.m[0][1] = -sine * scale.y;
        r.m[0][2] = 0;
        r.m[0][3] = position.x;
        r.m[1][0] = sine * scale.x;
        r.m[1][1] = cosine * scale.y;
        r.m[1][2] = 0;
        r.m[1][3] = position.y;
        r.m[2][0] = 0;
        r.m[2][1] = 0;
        r.m[2][2] = scale.z;
        r.m[2][3] = position.z;
        return r;
    }
    // Cosine and sine of an angle in degrees; exact for multiples of 90.
    static void CosSin(float degrees, float& cosine, float& sine);

    AffineMatrix operator*(const AffineMatrix& o) const {
        AffineMatrix r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 4; ++j) {
                float sum = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
                if (j == 3) {
                    sum += m[i][3];
                }
                r.m[i][j] = sum;
            }
        }
        return r;
    }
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
