/*
 * Builds chart texts in three formats by appending to one string in a single forward pass, with no
 * JSON library, so commas and closing brackets are placed by hand. Each generator seeds its own
 * random source from the shape. The bulk event lists and the notes are spread evenly over a
 * 1200-beat song, while positions, easings and note types are drawn at random. The draws of one
 * text share one sequence, so adding, dropping or moving a draw changes the text after it.
 */
#include "HeavyTexts.hpp"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace tovi::bench {
namespace {

// A beat as [whole, numerator, denominator].
std::string Frac(double beat) {
    // Cuts down to a sixteenth: 2.8 gives whole 2 and 0.8 * 16 = 12.8, cut to 12, so [2,12,16].
    // The callers pass beats of zero or more, which keeps the numerator within 0 to 15.
    const auto whole = static_cast<int>(beat);
    const int sixteenths = static_cast<int>((beat - whole) * 16);
    char text[48];
    std::snprintf(text, sizeof text, "[%d,%d,16]", whole, sixteenths);
    return text;
}

std::string Number(std::mt19937& random, int low, int high) {
    // Draws in whole tenths, both bounds included, so one decimal digit is exact and no
    // floating-point printing is involved.
    std::uniform_int_distribution<int> value(low * 10, high * 10);
    const int v = value(random);
    char text[32];
    // The sign is written apart because integer division loses it near zero: -5 has v / 10 == 0,
    // yet must read "-0.5".
    std::snprintf(text, sizeof text, "%s%d.%d", v < 0 ? "-" : "", std::abs(v / 10), std::abs(v % 10));
    return text;
}

// Appends a complete JSON array of eased events, "[]" when `events` is 0. Each event fills the
// first three quarters of its step and leaves a gap before the next: 9 events over 1200 beats have
// a step of 133.33, so event 1 runs from [133,5,16] to [233,5,16].
void ValueEvents(std::string& out, std::mt19937& random, int events, double beats, int low, int high) {
    out += '[';
    const double step = beats / events;
    for (int i = 0; i < events; ++i) {
        if (i > 0) {
            out += ',';
        }
        out += R"({"easingType":)" + std::to_string(1 + random() % 29) + R"(,"start":)" +
               Number(random, low, high) + R"(,"end":)" + Number(random, low, high) + R"(,"startTime":)" +
               Frac(i * step) + R"(,"endTime":)" + Frac((i + 0.75) * step) + R"(,"linkgroup":0})";
    }
    out += ']';
}

} // namespace

std::string GenerateHeavyRPE(const HeavyRPEShape& shape) {
    std::mt19937 random(shape.seed);
    const double beats = 1200;
    std::string out;
    // Takes 12 MiB at once to spare the repeated copying of a growing string. A longer text still
    // works, it only grows again.
    out.reserve(12 << 20);
    out += R"({"BPMList":[)";
    for (int g = 0; g < shape.tempoGroups; ++g) {
        // Tempos cycle through 120 to 180 in tens, so neighbouring groups always differ. With 32
        // groups they lie 37.5 beats apart, the second at [37,8,16].
        out += std::string(g ? "," : "") + R"({"bpm":)" + std::to_string(120 + g % 7 * 10) +
               R"(,"startTime":)" + Frac(beats * g / shape.tempoGroups) + "}";
    }
    out +=
        R"(],"META":{"RPEVersion":140,"background":"bg.png","charter":"bench","name":"Heavy","offset":50,"song":"song.ogg"},)";
    out += R"("judgeLineGroup":["Default"],"judgeLineList":[)";
    // Whole division drops the remainder: 40000 notes on 300 lines make 133 a line, 39900 in all.
    // `lines` must not be 0.
    const int notesPerLine = shape.notes / shape.lines;
    for (int l = 0; l < shape.lines; ++l) {
        out +=
            std::string(l ? "," : "") + R"({"Group":0,"Name":"Untitled","Texture":"line.png","isCover":1,)";
        out += R"("eventLayers":[)";
        for (int j = 0; j < shape.layers; ++j) {
            out += std::string(j ? "," : "") + "{";
            out += R"("speedEvents":[)";
            // Only layer 0 gets ramps; the other layers still carry the key, with an empty array.
            // With 12 ramps they start 100 beats apart, so ramps of 8 beats do not overlap.
            if (j == 0) {
                for (int r = 0; r < shape.ramps; ++r) {
                    const double start = r * beats / shape.ramps;
                    // The literal after the end value begins with ".5" and so completes the
                    // number: ramp 0 goes from 5 to 10.5, ramp 5 from 10 to 6.5. A whole start can
                    // thus never equal its end, and no ramp is flat.
                    out += std::string(r ? "," : "") + R"({"start":)" + std::to_string(5 + r % 9) +
                           R"(,"end":)" + std::to_string(6 + (r + 4) % 9) + R"(.5,"startTime":)" +
                           Frac(start) + R"(,"endTime":)" + Frac(start + shape.rampBeats) +
                           R"(,"linkgroup":0})";
                }
            }
            out += R"(],"moveXEvents":)";
            ValueEvents(out, random, shape.eventsPerLayer, beats, -675, 675);
            out += R"(,"moveYEvents":)";
            ValueEvents(out, random, shape.eventsPerLayer, beats, -450, 450);
            out += R"(,"rotateEvents":)";
            ValueEvents(out, random, shape.eventsPerLayer, beats, -180, 180);
            out += R"(,"alphaEvents":)";
            ValueEvents(out, random, shape.eventsPerLayer, beats, 0, 255);
            out += "}";
        }
        out += "]";
        // The first `customLines` lines carry the extended object; it holds random scale events
        // but one fixed colour and one fixed text event.
        if (l < shape.customLines) {
            out += R"(,"extended":{"scaleXEvents":)";
            ValueEvents(out, random, shape.eventsPerLayer, beats, 0, 3);
            out += R"(,"scaleYEvents":)";
            ValueEvents(out, random, shape.eventsPerLayer, beats, 0, 3);
            out +=
                R"(,"colorEvents":[{"easingType":1,"start":[255,0,0],"end":[0,0,255],"startTime":[0,0,1],"endTime":[8,0,1]}],)";
            // The last brace closes the whole "extended" object, so a further extended list has to
            // go before this one.
            out +=
                R"("textEvents":[{"easingType":1,"start":"3","end":"0","startTime":[0,0,1],"endTime":[4,0,1]}]})";
        }
        out += R"(,"notes":[)";
        for (int n = 0; n < notesPerLine; ++n) {
            // Puts each note in the middle of its slot: with 133 notes the first falls on beat
            // 4.51, written [4,8,16].
            const double beat = beats * (n + 0.5) / notesPerLine;
            const int type = 1 + static_cast<int>(random() % 4);
            // Type 2 is the held note and ends 2 beats after its start; the other types end where
            // they start.
            out += std::string(n ? "," : "") + R"({"above":)" + std::to_string(1 + random() % 2) +
                   R"(,"alpha":255,"startTime":)" + Frac(beat) + R"(,"endTime":)" +
                   Frac(type == 2 ? beat + 2 : beat) + R"(,"isFake":0,"positionX":)" +
                   Number(random, -600, 600) + R"(,"size":1.0,"speed":1.0,"type":)" + std::to_string(type) +
                   R"(,"visibleTime":999999.0,"yOffset":0.0})";
        }
        out += R"(],"numOfNotes":)" + std::to_string(notesPerLine) + "}";
    }
    out += "]}";
    return out;
}

std::string GenerateHeavyPEC(const HeavyPECShape& shape) {
    std::mt19937 random(shape.seed);
    const double beats = 1200;
    std::string out;
    out.reserve(6 << 20);
    char row[160];
    // Appends as many characters as snprintf reports. That is the untruncated length, so a row has
    // to fit in the 160 characters of `row`.
    auto add = [&](int length) { out.append(row, static_cast<size_t>(length)); };
    out += "150\n";
    for (int g = 0; g < shape.tempoGroups; ++g) {
        add(std::snprintf(row, sizeof row, "bp %.3f %d\n", beats * g / shape.tempoGroups, 120 + g % 7 * 10));
    }
    std::uniform_int_distribution<int> x(0, 2048);
    std::uniform_int_distribution<int> y(0, 1400);
    for (int l = 0; l < shape.lines; ++l) {
        const double step = beats / shape.eventsPerLine;
        for (int e = 0; e < shape.eventsPerLine; ++e) {
            const double from = e * step;
            const double to = (e + 0.75) * step;
            // Drawn for every event, though only the "cm" and "cr" rows write it. Moving it into
            // those cases would shift all later draws.
            const auto ease = static_cast<int>(1 + random() % 29);
            // The event count is shared among seven commands in turn, not given to each. With 1000
            // events the step is 1.2 beats, so event 2 is a "cm" from 2.400 to 3.300.
            switch (e % 7) {
            case 0:
                // Speeds run from 5 to 13. The case comes up at every seventh event, and as 7 and
                // 9 share no factor, all nine values occur in turn: 5, 12, 10 and so on.
                add(std::snprintf(row, sizeof row, "cv %d %.3f %d\n", l, from, 5 + e % 9));
                break;
            case 1:
                add(std::snprintf(row, sizeof row, "cp %d %.3f %d %d\n", l, from, x(random), y(random)));
                break;
            case 2:
                add(std::snprintf(row, sizeof row, "cm %d %.3f %.3f %d %d %d\n", l, from, to, x(random),
                                  y(random), ease));
                break;
            case 3:
                add(std::snprintf(row, sizeof row, "cd %d %.3f %d\n", l, from,
                                  static_cast<int>(random() % 360)));
                break;
            case 4:
                add(std::snprintf(row, sizeof row, "cr %d %.3f %.3f %d %d\n", l, from, to,
                                  static_cast<int>(random() % 360), ease));
                break;
            case 5:
                add(std::snprintf(row, sizeof row, "ca %d %.3f %d\n", l, from,
                                  static_cast<int>(random() % 256)));
                break;
            default:
                add(std::snprintf(row, sizeof row, "cf %d %.3f %.3f %d\n", l, from, to,
                                  static_cast<int>(random() % 256)));
                break;
            }
        }
    }
    for (int n = 0; n < shape.notes; ++n) {
        const auto kind = static_cast<int>(1 + random() % 4);
        // Notes are spaced over the whole chart and not line by line, so their times rise through
        // the list while the line is random. All `notes` are written, with no remainder dropped.
        const double beat = beats * (n + 0.5) / shape.notes;
        const auto line = static_cast<int>(random() % static_cast<unsigned>(shape.lines));
        const int position = static_cast<int>(random() % 2048) - 1024;
        const auto side = static_cast<int>(1 + random() % 2);
        // Only kind 2 has a second time, its end 2 beats later. The "#" and "&" rows follow each
        // note in both branches.
        if (kind == 2) {
            add(std::snprintf(row, sizeof row, "n2 %d %.3f %.3f %d %d 0\n# 1.00\n& 1.00\n", line, beat,
                              beat + 2, position, side));
        } else {
            add(std::snprintf(row, sizeof row, "n%d %d %.3f %d %d 0\n# 1.00\n& 1.00\n", kind, line, beat,
                              position, side));
        }
    }
    return out;
}

std::string GenerateHeavyOrvane(const HeavyOrvaneShape& shape) {
    std::mt19937 random(shape.seed);
    // In thirty-seconds of a beat.
    const int span = 1200 * 32;
    std::string out = R"({"formatVersion":3,"offset":0.125,"numOfNotes":)" + std::to_string(shape.notes) +
                      R"(,"judgeLineList":[)";
    const int notesPerLine = shape.notes / shape.lines;
    // Whole thirty-seconds: 38400 / 600 = 64, or 2 beats an event. Events touch, each ending where
    // the next starts; a count that does not divide the span leaves a short uncovered tail.
    const int step = span / shape.eventsPerLine;
    // Writes one event list with a leading comma, so it must follow another member of the line's
    // object. `move` adds the second pair of values.
    auto events = [&](const char* key, bool move) {
        out += std::string(",\"") + key + "\":[";
        for (int e = 0; e < shape.eventsPerLine; ++e) {
            out += std::string(e ? "," : "") + R"({"startTime":)" + std::to_string(e * step) +
                   R"(,"endTime":)" + std::to_string((e + 1) * step) + R"(,"start":)" + Number(random, 0, 1) +
                   R"(,"end":)" + Number(random, 0, 1);
            if (move) {
                out += R"(,"start2":)" + Number(random, 0, 1) + R"(,"end2":)" + Number(random, 0, 1);
            }
            out += "}";
        }
        out += "]";
    };
    for (int l = 0; l < shape.lines; ++l) {
        out += std::string(l ? "," : "") + R"({"bpm":)" + std::to_string(120 + l % 7 * 10) +
               R"(,"numOfNotes":)" + std::to_string(notesPerLine) + R"(,"speedEvents":[)";
        for (int e = 0; e < shape.eventsPerLine; ++e) {
            out += std::string(e ? "," : "") + R"({"startTime":)" + std::to_string(e * step) +
                   R"(,"endTime":)" + std::to_string((e + 1) * step) + R"(,"value":)" + Number(random, 1, 3) +
                   R"(,"floorPosition":)" + std::to_string(e) + "}";
        }
        out += R"(],"notesAbove":[)";
        for (int n = 0; n < notesPerLine; ++n) {
            const int type = 1 + static_cast<int>(random() % 4);
            // Multiplying before dividing avoids drift: note 1332 of 1333 lands at 38371, while
            // steps rounded to 28 would put it at 37296. The product fits an int for n up to
            // 55,924. The held type is 3 here, not 2, and lasts 32 units, one beat.
            out += std::string(n ? "," : "") + R"({"type":)" + std::to_string(type) + R"(,"time":)" +
                   std::to_string(span * n / notesPerLine) + R"(,"positionX":)" + Number(random, -8, 8) +
                   R"(,"holdTime":)" + std::to_string(type == 3 ? 32 : 0) +
                   R"(,"speed":1.0,"floorPosition":)" + Number(random, 0, 900) + "}";
        }
        // All notes go above the line. There is no trailing comma, because `events` brings its
        // own.
        out += R"(],"notesBelow":[])";
        events("judgeLineDisappearEvents", false);
        events("judgeLineMoveEvents", true);
        events("judgeLineRotateEvents", false);
        out += "}";
    }
    out += "]}";
    return out;
}

} // namespace tovi::bench
