#include "app/ChartSummary.hpp"

#include "chart/JsonWriter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tovi {
namespace {

int64_t CountLayered(const LayeredEvents& layers) {
    int64_t count = 0;
    for (const auto& layer : layers) {
        count += static_cast<int64_t>(layer.size());
    }
    return count;
}

void CountNotes(const std::vector<NoteData>& notes, ChartSummary& summary) {
    for (const NoteData& note : notes) {
        ++summary.notes;
        ++(note.isFake ? summary.fakeNotes : summary.realNotes);
        switch (note.type) {
        case NoteType::Click:
            ++summary.click;
            break;
        case NoteType::Drag:
            ++summary.drag;
            break;
        case NoteType::Hold:
            ++summary.hold;
            break;
        case NoteType::Flick:
            ++summary.flick;
            break;
        }
        summary.lastNoteEnd = std::max(summary.lastNoteEnd, note.time + note.holdTime);
    }
}

std::string Seconds(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f s", value);
    return text;
}

} // namespace

ChartSummary Summarize(const Chart& chart) {
    ChartSummary summary;
    summary.chartVersion = chart.chartVersion;
    summary.offset = chart.offset;
    summary.declaredNotes = chart.numOfNotes;
    summary.lines = static_cast<int64_t>(chart.judgeLineList.size());
    EventCounts& events = summary.events;
    for (const JudgeLineSet& line : chart.judgeLineList) {
        CountNotes(line.notesAbove, summary);
        CountNotes(line.notesBelow, summary);
        summary.tempoGroups += static_cast<int64_t>(line.bpm.size());
        events.speed += static_cast<int64_t>(line.speedEvents.size());
        events.moveX += CountLayered(line.moveXEvents);
        events.moveY += CountLayered(line.moveYEvents);
        events.rotate += CountLayered(line.rotateEvents);
        events.alpha += CountLayered(line.alphaEvents);
        if (line.useCustom) {
            ++summary.linesWithCustomEvents;
        }
        if (line.customSet) {
            events.scaleX += static_cast<int64_t>(line.customSet->scaleXEvents.size());
            events.scaleY += static_cast<int64_t>(line.customSet->scaleYEvents.size());
            events.color += static_cast<int64_t>(line.customSet->colorEvents.size());
            events.paint += static_cast<int64_t>(line.customSet->paintEvents.size());
            events.text += static_cast<int64_t>(line.customSet->textEvents.size());
        }
    }
    return summary;
}

std::string FormatSummaryText(const ChartSummary& s) {
    std::string text;
    auto line = [&text](const std::string& label, const std::string& value) {
        text += label;
        text += ": ";
        text += value;
        text += '\n';
    };
    auto n = [](int64_t value) { return std::to_string(value); };
    line("Version", s.chartVersion.empty() ? "(none)" : s.chartVersion);
    line("Offset", Seconds(s.offset));
    line("Lines", n(s.lines) + (s.linesWithCustomEvents > 0
                                    ? " (" + n(s.linesWithCustomEvents) + " with extended events)"
                                    : std::string()));
    line("Notes", n(s.notes) + " (real " + n(s.realNotes) + ", fake " + n(s.fakeNotes) + "; declared " +
                      n(s.declaredNotes) + ")");
    line("Kinds",
         "click " + n(s.click) + ", drag " + n(s.drag) + ", hold " + n(s.hold) + ", flick " + n(s.flick));
    line("Last note end", Seconds(s.lastNoteEnd));
    line("Tempo groups", n(s.tempoGroups));
    const EventCounts& e = s.events;
    line("Events", "speed " + n(e.speed) + ", moveX " + n(e.moveX) + ", moveY " + n(e.moveY) + ", rotate " +
                       n(e.rotate) + ", alpha " + n(e.alpha));
    line("Extended events", "scaleX " + n(e.scaleX) + ", scaleY " + n(e.scaleY) + ", color " + n(e.color) +
                                ", paint " + n(e.paint) + ", text " + n(e.text));
    return text;
}

std::string FormatSummaryJson(const ChartSummary& s) {
    JsonWriter out;
    out.BeginObject();
    out.Key("chartVersion");
    out.String(s.chartVersion);
    out.Key("offset");
    out.Number(s.offset);
    out.Key("lines");
    out.Int(s.lines);
    out.Key("linesWithCustomEvents");
    out.Int(s.linesWithCustomEvents);
    out.Key("notes");
    out.BeginObject();
    const std::pair<const char*, int64_t> notes[] = {
        {"declared", s.declaredNotes},
        {"total", s.notes},
        {"real", s.realNotes},
        {"fake", s.fakeNotes},
        {"click", s.click},
        {"drag", s.drag},
        {"hold", s.hold},
        {"flick", s.flick},
    };
    for (const auto& [key, value] : notes) {
        out.Key(key);
        out.Int(value);
    }
    out.EndObject();
    out.Key("lastNoteEnd");
    // Two huge finite note times can add up to infinity, which JSON has no word for.
    if (std::isfinite(s.lastNoteEnd)) {
        out.Number(s.lastNoteEnd);
    } else {
        out.Null();
    }
    out.Key("tempoGroups");
    out.Int(s.tempoGroups);
    out.Key("events");
    out.BeginObject();
    const EventCounts& e = s.events;
    const std::pair<const char*, int64_t> events[] = {
        {"speed", e.speed}, {"moveX", e.moveX},   {"moveY", e.moveY},   {"rotate", e.rotate},
        {"alpha", e.alpha}, {"scaleX", e.scaleX}, {"scaleY", e.scaleY}, {"color", e.color},
        {"paint", e.paint}, {"text", e.text},
    };
    for (const auto& [key, value] : events) {
        out.Key(key);
        out.Int(value);
    }
    out.EndObject();
    out.EndObject();
    return out.Take();
}

} // namespace tovi
