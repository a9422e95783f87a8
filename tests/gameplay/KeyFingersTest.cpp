// Keys as fingers in the play field's frame: what the core makes of keys that repeat, of more
// keys than fingers, of a key let go while it rests on a hold, and of presses between frames.
#include "StillLineChart.hpp"
#include "gameplay/PlayField.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace tovi {
namespace {

constexpr int kFps = 128;

using testing::MakeNote;

struct Field {
    explicit Field(std::vector<NoteData> notes) {
        field.Build(testing::StillLineChart(std::move(notes)), {}, FieldSettings{});
        field.progressControl().StartAudioAt(0);
        field.state().phase = PlayPhase::Running;
    }
    // Frames up to `frame`; `keys` are key events in game time, taken as their frames reach them.
    void RunTo(int frame, const std::vector<PlayInputEvent>& keys) {
        for (; at <= frame; ++at) {
            FrameInput input;
            input.dspTime = static_cast<double>(at) / kFps;
            input.deltaTime = 1.0f / kFps;
            input.view = {Vector2{-8, -5}, Vector2{8, -5}, Vector2{-8, 5}, Vector2{8, 5}};
            input.scripted = std::span(keys).subspan(next);
            field.Step(input);
            next += field.scriptedTaken();
        }
    }
    const GradeCounts& counts() const { return field.state().counts; }

    PlayField field;
    int at{1};
    size_t next{0};
};

PlayInputEvent Key(double time, int key, TouchPhase phase) {
    PlayInputEvent e;
    e.source = PlayInputEvent::Source::Key;
    e.id = key;
    e.time = time;
    e.phase = phase;
    return e;
}

TEST(KeyFingers, AKeyThatGoesDownAgainWhileDownMakesNoTouch) {
    // Clicks at 1 s and 1.25 s at one place; the key goes down at 1 s and keeps coming down
    // again every frame until 1.5 s, as a repeat reaching the core would.
    Field f({MakeNote(NoteType::Click, 1, 0), MakeNote(NoteType::Click, 1.25, 0)});
    std::vector<PlayInputEvent> keys;
    for (int frame = kFps; frame < kFps * 3 / 2; ++frame) {
        keys.push_back(Key(static_cast<double>(frame) / kFps, 4, TouchPhase::Began));
    }
    f.RunTo(2 * kFps, keys);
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
    std::vector<PlayInputEvent> keys;
    for (int k = 0; k < 11; ++k) {
        keys.push_back(Key(1, k, TouchPhase::Began));
    }
    f.RunTo(2 * kFps, keys);
    EXPECT_EQ(f.counts().perfect, 10);
    EXPECT_EQ(f.counts().miss, 1);
}

TEST(KeyFingers, TwoPressesBetweenTwoFramesAreTwoFingers) {
    // Two clicks at one place, 4 ms apart, and one key pressed twice between the same two frames:
    // each press takes its note, at its own time.
    Field f({MakeNote(NoteType::Click, 1, 0), MakeNote(NoteType::Click, 1.004, 0)});
    const double frame = 1.0 / kFps;
    f.RunTo(2 * kFps,
            {Key(1 - frame / 2, 4, TouchPhase::Began), Key(1 - frame / 2 + 0.001, 4, TouchPhase::Ended),
             Key(1 - frame / 2 + 0.002, 4, TouchPhase::Began), Key(1.1, 4, TouchPhase::Ended)});
    EXPECT_EQ(f.counts().perfect, 2);
    EXPECT_EQ(f.counts().miss, 0);
}

TEST(KeyFingers, AHeldKeyLetGoEndsItsTouch) {
    // A hold from 1 s to 2 s under a key: held to the end it is Perfect; let go at 1.5 s (as when
    // a window loses the keyboard) its touch ends and the hold is missed.
    struct Case {
        const char* name;
        double letGo;
        int perfect;
        int miss;
    };
    const Case cases[] = {{"held", 2.5, 1, 0}, {"let go", 1.5, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field f({MakeNote(NoteType::Hold, 1, 1, 1)});
        f.RunTo(3 * kFps, {Key(1, 7, TouchPhase::Began), Key(c.letGo, 7, TouchPhase::Canceled)});
        EXPECT_EQ(f.counts().perfect, c.perfect);
        EXPECT_EQ(f.counts().miss, c.miss);
        EXPECT_EQ(f.field.keyFingers().held(), 0);
    }
}

} // namespace
} // namespace tovi
