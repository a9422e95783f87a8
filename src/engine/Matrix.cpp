/*
 * Builds, applies, inverts and takes apart affine transforms. TRS gets its cosine and sine from
 * CosSin and puts the scaled axes into the matrix columns, which is why rotationZ and axisLengths
 * read columns back. Angles are in degrees throughout, and the trigonometry and the inverse are
 * worked in double before being stored as float.
 */
#include "engine/Matrix.hpp"

#include <cmath>
#include <numbers>

namespace tovi {

void AffineMatrix::CosSin(float degrees, float& cosine, float& sine) {
    // fmod is exact and keeps the sign, so large angles lose nothing here. An infinite or NaN
    // angle fails both tests below and gives NaN results.
    const double whole = std::fmod(static_cast<double>(degrees), 360.0);
    if (whole == 0) {
        cosine = 1;
        sine = 0;
        return;
    }
    if (std::fmod(whole, 90.0) == 0) {
        // The added 4 brings negative quarters into 0 to 3: -450 reduces to -90, quarter -1
        // becomes 3, and the result is cosine 0, sine -1.
        const int quarter = (static_cast<int>(whole / 90.0) % 4 + 4) % 4;
        constexpr float kCos[] = {1, 0, -1, 0};
        constexpr float kSin[] = {0, 1, 0, -1};
        cosine = kCos[quarter];
        sine = kSin[quarter];
        return;
    }
    const double radians = whole * std::numbers::pi / 180.0;
    cosine = static_cast<float>(std::cos(radians));
    sine = static_cast<float>(std::sin(radians));
}

AffineMatrix AffineMatrix::TRS(Vector3 position, float rotationDegrees, Vector3 scale) {
    float c = 1;
    float s = 0;
    CosSin(rotationDegrees, c, s);
    return TRS(position, c, s, scale);
}

Vector3 AffineMatrix::MultiplyPoint(Vector3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// For directions and offsets: the translation column is left out.
Vector3 AffineMatrix::MultiplyVector(Vector3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

AffineMatrix AffineMatrix::Inverse() const {
    // Cofactors in double: a note's matrix mixes scales near 0.2 with positions near 1e5.
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    // Cofactors of the first row. They give the determinant here and become the first column of
    // the inverse.
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    AffineMatrix r;
    if (det == 0 || !std::isfinite(det)) {
        r.m[0][3] = -m[0][3];
        r.m[1][3] = -m[1][3];
        r.m[2][3] = -m[2][3];
        return r;
    }
    const double inv[3][3] = {{A / det, -(b * i - c * h) / det, (b * f - c * e) / det},
                              {B / det, (a * i - c * g) / det, -(a * f - c * d) / det},
                              {C / det, -(a * h - b * g) / det, (a * e - b * d) / det}};
    for (int row = 0; row < 3; ++row) {
        double t = 0;
        for (int k = 0; k < 3; ++k) {
            r.m[row][k] = static_cast<float>(inv[row][k]);
            // The inverse translation is -(inverse linear part * translation), summed from the
            // unrounded doubles. Scale 2 with position 10 inverts to scale 0.5 with position -5,
            // so 14 goes back to 2.
            t -= inv[row][k] * m[k][3];
        }
        r.m[row][3] = static_cast<float>(t);
    }
    return r;
}

// Equal scaling of both components cancels out in atan2, but a negative x scale turns the axis
// round: 30 degrees then reads as -150.
float AffineMatrix::rotationZ() const {
    return static_cast<float>(std::atan2(static_cast<double>(m[1][0]), static_cast<double>(m[0][0])) * 180.0 /
                              std::numbers::pi);
}

// Lengths carry no sign, so a mirrored axis with scale -2 reads as 2.
Vector3 AffineMatrix::axisLengths() const {
    auto length = [this](int col) {
        return std::sqrt(m[0][col] * m[0][col] + m[1][col] * m[1][col] + m[2][col] * m[2][col]);
    };
    return {length(0), length(1), length(2)};
}

} // namespace tovi
