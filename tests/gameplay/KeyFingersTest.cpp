// Keys as fingers in the play field's frame: what the core makes of keys that repeat, of more
// keys than fingers, and of a key that stops being reported.
#include "gameplay/PlayField.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace tovi {
namespace {

constexpr int kFps = 128;

NoteData MakeNote(NoteType type, double time, float x, double hold = 0) {
    NoteData n;
    n.type = type;
    n.time = time;
    n.holdTime = hold;
    n.positionX = x;
    n.speed = 1;
    n.size = 1;
    n.alpha = 1;
    n.visibleTime = 999999;
    return n;
}

struct Field {
    explicit Field(std::vector<NoteData> notes) {
        Chart chart;
        JudgeLineSet line;
        line.bpm = {{120, 0, 0}};
        line.speedEvents = {{0, 9999, 1}};
        line.moveYEvents = {{{0, 1, 0, 0}}};
        line.alphaEvents = {{{0, 1, 1, 1}}};
        line.notesAbove = std::move(notes);
        chart.numOfNotes = static_cast<int32_t>(line.notesAbove.size());
        chart.judgeLineList = {line};
        field.Build(chart, {}, FieldSettings{});
        field.progressControl().StartAudioAt(0);
        field.state().phase = PlayPhase::Running;
    }
    // Frames up to `frame`, each with the keys `keysAt` gives it.
    template <typename Keys>
    void RunTo(int frame, Keys keysAt) {
        for (; at <= frame; ++at) {
            FrameInput input;
            input.dspTime = static_cast<double>(at) / kFps;
            input.deltaTime = 1.0f / kFps;
            input.view = {Vector2{-8, -5}, Vector2{8, -5}, Vector2{-8, 5}, Vector2{8, 5}};
            keys = keysAt(at);
            input.keys = keys;
            field.Step(input);
        }
    }
    const GradeCounts& counts() const { return field.state().counts; }

    PlayField field;
    std::vector<KeyTouch> keys;
    int at{1};
};

TEST(KeyFingers, AKeyThatGoesDownAgainWhileDownMakesNoTouch) {
    // Clicks at 1 s and 1.25 s at one place; the key goes down at 1 s and keeps coming down
    // again every frame until 1.5 s, as a repeat reaching the core would.
    Field f({MakeNote(NoteType::Click, 1, 0), MakeNote(NoteType::Click, 1.25, 0)});
    f.RunTo(2 * kFps, [](int frame) {
        return frame >= kFps && frame < kFps * 3 / 2 ? std::vector<KeyTouch>{{4, TouchPhase::Began}}
                                                     : std::vector<KeyTouch>{};
    });
    EXPECT_EQ(f.counts().perfect, 1);
    EXPECT_EQ(f.counts().miss, 1);
}

TEST(KeyFingers, TenKeysAreTenFingersAndAnEleventhIsNone) {
    // Eleven clicks at 1 s side by side, more than a finger's reach apart.
    std::vector<NoteData> notes;
    for (int i = 0; i < 11; ++i) {
        notes.push_back(MakeNote(NoteType::Click, 1, static_cast<float>(i - 5) * 2.0f));
    }
    Field f(notes);
    f.RunTo(2 * kFps, [](int frame) {
        std::vector<KeyTouch> keys;
        if (frame == kFps) {
            for (int k = 0; k < 11; ++k) {
                keys.push_back({k, TouchPhase::Began});
            }
        }
        return keys;
    });
    EXPECT_EQ(f.counts().perfect, 10);
    EXPECT_EQ(f.counts().miss, 1);
}

TEST(KeyFingers, AHeldKeyThatIsNoLongerReportedLetsGo) {
    // A hold from 1 s to 2 s under a key: reported held to the end it is Perfect; no longer
    // reported from 1.5 s (a window that lost the keyboard) its touch ends and the hold is missed.
    struct Case {
        const char* name;
        int lastReported;
        int perfect;
        int miss;
    };
    const Case cases[] = {{"held", kFps * 5 / 2, 1, 0}, {"dropped", kFps * 3 / 2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field f({MakeNote(NoteType::Hold, 1, 1, 1)});
        f.RunTo(3 * kFps, [&c](int frame) {
            if (frame < kFps || frame > c.lastReported) {
                return std::vector<KeyTouch>{};
            }
            return std::vector<KeyTouch>{{7, frame == kFps ? TouchPhase::Began : TouchPhase::Stationary}};
        });
        EXPECT_EQ(f.counts().perfect, c.perfect);
        EXPECT_EQ(f.counts().miss, c.miss);
        EXPECT_EQ(f.field.keyFingers().held(), 0);
    }
}

} // namespace
} // namespace tovi
