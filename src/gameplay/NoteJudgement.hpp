// Grades and judgement windows of the note kinds, as pure functions of d = now - note time
// (negative early, positive late). The open-window tests on |d| are single precision; the
// late-miss tests compare in double.
#pragma once

#include <cmath>
#include <cstdint>

namespace tovi {

enum class HitACC : int32_t { Perfect = 0, Good = 1, Bad = 2, Miss = 3 };
enum class Direction : int32_t { Above = 0, Below = 1 };

namespace judgement {

constexpr float kPerfect = 0.08f;
constexpr float kClickOpen = 0.2f;
constexpr float kBadEarly = 0.18f;
constexpr double kMissLate = 0.18;
constexpr float kFlickOpen = 0.16f;
constexpr double kFlickOpenLate = 0.14;
constexpr float kHoldOpen = 0.135f;
constexpr double kHoldReleaseGrace = 0.15;
constexpr float kDragEarly = -0.1f;
constexpr float kDragLate = 0.12f;
constexpr float kFingerReach = 1.9f;
constexpr double kHighlightWindow = 0.001;
constexpr float kChordWindow = 0.03f;
constexpr float kFlickTravel = 0.6f;

inline float Abs(double d) {
    return std::abs(static_cast<float>(d));
}

// A tap on a click: Perfect within 0.08 s, Bad only between 0.18 s and 0.2 s early, else Good.
inline HitACC JudgeClick(double d) {
    const float a = Abs(d);
    if (a < kPerfect) {
        return HitACC::Perfect;
    }
    if (d < 0 && a > kBadEarly) {
        return HitACC::Bad;
    }
    return HitACC::Good;
}

// A tap on a hold head: Perfect within 0.08 s, else Good; a hold has no Bad.
inline HitACC JudgeHoldClick(double d) {
    return Abs(d) < kPerfect ? HitACC::Perfect : HitACC::Good;
}

// `lateBy` is time - now: negative once the note's time has passed.
inline bool ClickOpen(double d, double lateBy) {
    return Abs(d) < kClickOpen && !(lateBy < -kMissLate);
}
inline bool FlickOpen(double d, double lateBy) {
    return Abs(d) < kFlickOpen && !(lateBy < -kFlickOpenLate);
}
inline bool InJudgeTime(double d) {
    return Abs(d) < kHoldOpen;
}
inline bool DragCatches(double d) {
    const auto f = static_cast<float>(d);
    return kDragEarly < f && f < kDragLate;
}
inline bool MissedLate(double lateBy) {
    return lateBy < -kMissLate;
}

// A finger over a note: within reach either side of the note's drawn x, along the line; `area`
// widens or narrows the reach.
inline bool NoteInJudgeArea(float fingerX, float noteX, float area = 1) {
    const float reach = kFingerReach * area;
    return noteX - reach < fingerX && fingerX < noteX + reach;
}

} // namespace judgement
} // namespace tovi
