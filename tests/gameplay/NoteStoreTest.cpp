// The store hands a frame every note it has to look at: any note within a second of its time or
// past it, and any note that the activation rule switches on and that can be on screen, on
// lines of every shape; each once, in the line's drawing order.
#include "gameplay/NoteStore.hpp"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace tovi {
namespace {

// Thirty events of 0.2 to 4 seconds, the last stretched to 9999 so that every note time has a
// speed after it. Shape 0 runs without gaps, shape 1 has pauses and shape 2 may run backwards.
std::vector<SpeedEvent> Speeds(std::mt19937& random, int shape) {
    std::uniform_real_distribution<float> length(0.2f, 4.0f);
    std::uniform_real_distribution<float> value(shape == 2 ? -2.0f : 0.0f, 6.0f);
    std::vector<SpeedEvent> speeds;
    float t = 0;
    for (int i = 0; i < 30; ++i) {
        const float end = t + length(random);
        speeds.push_back({t, i == 29 ? 9999.0f : end, value(random)});
        t = shape == 1 && i % 5 == 4 ? end + 0.5f : end; // shape 1 leaves gaps: not regular
    }
    return speeds;
}

// Can the note's picture (or a hold's body) reach into the screen's band of line-local heights?
bool CanBeSeen(const Note& note, const LineState& line, const NoteStore::Query& q,
               NoteStore::ScreenSpan screen) {
    // Reads the distance from the line's state, so the line must have been evaluated for the
    // frame's time first.
    const float d = note.speed * line.GetSpeedDistance(note.time);
    // Below mirrors the distance but not the offset: with yOffset 2 and d 3, a note above sits at
    // 5 and one below at -1.
    const float y = note.direction == Direction::Above ? note.yOffset + d : note.yOffset - d;
    // With the test's query, a note of size 2 reaches 1.2 * 0.234 * 2 = 0.56 to either side.
    const float reach = q.pictureReach * q.noteScale * note.size;
    float low = y - reach;
    float high = y + reach;
    // A hold's body moves one edge only: the upper one above the line, the lower one below it.
    if (note.isHold()) {
        const float body = std::abs(line.HoldArea(note.time, note.time + note.holdTime)) * note.speed * 0.5f;
        (note.direction == Direction::Above ? high : low) +=
            note.direction == Direction::Above ? body : -body;
    }
    // Two ranges overlap when each begins before the other ends; just touching counts as seen.
    return high >= screen.low && low <= screen.high;
}

// The activation rule as seen from a line already evaluated for now. A note of speed 0 has d = 0
// all the time, so both halves hold and it is on throughout. A fast note can be beyond the height
// and still be on in its last second.
bool On(const Note& note, const LineState& line, double now, float height) {
    if (note.isFake) {
        return true;
    }
    const float d = note.speed * line.GetSpeedDistance(note.time);
    return (d <= height || now > note.time - 1) && (d >= 0 || note.time < now);
}

TEST(NoteStore, HandsOutEveryNoteAFrameMustLookAt) {
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        Chart chart;
        std::uniform_real_distribution<double> time(0, 60);
        // Speed 0 never leaves the line and -6 comes from the other side; both break the simple
        // picture of notes that approach steadily.
        const float speeds[] = {12, 12, 12, 3, 0.5f, 30, 0, -6};
        for (int l = 0; l < 4; ++l) {
            JudgeLineSet line;
            line.bpm = {{120, 0, 0}};
            line.speedEvents = Speeds(random, (round + l) % 3);
            for (int i = 0; i < 100; ++i) {
                NoteData n;
                n.type = static_cast<NoteType>(random() % 4);
                n.time = time(random);
                // Holds last 0.5, 1.5, 2.5 or 3.5 seconds; other kinds have no length.
                n.holdTime = n.type == NoteType::Hold ? 0.5 + (random() % 4) : 0;
                n.speed = speeds[random() % 8];
                n.isFake = random() % 10 == 0;
                n.yOffset = random() % 5 == 0 ? 2.0f : 0.0f;
                n.size = random() % 3 == 0 ? 2.0f : 1.0f;
                (random() % 3 == 0 ? line.notesBelow : line.notesAbove).push_back(n);
            }
            chart.judgeLineList.push_back(line);
        }
        std::vector<LineState> lines;
        for (const JudgeLineSet& set : chart.judgeLineList) {
            lines.emplace_back(set, LineLook{});
        }
        NoteStore store;
        store.Build(chart, lines);
        NoteStore::Query query;
        query.showNoteHeight = round % 2 == 0 ? 50.0f : 8.0f;
        query.pictureReach = 1.2f;
        query.noteScale = 0.234f;
        // A screen band that moves across the lines as the play goes.
        for (double now = -0.5; now < 65; now += 1.0 / 15) {
            query.now = now;
            // The band stays 10 high while its lower edge swings between -7 and 1, so notes enter
            // and leave it by the band's motion as well as by their own.
            const NoteStore::ScreenSpan screen{static_cast<float>(-3 + 4 * std::sin(now)),
                                               static_cast<float>(7 + 4 * std::sin(now))};
            for (size_t l = 0; l < lines.size(); ++l) {
                // Must come before Collect and before On and CanBeSeen, which all work with the
                // line as it stands at now.
                lines[l].Evaluate(now, FCAP::AllPerfect, 1);
                // Notes more than 0.2 s past (their holds' ends for holds) are judged and gone.
                for (Note& note : store.notes(l)) {
                    // A hold at 10 s lasting 2.5 s goes only after 12.7 s. Fake notes go by the
                    // same rule here.
                    if (note.time + note.holdTime < now - 0.2) {
                        note.gone = true;
                    }
                }
                const std::span<const int32_t> looked = store.Collect(l, query, screen);
                const std::set<int32_t> seen(looked.begin(), looked.end());
                // The set drops repeats, so equal sizes mean that no index came twice.
                ASSERT_EQ(seen.size(), looked.size()) << "each note once";
                for (size_t i = 1; i < looked.size(); ++i) {
                    ASSERT_LT(store.notes(l)[static_cast<size_t>(looked[i - 1])].order,
                              store.notes(l)[static_cast<size_t>(looked[i])].order);
                }
                const auto notes = store.notes(l);
                for (size_t n = 0; n < notes.size(); ++n) {
                    const Note& note = notes[n];
                    // Checked first, because a gone note is past its time and would otherwise
                    // count as one that must be handed out.
                    if (note.gone) {
                        ASSERT_EQ(seen.count(static_cast<int32_t>(n)), 0u);
                        continue;
                    }
                    // The check runs one way: the store may hand out more notes than needed, but
                    // not fewer. Any note less than a second ahead or already past is required
                    // even when it is off screen, since it may still have to be judged.
                    const bool must = note.time < now + 1 || (On(note, lines[l], now, query.showNoteHeight) &&
                                                              CanBeSeen(note, lines[l], query, screen));
                    if (must) {
                        ASSERT_EQ(seen.count(static_cast<int32_t>(n)), 1u)
                            << "round " << round << " now " << now << " line " << l << " time " << note.time
                            << " speed " << note.speed;
                    }
                }
            }
        }
    }
}

TEST(NoteStore, KeepsTimeOrderHighlightsAndCounts) {
    Chart chart;
    JudgeLineSet a;
    a.speedEvents = {{0, 9999, 1}};
    auto note = [](double time, bool fake) {
        NoteData n;
        n.time = time;
        n.isFake = fake;
        return n;
    };
    a.notesAbove = {note(3, false), note(1, true)};
    a.notesBelow = {note(2, false)};
    // The copy keeps the speed events; both note lists are replaced below.
    JudgeLineSet b = a;
    b.notesAbove = {note(1.0005, false)};
    b.notesBelow = {};
    chart.judgeLineList = {a, b};
    std::vector<LineState> lines;
    for (const JudgeLineSet& set : chart.judgeLineList) {
        lines.emplace_back(set, LineLook{});
    }
    NoteStore store;
    store.Build(chart, lines);
    // The notes at 3, 2 and 1.0005 are real; the one at 1 is the only fake.
    EXPECT_EQ(store.realNotes(), 3);
    EXPECT_EQ(store.fakeNotes(), 1);
    std::vector<double> times;
    for (const Note& n : store.notes(0)) {
        times.push_back(n.time);
    }
    EXPECT_EQ(times, (std::vector<double>{1, 2, 3})) << "a line's notes by time";
    // Drawing order is the chart's: above first, then below.
    EXPECT_EQ(store.notes(0)[0].order, 1);
    // The note at 2 s is the first one below and follows the two above, so its order is 2,
    // although by time it stands at index 1.
    EXPECT_EQ(store.notes(0)[1].order, 2);
    EXPECT_EQ(store.notes(0)[2].order, 0);
    // Notes within 0.001 s across lines, fake ones included, are highlighted.
    EXPECT_TRUE(store.notes(0)[0].highlight);
    // 1 and 1.0005 are 0.0005 apart and light each other up across the lines, though one is fake.
    // The note at 2 s has no neighbour closer than 0.9995.
    EXPECT_TRUE(store.notes(1)[0].highlight);
    EXPECT_FALSE(store.notes(0)[1].highlight);
    std::vector<double> byTime;
    for (const NoteStore::NoteRef ref : store.byTime()) {
        byTime.push_back(store.at(ref).time);
    }
    // One list over both lines, the fake note included; at() turns each reference back into its
    // note.
    EXPECT_EQ(byTime, (std::vector<double>{1, 1.0005, 2, 3}));
}

} // namespace
} // namespace tovi
