// The schedule hands out every note that can be on: driving activation from it gives the same
// notes on, frame after frame, as checking every note every frame.
#include "gameplay/NoteSchedule.hpp"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace tovi {
namespace {

// The activation rule, straight from the note's distance.
bool On(const NoteSchedule::NoteInfo& n, const ScrollDistance& line, double now, float height) {
    // Fake notes are on at every moment, whatever their distance.
    if (n.fake) {
        return true;
    }
    const float d = n.speed * ScrollDistanceByWalk(line.speeds(), now, n.time);
    // The first half lets a note on when it is near enough or within its last second; the second
    // keeps it off while its distance is negative and its time has not come. At height 50, note
    // speed 12 and line speed 1, a note five seconds away has d = 60 and is off; at four seconds d
    // = 48 and it is on.
    return (d <= height || now > n.time - 1) && (d >= 0 || n.time < now);
}

std::vector<SpeedEvent> Speeds(std::mt19937& random, int shape) {
    std::uniform_real_distribution<float> length(0.2f, 4.0f);
    // Shape 2 may scroll backwards, so a note's distance can shrink and grow again.
    std::uniform_real_distribution<float> value(shape == 2 ? -2.0f : 0.0f, 6.0f);
    std::vector<SpeedEvent> speeds;
    float t = 0;
    for (int i = 0; i < 30; ++i) {
        const float end = t + length(random);
        // The last event runs to 9999 so that the speeds do not end before the notes do.
        speeds.push_back({t, i == 29 ? 9999.0f : end, value(random)});
        t = shape == 1 && i % 5 == 4 ? end + 0.5f : end; // shape 1 leaves gaps: not regular
    }
    return speeds;
}

TEST(NoteSchedule, ActivatesExactlyTheNotesTheRuleSwitchesOn) {
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        std::vector<ScrollDistance> lines;
        for (int l = 0; l < 4; ++l) {
            // Four lines in a row cover all three shapes in every round.
            lines.emplace_back(Speeds(random, (round + l) % 3));
        }
        // The pointers are taken once lines is full, since growing the vector would move what they
        // point to.
        std::vector<const ScrollDistance*> linePointers;
        for (const ScrollDistance& line : lines) {
            linePointers.push_back(&line);
        }
        std::vector<NoteSchedule::NoteInfo> notes;
        std::uniform_real_distribution<double> time(0, 60);
        const float speeds[] = {12, 12, 12, 3, 0.5f, 30, 0, -6};
        for (int i = 0; i < 400; ++i) {
            notes.push_back(
                {static_cast<int>(random() % 4), time(random), speeds[random() % 8], random() % 20 == 0});
        }
        const float height = round % 2 == 0 ? 50.0f : 8.0f;
        NoteSchedule schedule(notes, linePointers, height);

        std::set<int> on;
        std::set<int> judged;
        std::vector<int> candidates;
        for (double now = -0.5; now < 65; now += 1.0 / 15) {
            // The schedule was given pointers to these lines, so they are brought to the frame's
            // time before Collect.
            for (ScrollDistance& line : lines) {
                line.SetNow(now);
            }
            // Notes more than 0.2 s past are judged and gone.
            for (size_t i = 0; i < notes.size(); ++i) {
                if (!notes[i].fake && notes[i].time < now - 0.2) {
                    judged.insert(static_cast<int>(i));
                    on.erase(static_cast<int>(i));
                }
            }
            candidates.clear();
            schedule.Collect(now, candidates, [&](int n) { return judged.count(n) == 0; });
            // Notes already on are looked at again even if Collect does not name them, so Collect
            // has to name those that may come on, not those that go off.
            std::set<int> looked(candidates.begin(), candidates.end());
            looked.insert(on.begin(), on.end());
            // Runs over a copy, because the loop changes the on set.
            for (const int n : looked) {
                const auto& info = notes[static_cast<size_t>(n)];
                if (On(info, lines[static_cast<size_t>(info.line)], now, height)) {
                    on.insert(n);
                } else {
                    on.erase(n);
                }
            }
            for (size_t i = 0; i < notes.size(); ++i) {
                const int n = static_cast<int>(i);
                if (notes[i].fake || judged.count(n) != 0) {
                    continue;
                }
                // Compares both ways: a note Collect failed to name shows up as off while the rule
                // has it on, and one left on too long as the reverse.
                ASSERT_EQ(on.count(n) != 0,
                          On(notes[i], lines[static_cast<size_t>(notes[i].line)], now, height))
                    << "round " << round << " now " << now << " note " << n << " time " << notes[i].time
                    << " speed " << notes[i].speed << " line " << notes[i].line;
            }
        }
    }
}

TEST(NoteSchedule, KeepsTimeOrderAndFakes) {
    ScrollDistance line({{0, 9999, 1}});
    NoteSchedule schedule({{0, 3, 12, false}, {0, 1, 12, true}, {0, 2, 12, false}, {0, 1, 12, false}},
                          {&line}, 50);
    const std::vector<int> order(schedule.byTime().begin(), schedule.byTime().end());
    // Notes 1 and 3 share time 1 and keep their index order; the fake note is part of the time
    // order too.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 0}));
    EXPECT_EQ(std::vector<int>(schedule.fakeNotes().begin(), schedule.fakeNotes().end()),
              std::vector<int>{1});
}

} // namespace
} // namespace tovi
