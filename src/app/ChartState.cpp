/*
 * Plays a chart without a window up to a given time and reports where its lines and notes stand.
 * ProbeChartState builds a PlayField and steps it frame by frame, then ProbeField copies the
 * field's state into a plain ChartStateProbe. The two Format functions only read that probe, as
 * text or as JSON. The probe's effects are not filled in here; both formats add them when the
 * probe carries some.
 */
#include "app/ChartState.hpp"

#include "app/ChartSource.hpp"
#include "app/EffectsReport.hpp"
#include "chart/JsonWriter.hpp"
#include "chart/LineParents.hpp"
#include "gameplay/Hold.hpp"
#include "gameplay/JudgementLine.hpp"
#include "gameplay/Note.hpp"
#include "play/LinePicture.hpp"
#include "play/PackInfo.hpp"

#include <cmath>
#include <iomanip>
#include <memory>
#include <sstream>

namespace tovi {
namespace {

// Half the size of the view in world units. The shape is fixed at 16:9, which gives a half width
// of about 8.89, so a probe does not depend on any window.
constexpr float kHalfHeight = 5.0f;
constexpr float kHalfWidth = kHalfHeight * 16.0f / 9.0f;

const char* KindName(NoteType type) {
    switch (type) {
    case NoteType::Click:
        return "click";
    case NoteType::Drag:
        return "drag";
    case NoteType::Hold:
        return "hold";
    case NoteType::Flick:
        return "flick";
    }
    // Reached only by a value outside the enum; a case for each kind lets the compiler warn when
    // one is added.
    return "click";
}

// The look the play scene's line template gives every line.
LineLook TemplateLook() {
    LineLook look;
    look.spriteScale = {5393.2583f, JudgementLine::kLineScaleY};
    look.AP = {1.0f, 0.93f, 0.55f, 1};
    look.FC = {0.62f, 0.85f, 1.0f, 1};
    look.hasCustomText = true;
    return look;
}

// The corners go bottom left, bottom right, top left, top right, around the world's origin.
FrameInput Frame(double now, float delta) {
    FrameInput input;
    input.dspTime = now;
    input.deltaTime = delta;
    input.view = {Vector2{-kHalfWidth, -kHalfHeight}, Vector2{kHalfWidth, -kHalfHeight},
                  Vector2{-kHalfWidth, kHalfHeight}, Vector2{kHalfWidth, kHalfHeight}};
    return input;
}

// Adds the notes still to come that lie behind a covering line, marked as covered. ProbeField
// calls it after copying the shown notes, so they stand at the end of the list.
void AddCovered(PlayField& field, double now, ChartStateProbe& probe) {
    const float reach = field.settings().showNoteHeight;
    const bool byTail = field.settings().holdPartialCover;
    for (size_t l = 0; l < field.store().lineCount(); ++l) {
        const LineState& line = field.lines()[l];
        if (!line.cover) {
            continue;
        }
        for (const Note& note : field.store().notes(l)) {
            // Written as a negated comparison, so a note is left out from its own time on, and
            // also when that time is not a number.
            if (note.gone || note.isFake || !(now < note.time)) {
                continue;
            }
            // Positive while the note is on its approach side of the line, negative once it is
            // behind it.
            const float distance = note.speed * line.GetSpeedDistance(note.time);
            // Covered by its tail, a hold whose tail is above the line shows its part above it.
            if (byTail && note.isHold() && Hold::TailDistance(note, line) > 0) {
                continue;
            }
            // Only notes within the field's note height behind the line are reported. With no
            // offset, a distance of -2 puts a note of the upper side at y -2 and one of the lower
            // side at y 2, in the line's own space; the line's matrix then gives the world place.
            if (distance < 0 && -distance <= reach) {
                const float y =
                    note.direction == Direction::Above ? note.yOffset + distance : note.yOffset - distance;
                const Vector3 world = line.world().MultiplyPoint({note.positionX, y, 0});
                probe.notes.push_back({static_cast<int32_t>(l), note.type, world.x, world.y, note.alpha,
                                       field.noteScale() * note.size, 0, true});
            }
        }
    }
}

// Values that would round to zero at four digits are made exactly zero, so -0.00001 prints as
// "0.0000" and not as "-0.0000".
std::string Number(float value) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(4) << (std::abs(value) < 5e-5f ? 0.0f : value);
    return out.str();
}

// JSON has no way to write infinity or NaN, so those become null and the output stays valid.
void JsonNumber(JsonWriter& out, float value) {
    if (std::isfinite(value)) {
        out.Number(value);
    } else {
        out.Null();
    }
}

} // namespace

ChartStateProbe ProbeChartState(const Chart& chart, double at, const PackInfo* pack, int fps) {
    // Checked before Build, so a chart with bad line parents ends in a message and is never
    // played. No path is put in front, as only the chart is known here.
    if (const std::optional<std::string> problem = FindParentProblem(chart.judgeLineList)) {
        throw ChartSourceError("Chart read error : " + *problem);
    }
    auto field = std::make_unique<PlayField>();
    // One look for each line, in the chart's order. Only lines marked as GIF have their picture
    // loaded, for its frame delays; if that fails, the line keeps the plain look.
    std::vector<LineLook> looks(chart.judgeLineList.size(), TemplateLook());
    for (size_t l = 0; l < looks.size(); ++l) {
        if (chart.judgeLineList[l].isGif.value_or(false)) {
            if (const LinePicture own = LoadLinePicture(chart.judgeLineList[l]); own.frames) {
                looks[l].frameDelays = own.frames->delays;
            }
        }
    }
    // The setting must be in place before Build; AddCovered later reads it back from the field to
    // decide about holds.
    FieldSettings settings;
    settings.holdPartialCover = HoldsCoveredByTail(pack);
    field->Build(chart, looks, settings);
    // The field's clock is left out: every frame is placed at its exact time.
    field->state().phase = PlayPhase::Ended;
    // fps must be above zero: a negative step would lead away from the wanted time and the loop
    // would not end.
    const double step = 1.0 / fps;
    double now = 0;
    // Every frame from 0 on is stepped, without a jump, so the work grows with the time asked for:
    // 60 s at 60 fps takes 3601 steps.
    for (int64_t frame = 0;; ++frame) {
        // Multiplied out from the frame number, so rounding errors do not add up, and cut to the
        // exact time at the end. For 1.01 s at 60 fps, frame 60 is at 1.0 and frame 61, due at
        // 1.0167, is placed at 1.01 and is the last.
        now = std::min(at, static_cast<double>(frame) * step);
        field->state().nowTime = now;
        field->Step(Frame(now, static_cast<float>(step)));
        // Tested after the step, so a time of 0 or below still gets one. The negated form also
        // ends the loop when the time is not a number.
        if (!(now < at)) {
            break;
        }
    }
    return ProbeField(*field, now);
}

// Takes the field as its last step left it and does not step it. The given time should be that of
// this step, since AddCovered compares the notes with it.
ChartStateProbe ProbeField(PlayField& field, double at) {
    ChartStateProbe probe;
    probe.at = at;
    const std::span<const LineState> lines = field.lines();
    for (size_t l = 0; l < lines.size(); ++l) {
        const LineState& line = lines[l];
        // The origin of the line's own space, taken through its matrix, is the line's place in the
        // world.
        const Vector3 place = line.world().MultiplyPoint({0, 0, 0});
        probe.lines.push_back({static_cast<int32_t>(l), place.x, place.y, line.rotation, line.alpha,
                               line.spriteScale.x, line.spriteScale.y, line.color,
                               line.showsText ? line.text() : std::string(), line.zOrder, line.gifFrame,
                               line.gifFrames()});
    }
    for (const ShownNote& shown : field.shownNotes()) {
        const LineState& line = lines[static_cast<size_t>(shown.line)];
        // Shown notes are placed relative to their line, so they need the same matrix to be
        // comparable with the lines.
        const Vector3 world = line.world().MultiplyPoint(shown.position);
        probe.notes.push_back(
            {shown.line, shown.type, world.x, world.y, shown.alpha, shown.scale.x, shown.skew, false});
    }
    AddCovered(field, at, probe);
    return probe;
}

// One row for each line and note. Text, GIF frame, skew and cover are written only where they
// apply, and the colour goes without its alpha, which the JSON form includes.
std::string FormatChartStateText(const ChartStateProbe& probe) {
    std::ostringstream out;
    out << "At " << probe.at << " s: " << probe.lines.size() << " lines, " << probe.notes.size()
        << " notes\n";
    for (const LineProbe& line : probe.lines) {
        out << "line " << line.index << ": x " << Number(line.x) << ", y " << Number(line.y) << ", rotation "
            << Number(line.rotation) << ", alpha " << Number(line.alpha) << ", scale " << Number(line.scaleX)
            << " x " << Number(line.scaleY) << ", colour " << Number(line.color.r) << " "
            << Number(line.color.g) << " " << Number(line.color.b) << ", order " << line.zOrder;
        if (!line.text.empty()) {
            out << ", text \"" << line.text << '"';
        }
        // A negative frame number means that the line has no GIF frame to show; the JSON form
        // writes null for it.
        if (line.gifFrame >= 0) {
            out << ", frame " << line.gifFrame << " of " << line.gifFrames;
        }
        out << '\n';
    }
    for (const NoteProbe& note : probe.notes) {
        out << "note on line " << note.line << ": " << KindName(note.type) << ", x " << Number(note.x)
            << ", y " << Number(note.y) << ", alpha " << Number(note.alpha) << ", size " << Number(note.size)
            << (note.skew != 0 ? ", skew " + Number(note.skew) : std::string())
            << (note.covered ? ", covered" : "") << '\n';
    }
    std::string text = out.str();
    if (probe.effects) {
        AppendEffectsStateText(text, *probe.effects, probe.at);
    }
    return text;
}

// Unlike the text, each object has the same keys whatever the values are, so a program reading it
// need not test for missing ones. Numbers are not cut to four digits here.
std::string FormatChartStateJson(const ChartStateProbe& probe) {
    JsonWriter out;
    out.BeginObject();
    out.Key("at");
    out.Number(probe.at);
    out.Key("lines");
    out.BeginArray();
    for (const LineProbe& line : probe.lines) {
        out.BeginObject();
        out.Key("index");
        out.Int(line.index);
        for (const auto& [key, value] :
             {std::pair{"x", line.x}, std::pair{"y", line.y}, std::pair{"rotation", line.rotation},
              std::pair{"alpha", line.alpha}, std::pair{"scaleX", line.scaleX},
              std::pair{"scaleY", line.scaleY}}) {
            out.Key(key);
            JsonNumber(out, value);
        }
        out.Key("color");
        out.BeginArray();
        for (const float channel : {line.color.r, line.color.g, line.color.b, line.color.a}) {
            JsonNumber(out, channel);
        }
        out.EndArray();
        out.Key("text");
        out.String(line.text);
        out.Key("zOrder");
        out.Int(line.zOrder);
        out.Key("gifFrame");
        if (line.gifFrame >= 0) {
            out.Int(line.gifFrame);
        } else {
            out.Null();
        }
        out.Key("gifFrames");
        out.Int(line.gifFrames);
        out.EndObject();
    }
    out.EndArray();
    out.Key("notes");
    out.BeginArray();
    for (const NoteProbe& note : probe.notes) {
        out.BeginObject();
        out.Key("line");
        out.Int(note.line);
        out.Key("kind");
        out.String(KindName(note.type));
        for (const auto& [key, value] :
             {std::pair{"x", note.x}, std::pair{"y", note.y}, std::pair{"alpha", note.alpha},
              std::pair{"size", note.size}, std::pair{"skew", note.skew}}) {
            out.Key(key);
            JsonNumber(out, value);
        }
        out.Key("covered");
        out.Bool(note.covered);
        out.EndObject();
    }
    out.EndArray();
    // Called even when there are no effects, with a null pointer, whereas the text form skips its
    // call.
    WriteEffectsStateJson(out, probe.effects.get(), probe.at);
    out.EndObject();
    return out.Take();
}

} // namespace tovi
