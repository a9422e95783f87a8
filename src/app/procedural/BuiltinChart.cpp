#include "app/procedural/BuiltinChart.hpp"

#include "app/procedural/BuiltinSong.hpp"
#include "chart/EaseUtility.hpp"
#include "chart/JsonWriter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovi::builtin {
namespace {

using Ease = EaseUtility::Ease;

// Orvane times are thirty-seconds of a beat.
constexpr float Units(double beat) {
    return static_cast<float>(beat * 32);
}

enum class Kind { Tap = 1, Drag = 2, Hold = 3, Flick = 4 };

struct Note {
    Kind kind;
    double beat;
    float x;
    double holdBeats{0};
};

struct Event {
    double from;
    double to;
    float start;
    float end;
    float start2{0};
    float end2{0};
    Ease ease{Ease::Linear};
};

struct SpeedStep {
    double from;
    double to;
    float value;
};

struct Line {
    std::vector<SpeedStep> speeds;
    std::vector<Note> above;
    std::vector<Note> below;
    std::vector<Event> moves; // start / end: x fraction, start2 / end2: y fraction
    std::vector<Event> rotations;
    std::vector<Event> alphas;

    float SpeedAt(double beat) const {
        for (const SpeedStep& s : speeds) {
            if (s.from < beat && beat < s.to) {
                return s.value;
            }
        }
        return 1;
    }
};

// A value held or eased between keyframes, written as contiguous events from beat 0.
class Track {
public:
    explicit Track(float initial) : value_(initial) {}
    // Eases from the current value to `to` over [from, until]; holds the value before it.
    Track& To(double from, double until, float to, Ease ease = Ease::InOutSine) {
        if (from > at_) {
            events_.push_back({at_, from, value_, value_});
        }
        events_.push_back({from, until, value_, to, 0, 0, ease});
        value_ = to;
        at_ = until;
        return *this;
    }
    std::vector<Event> Finish(double end) {
        if (end > at_) {
            events_.push_back({at_, end, value_, value_});
        }
        return events_;
    }

private:
    float value_;
    double at_{0};
    std::vector<Event> events_;
};

// Moves need both axes in one event: merge an x track and a y track on shared breakpoints.
std::vector<Event> MergeMoves(const std::vector<Event>& x, const std::vector<Event>& y) {
    std::vector<double> cuts;
    for (const auto* track : {&x, &y}) {
        for (const Event& e : *track) {
            cuts.push_back(e.from);
            cuts.push_back(e.to);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    auto valueAt = [](const std::vector<Event>& track, double beat, bool& eased, Ease& ease) {
        for (const Event& e : track) {
            if (e.from <= beat && beat <= e.to) {
                eased = e.start != e.end;
                ease = e.ease;
                const double span = e.to - e.from;
                const float a = span > 0 ? static_cast<float>((beat - e.from) / span) : 1.0f;
                return e.start + (e.end - e.start) * EaseUtility::Evaluate(e.ease, a, 1, 0, 0);
            }
        }
        return track.empty() ? 0.5f : track.back().end;
    };
    std::vector<Event> merged;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double a = cuts[i];
        const double b = cuts[i + 1];
        const double mid = (a + b) / 2;
        bool xEased = false;
        bool yEased = false;
        Ease xEase = Ease::Linear;
        Ease yEase = Ease::Linear;
        valueAt(x, mid, xEased, xEase);
        valueAt(y, mid, yEased, yEase);
        bool ignored = false;
        Ease ignoredEase = Ease::Linear;
        // The tracks never ease both axes at once, so one ease serves the merged event.
        merged.push_back(
            {a, b, valueAt(x, a + 1e-9, ignored, ignoredEase), valueAt(x, b - 1e-9, ignored, ignoredEase),
             valueAt(y, a + 1e-9, ignored, ignoredEase), valueAt(y, b - 1e-9, ignored, ignoredEase),
             xEased   ? xEase
             : yEased ? yEase
                      : Ease::Linear});
    }
    return merged;
}

float PitchX(int midi) {
    return static_cast<float>(midi - 77) * 0.75f;
}

// The chorus melody from a beat on: long notes as holds, the rest as taps, placed by pitch.
void AddMelody(std::vector<Note>& notes, double startBeat) {
    for (const MelodyNote& note : ChorusMelody()) {
        const double at = startBeat + note.beat;
        if (note.length >= 2) {
            notes.push_back({Kind::Hold, at, PitchX(note.midi), note.length * 0.75});
        } else {
            notes.push_back({Kind::Tap, at, PitchX(note.midi)});
        }
    }
}

constexpr double kEnd = kBars * kBeatsPerBar + 8;

Line MainLine() {
    Line line;
    line.speeds = {{0, 48, 1.0f}, {48, 80, 1.2f}, {80, 112, 1.5f}, {112, 128, 0.7f}, {128, 100000, 1.3f}};

    // Position: low and swaying, to the centre for the chorus and breakdown, then low again.
    Track x(0.5f);
    for (int bar = 4; bar < 12; bar += 2) {
        x.To(bar * 4.0, bar * 4.0 + 4, bar % 4 == 0 ? 0.42f : 0.58f);
    }
    x.To(48, 52, 0.5f).To(112, 120, 0.44f).To(120, 126, 0.5f);
    Track y(0.22f);
    y.To(78, 80, 0.5f, Ease::InOutQuad).To(126, 128, 0.22f, Ease::InOutQuad);
    line.moves = MergeMoves(x.Finish(kEnd), y.Finish(kEnd));

    Track rotation(0);
    for (int bar = 12; bar < 20; ++bar) {
        rotation.To(bar * 4.0, bar * 4.0 + 4, bar % 2 == 0 ? 6.0f : -6.0f);
    }
    rotation.To(80, 84, 0).To(96, 100, -4).To(100, 104, 4).To(104, 108, 0);
    rotation.To(112, 120, 20, Ease::InOutCubic).To(120, 127, 0, Ease::InOutCubic);
    line.rotations = rotation.Finish(kEnd);

    Track alpha(0);
    alpha.To(0, 4, 1, Ease::Linear).To(112, 116, 0.6f).To(124, 128, 1).To(158, 164, 0, Ease::Linear);
    line.alphas = alpha.Finish(kEnd);

    // Intro: a few taps on the kicks of bars 2 and 3.
    for (int beat : {8, 10, 12, 14}) {
        line.above.push_back({Kind::Tap, static_cast<double>(beat), beat % 4 == 0 ? -2.0f : 2.0f});
    }
    // Verse: taps on the beat, a drag run every other bar, a flick to close each four bars.
    for (int bar = 4; bar < 12; ++bar) {
        const double b = bar * 4.0;
        for (int beat = 0; beat < 4; ++beat) {
            if (bar % 4 == 3 && beat == 3) {
                line.above.push_back({Kind::Flick, b + 3, 0});
                continue;
            }
            line.above.push_back({Kind::Tap, b + beat, static_cast<float>(((bar + beat) % 4) - 1.5) * 2.2f});
        }
        if (bar % 2 == 1) {
            for (int s = 0; s < 4; ++s) {
                line.above.push_back({Kind::Drag, b + 1.25 + s * 0.125, 3.0f - s * 0.6f});
            }
        }
    }
    // Build: eighth-note taps, holds on the long pad chords, flicks on the snares near the end.
    for (int bar = 12; bar < 20; ++bar) {
        const double b = bar * 4.0;
        if (bar == 14 || bar == 16) {
            line.above.push_back({Kind::Hold, b, -3.0f, 2});
            line.above.push_back({Kind::Tap, b + 2.5, 2.5f});
            line.above.push_back({Kind::Tap, b + 3, 1.0f});
            line.above.push_back({Kind::Tap, b + 3.5, -0.5f});
            continue;
        }
        if (bar == 19) {
            line.above.push_back({Kind::Tap, b, 0});
            line.above.push_back({Kind::Tap, b + 1, 0});
            for (int k = 0; k < 8; ++k) {
                line.above.push_back({Kind::Drag, b + 2 + k * 0.25, -3.5f + k});
            }
            continue;
        }
        for (int e = 0; e < 8; ++e) {
            const double at = b + e * 0.5;
            if (bar == 18 && (e == 2 || e == 6)) {
                line.above.push_back({Kind::Flick, at, e == 2 ? -2.5f : 2.5f});
            } else {
                line.above.push_back({Kind::Tap, at, static_cast<float>(std::sin(at * 0.9) * 4.0)});
            }
        }
    }
    // Chorus, line in the centre: the melody from above, kicks and long holds from below.
    for (int bar = 20; bar < 28; ++bar) {
        const double b = bar * 4.0;
        if (bar % 2 == 0) {
            line.below.push_back({Kind::Hold, b + 2, bar % 4 == 0 ? -5.0f : 5.0f, 1.5});
        }
        line.below.push_back({Kind::Tap, b, bar % 4 < 2 ? 4.5f : -4.5f});
        if (bar == 23 || bar == 27) {
            line.below.push_back({Kind::Flick, b + 3.5, 0});
        }
    }
    AddMelody(line.above, 80);
    // Breakdown: slow holds on both sides with the chord changes.
    for (int bar = 28; bar < 32; ++bar) {
        const double b = bar * 4.0;
        (bar % 2 == 0 ? line.above : line.below).push_back({Kind::Hold, b, bar % 2 == 0 ? -2.0f : 2.0f, 3});
        if (bar < 31) {
            line.above.push_back({Kind::Tap, b + 3.5, 0});
        }
    }
    // Finale, low again: the melody, with drags filling bars 36 and 37.
    AddMelody(line.above, 128);
    for (int bar = 36; bar < 38; ++bar) {
        for (int s = 0; s < 8; ++s) {
            line.above.push_back({Kind::Drag, bar * 4.0 + 0.25 + s * 0.5, -6.0f + s * 1.5f});
        }
    }
    line.above.push_back({Kind::Hold, 156, 0, 2});
    return line;
}

// A side line in the finale: stood upright on the left, its notes fly in from the right.
Line SideLine() {
    Line line;
    line.speeds = {{0, 100000, 1.0f}};
    Track x(0.1f);
    Track y(0.5f);
    line.moves = MergeMoves(x.Finish(kEnd), y.Finish(kEnd));
    Track rotation(-90);
    line.rotations = rotation.Finish(kEnd);
    Track alpha(0);
    alpha.To(124, 128, 1, Ease::Linear).To(158, 164, 0, Ease::Linear);
    line.alphas = alpha.Finish(kEnd);

    for (int bar = 32; bar < 39; ++bar) {
        const double b = bar * 4.0;
        // The chord at each bar start: with the main line's melody note on the same beat.
        line.above.push_back({Kind::Tap, b, bar % 2 == 0 ? -2.0f : 2.0f});
        line.above.push_back({Kind::Tap, b + 2, bar % 2 == 0 ? 1.5f : -1.5f});
        if (bar % 4 == 3) {
            line.above.push_back({Kind::Flick, b + 3.5, 0});
        }
    }
    line.above.push_back({Kind::Tap, 156, 0});
    return line;
}

// A faint line turning once round during the chorus; it carries no notes.
Line TurningLine() {
    Line line;
    line.speeds = {{0, 100000, 1.0f}};
    Track x(0.5f);
    Track y(0.5f);
    line.moves = MergeMoves(x.Finish(kEnd), y.Finish(kEnd));
    Track rotation(0);
    rotation.To(80, 112, 360, Ease::Linear);
    line.rotations = rotation.Finish(kEnd);
    Track alpha(0);
    alpha.To(78, 82, 0.3f, Ease::Linear).To(108, 112, 0, Ease::Linear);
    line.alphas = alpha.Finish(kEnd);
    return line;
}

void WriteEvents(JsonWriter& out, const char* key, const std::vector<Event>& events) {
    out.Key(key);
    out.BeginArray();
    for (const Event& e : events) {
        out.BeginObject();
        out.Key("startTime");
        out.Number(Units(e.from));
        out.Key("endTime");
        out.Number(Units(e.to));
        out.Key("start");
        out.Number(e.start);
        out.Key("end");
        out.Number(e.end);
        out.Key("start2");
        out.Number(e.start2);
        out.Key("end2");
        out.Number(e.end2);
        out.Key("ease");
        out.Int(static_cast<int>(e.ease));
        out.EndObject();
    }
    out.EndArray();
}

void WriteNotes(JsonWriter& out, const char* key, const Line& line, const std::vector<Note>& notes) {
    out.Key(key);
    out.BeginArray();
    for (const Note& n : notes) {
        out.BeginObject();
        out.Key("type");
        out.Int(static_cast<int>(n.kind));
        out.Key("time");
        out.Int(std::lround(n.beat * 32));
        out.Key("positionX");
        out.Number(n.x);
        out.Key("holdTime");
        out.Number(Units(n.holdBeats));
        // A hold's file speed is its body speed; the reader divides by the line speed at the
        // hold's middle, so the body scrolls with the taps.
        out.Key("speed");
        out.Number(n.kind == Kind::Hold ? line.SpeedAt(n.beat + n.holdBeats / 2) : 1.0f);
        out.Key("floorPosition");
        out.Number(0.0f);
        out.EndObject();
    }
    out.EndArray();
}

} // namespace

std::string BuildBuiltinChart() {
    const Line lines[] = {MainLine(), SideLine(), TurningLine()};
    int64_t notes = 0;
    for (const Line& line : lines) {
        notes += static_cast<int64_t>(line.above.size() + line.below.size());
    }
    JsonWriter out;
    out.BeginObject();
    out.Key("formatVersion");
    out.Int(3);
    out.Key("offset");
    out.Number(0.0f);
    out.Key("numOfNotes");
    out.Int(notes);
    out.Key("judgeLineList");
    out.BeginArray();
    for (const Line& line : lines) {
        out.BeginObject();
        out.Key("bpm");
        out.Number(static_cast<float>(kBpm));
        out.Key("numOfNotes");
        out.Int(static_cast<int64_t>(line.above.size() + line.below.size()));
        out.Key("speedEvents");
        out.BeginArray();
        for (const SpeedStep& s : line.speeds) {
            out.BeginObject();
            out.Key("startTime");
            out.Number(Units(s.from));
            out.Key("endTime");
            out.Number(Units(s.to));
            out.Key("value");
            out.Number(s.value);
            out.EndObject();
        }
        out.EndArray();
        WriteNotes(out, "notesAbove", line, line.above);
        WriteNotes(out, "notesBelow", line, line.below);
        WriteEvents(out, "judgeLineMoveEvents", line.moves);
        WriteEvents(out, "judgeLineRotateEvents", line.rotations);
        WriteEvents(out, "judgeLineDisappearEvents", line.alphas);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
    return out.Take();
}

} // namespace tovi::builtin
