// A frame's lines as the play field works them out (own values first, children in a second pass,
// shapes prepared once per event, turns reused) against the direct evaluation: each line on its
// own in parents-first order, every event's shape looked up and solved afresh, the parent's turn
// read from its matrix. Positions, turns, opacity and matrices agree bit for bit.
#include "RandomEaseShapes.hpp"
#include "chart/LineParents.hpp"
#include "gameplay/LineEvents.hpp"
#include "gameplay/PlayField.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace tovi {
namespace {

using Ease = EaseUtility::Ease;

// An offset of 1 counts as 75 along x and as 90 along y. Follow turns a child's offset in these
// units and then scales it back, so a quarter turn changes a length's value: under a parent at 90
// degrees, an offset of (1, 0) becomes (0, 75), which is 75 / 90 = 0.83 in y.
constexpr float kRPEPerPlayX = 675.0f / 9.0f;
constexpr float kRPEPerPlayY = 450.0f / 5.0f;

// One line by the direct evaluation.
struct DirectLine {
    // One cursor per layer, sized by the test before the first frame and kept from frame to frame.
    std::vector<size_t> moveX, moveY, rotate, alpha;
    // Kept without the screen factor, because children build on their parent's playPosition and
    // apply the factor themselves.
    Vector2 playPosition;
    Vector3 localPosition;
    float rotation{0};
    float opacity{0};
    // The scale in local is 1, so m[0][0] and m[1][0] are the plain cosine and sine of the turn,
    // and Follow reads them from there.
    AffineMatrix local, world, toLocal;
};

// Overwrites position, rotation, opacity and local with the line's own values, which is why Follow
// can add the parent's rotation each frame without it piling up.
void Evaluate(const JudgeLineSet& set, DirectLine& line, double now, float screenDelta) {
    const std::span<const EaseShape> shapes =
        set.easeShapes ? std::span<const EaseShape>(*set.easeShapes) : std::span<const EaseShape>{};
    line.playPosition = {EvaluateLayers(set.moveXEvents, line.moveX, now, shapes),
                         EvaluateLayers(set.moveYEvents, line.moveY, now, shapes)};
    // Only x takes the screen factor: at 1.3, an x of 2 becomes 2.6 while y stays as it is.
    line.localPosition = {line.playPosition.x * screenDelta, line.playPosition.y, 0};
    line.rotation = EvaluateLayers(set.rotateEvents, line.rotate, now, shapes);
    line.local = AffineMatrix::TRS(line.localPosition, line.rotation, {1, 1, 1});
    line.opacity = EvaluateLayers(set.alphaEvents, line.alpha, now, shapes);
}

// Needs a parent already finished for this frame, its own Follow included, since it reads the
// parent's final position, rotation and matrix. The child's offset is turned by the parent even
// when the child keeps its own angle.
void Follow(const JudgeLineSet& set, DirectLine& line, const DirectLine& parent, float screenDelta) {
    const float c = parent.local.m[0][0];
    const float s = parent.local.m[1][0];
    const float x = line.playPosition.x * kRPEPerPlayX;
    const float y = line.playPosition.y * kRPEPerPlayY;
    // Multiplying by the reciprocal is not the same as dividing: 1 / 75 is rounded first, so the
    // last bit can differ, and the test compares bits.
    line.playPosition = {parent.playPosition.x + (x * c - y * s) * (1 / kRPEPerPlayX),
                         parent.playPosition.y + (x * s + y * c) * (1 / kRPEPerPlayY)};
    line.localPosition = {line.playPosition.x * screenDelta, line.playPosition.y, 0};
    float ownC = line.local.m[0][0];
    float ownS = line.local.m[1][0];
    // A flag that is not set counts as false: the line moves with its parent but does not turn
    // with it.
    if (set.rotateWithFather.value_or(false)) {
        line.rotation += parent.rotation;
        // The two turns are added through the angle sum formulas. With 60 and 30 degrees the
        // cosine is 0.5 * 0.866 - 0.866 * 0.5 = 0 and the sine 0.866 * 0.866 + 0.5 * 0.5 = 1. The
        // new cosine waits in turnedC because the sine still needs the old one.
        const float turnedC = ownC * c - ownS * s;
        ownS = ownS * c + ownC * s;
        ownC = turnedC;
    }
    // Built from the cosine and sine, not from the summed rotation, whose own cosine could round
    // differently.
    line.local = AffineMatrix::TRS(line.localPosition, ownC, ownS, {1, 1, 1});
}

// Gives 2 to 11 events in time order with values between -scale and scale. Times are multiples of
// a quarter second, which floats hold exactly, so frames that move in sixteenths can land right on
// an event's start or end.
std::vector<ValueSet> RandomLayer(std::mt19937& random, size_t shapes, float scale) {
    std::uniform_real_distribution<float> value(-scale, scale);
    std::vector<ValueSet> layer;
    float t = static_cast<float>(random() % 3) - 1;
    for (int i = 2 + static_cast<int>(random() % 10); i > 0; --i) {
        // One length in five is 0, so events that start and end at the same moment are covered
        // too.
        const float end = t + static_cast<float>(random() % 5) * 0.25f;
        ValueSet& event = layer.emplace_back(t, end, value(random), value(random),
                                             static_cast<Ease>(random() % EaseUtility::kEaseCount));
        if (shapes > 0 && random() % 3 != 0) {
            // Now and then an index that names no shape.
            event.shape = static_cast<int32_t>(random() % (shapes + 1));
        }
        t = end + static_cast<float>(random() % 3) * 0.25f;
    }
    return layer;
}

// Lines in a forest of parents whose indices run either way, some turning with their parents;
// right angles and whole turns among the rotations.
Chart RandomChart(std::mt19937& random) {
    Chart chart;
    const size_t count = 2 + random() % 14;
    chart.judgeLineList.resize(count);
    // A shuffled rank per line. Parents are chosen by rank and not by index, so a parent may stand
    // before or after its child in the list.
    std::vector<size_t> rank(count);
    for (size_t i = 0; i < count; ++i) {
        rank[i] = i;
    }
    std::shuffle(rank.begin(), rank.end(), random);
    for (size_t l = 0; l < count; ++l) {
        JudgeLineSet& line = chart.judgeLineList[l];
        line.bpm = {{120, 0, 0}};
        line.speedEvents = {{0, 9999, 1}};
        const std::vector<EaseShape> shapes =
            testing_shapes::RandomEaseShapes(random, random() % 3, 0.2f, true);
        for (int k = 1 + static_cast<int>(random() % 2); k > 0; --k) {
            line.moveXEvents.push_back(RandomLayer(random, shapes.size(), 600));
            line.moveYEvents.push_back(RandomLayer(random, shapes.size(), 400));
            line.rotateEvents.push_back(RandomLayer(random, shapes.size(), 400));
        }
        // Layers add up, so this one shifts the whole rotation by 90 once time has passed -1.
        if (random() % 4 == 0) {
            line.rotateEvents.push_back({{-1, 100, 90, 90}});
        }
        line.alphaEvents.push_back(RandomLayer(random, shapes.size(), 1));
        // Left unset when there are no shapes, so that lines without a shape list are played as
        // well.
        if (!shapes.empty()) {
            line.easeShapes = shapes;
        }
        // A parent of lower rank, so that no chain loops.
        if (rank[l] > 0 && random() % 4 != 0) {
            const size_t parentRank = random() % rank[l];
            line.father =
                static_cast<int32_t>(std::find(rank.begin(), rank.end(), parentRank) - rank.begin());
            // Leaves all three states in the charts: true, false and not set.
            if (random() % 3 != 0) {
                line.rotateWithFather = random() % 2 == 0;
            }
        } else if (random() % 2 == 0) {
            line.father = -1;
        }
    }
    return chart;
}

// Comparing bits is stricter than ==, which takes 0 and -0 for equal. A failed ASSERT leaves only
// this helper, so callers have to ask for a fatal failure themselves.
void ExpectSame(float played, float direct, const char* what, size_t line, double now) {
    ASSERT_EQ(std::bit_cast<uint32_t>(played), std::bit_cast<uint32_t>(direct))
        << what << " of line " << line << " at " << now << ": " << played << " against " << direct;
}

void ExpectSame(const AffineMatrix& played, const AffineMatrix& direct, const char* what, size_t line,
                double now) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            ExpectSame(played.m[i][j], direct.m[i][j], what, line, now);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(LineFrame, LinesWithParentsAndShapesAreWhatTheDirectEvaluationGives) {
    std::mt19937 random(1515);
    for (int round = 0; round < 40; ++round) {
        const Chart chart = RandomChart(random);
        ASSERT_FALSE(FindParentProblem(chart.judgeLineList).has_value());
        PlayField field;
        field.Build(chart, {}, FieldSettings{});
        // The test sets nowTime by hand before each Step, so the clock must not run on by itself.
        field.state().phase = PlayPhase::Ended;
        std::vector<DirectLine> direct(chart.judgeLineList.size());
        for (size_t l = 0; l < direct.size(); ++l) {
            const JudgeLineSet& set = chart.judgeLineList[l];
            // EvaluateLayers takes one cursor for each layer. They are not reset later, so the
            // jump back in time meets cursors that are already advanced.
            direct[l].moveX.assign(set.moveXEvents.size(), 0);
            direct[l].moveY.assign(set.moveYEvents.size(), 0);
            direct[l].rotate.assign(set.rotateEvents.size(), 0);
            direct[l].alpha.assign(set.alphaEvents.size(), 0);
        }
        const std::vector<size_t> order = ParentsFirstOrder(chart.judgeLineList);
        FrameInput input;
        input.screenDelta = round % 2 == 0 ? 1.0f : 1.3f;
        // A root with a turn and unequal scales keeps world apart from local and makes the inverse
        // worth checking.
        input.rootWorld = AffineMatrix::TRS({0.25f, -0.5f, 0}, 7.5f, {1.1f, 0.9f, 1});
        input.view = {Vector2{-8, -5}, Vector2{8, -5}, Vector2{-8, 5}, Vector2{8, 5}};
        double now = -1.5;
        for (int frame = 0; frame < 200; ++frame) {
            // Steps are 0 to 3 sixteenths, so time sometimes stands still; frame 100 jumps back
            // two seconds.
            now += frame == 100 ? -2.0 : static_cast<double>(random() % 4) / 16;
            field.state().nowTime = now;
            field.Step(input);
            for (const size_t l : order) {
                const JudgeLineSet& set = chart.judgeLineList[l];
                Evaluate(set, direct[l], now, input.screenDelta);
                // A father of -1 means none, like an unset one; cast to size_t it would index far
                // outside the vector.
                if (set.father && *set.father >= 0) {
                    Follow(set, direct[l], direct[static_cast<size_t>(*set.father)], input.screenDelta);
                }
                // Comes after Follow, which replaces local.
                direct[l].world = input.rootWorld * direct[l].local;
                direct[l].toLocal = direct[l].world.Inverse();
            }
            for (size_t l = 0; l < direct.size(); ++l) {
                const LineState& played = field.lines()[l];
                const DirectLine& expected = direct[l];
                ExpectSame(played.playPosition.x, expected.playPosition.x, "x", l, now);
                ExpectSame(played.playPosition.y, expected.playPosition.y, "y", l, now);
                ExpectSame(played.localPosition.x, expected.localPosition.x, "local x", l, now);
                ExpectSame(played.rotation, expected.rotation, "rotation", l, now);
                ExpectSame(played.alpha, expected.opacity, "alpha", l, now);
                ExpectSame(played.local(), expected.local, "local matrix", l, now);
                ExpectSame(played.world(), expected.world, "world matrix", l, now);
                ExpectSame(played.toLocal(), expected.toLocal, "inverse", l, now);
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

} // namespace
} // namespace tovi
