/*
 * Counts what a chart holds in one walk over its judge lines and turns the result into labelled
 * text or into one JSON object. Summarize for a ChartSource runs the plain chart's Summarize
 * first, then adds the source itself and the check of its videos. Both formatters work from the
 * finished ChartSummary and count nothing themselves, so a new figure is gathered in Summarize and
 * then written in each of them. What belongs to a file or folder, such as the digest, the effects
 * and the pack keys, is written only when `source` is set.
 */
#include "app/ChartSummary.hpp"

#include "chart/JsonWriter.hpp"
#include "util/Utf8Text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tovi {
namespace {

// Sums the events over the layers, so empty layers add nothing: layers of 3, 0 and 2 events give
// 5.
int64_t CountLayered(const LayeredEvents& layers) {
    int64_t count = 0;
    for (const auto& layer : layers) {
        count += static_cast<int64_t>(layer.size());
    }
    return count;
}

// Adds to the totals already in `summary` and resets nothing, because Summarize calls it twice for
// each line, for the notes above and then for those below.
void CountNotes(const std::vector<NoteData>& notes, ChartSummary& summary) {
    for (const NoteData& note : notes) {
        ++summary.notes;
        // The conditional yields the counter itself, not a copy, so the increment lands in the
        // summary. Each note goes into exactly one of the two, which keeps real + fake equal to
        // `notes`.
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
        // The latest end need not belong to the latest note: a hold at 10 s lasting 2.5 s ends at
        // 12.5 s and outlasts a click at 11 s. Fake notes count here too.
        summary.lastNoteEnd = std::max(summary.lastNoteEnd, note.time + note.holdTime);
    }
}

// File names need not be UTF-8; JSON text must be.
void Text(JsonWriter& out, const std::string& value) {
    out.String(ReplaceInvalidUtf8(value));
}

// Writes null for a missing value, so that a reader can tell it from a text that is present but
// empty.
void OptionalString(JsonWriter& out, const std::optional<std::string>& value) {
    if (value) {
        Text(out, *value);
    } else {
        out.Null();
    }
}

// Three decimals and the unit: 1.5 becomes "1.500 s".
std::string Seconds(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f s", value);
    return text;
}

} // namespace

// `declaredNotes` is copied from the chart while `notes` is counted from the lines, so the two may
// differ and both are reported.
ChartSummary Summarize(const Chart& chart) {
    ChartSummary summary;
    summary.chartVersion = chart.chartVersion;
    summary.offset = chart.offset;
    summary.declaredNotes = chart.numOfNotes;
    summary.lines = static_cast<int64_t>(chart.judgeLineList.size());
    summary.newer = ListNewerFields(chart);
    EventCounts& events = summary.events;
    for (const JudgeLineSet& line : chart.judgeLineList) {
        CountNotes(line.notesAbove, summary);
        CountNotes(line.notesBelow, summary);
        summary.tempoGroups += static_cast<int64_t>(line.bpm.size());
        summary.tempoGroupsLargest =
            std::max(summary.tempoGroupsLargest, static_cast<int64_t>(line.bpm.size()));
        // The four kinds may have different numbers of layers, and the largest stands for the
        // line: 4 layers of moveX and 1 of alpha count as 4. A line with no layers at all is
        // entered under 0.
        const size_t layers = std::max({line.moveXEvents.size(), line.moveYEvents.size(),
                                        line.rotateEvents.size(), line.alphaEvents.size()});
        // A count met for the first time starts at zero in the map, and the map's ascending keys
        // give both formatters their order.
        ++summary.layersPerLine[static_cast<int64_t>(layers)];
        events.speed += static_cast<int64_t>(line.speedEvents.size());
        events.moveX += CountLayered(line.moveXEvents);
        events.moveY += CountLayered(line.moveYEvents);
        events.rotate += CountLayered(line.rotateEvents);
        events.alpha += CountLayered(line.alphaEvents);
        // The flag and the set are looked at separately: a line whose flag is off still has the
        // events of its customSet counted below.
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

// `source.chart` must be set, as it is dereferenced unchecked. The summary keeps its own copy of
// the source, so the formatters do not need the caller's.
ChartSummary Summarize(const ChartSource& source) {
    ChartSummary summary = Summarize(*source.chart);
    summary.source = source;
    if (source.effects) {
        summary.videos = CheckVideos(*source.effects);
    }
    return summary;
}

std::string FormatSummaryText(const ChartSummary& s) {
    std::string text;
    // Appends one "label: value" row to `text`; nearly all the output goes through it, in the
    // order of the calls.
    auto line = [&text](const std::string& label, const std::string& value) {
        text += label;
        text += ": ";
        text += value;
        text += '\n';
    };
    auto n = [](int64_t value) { return std::to_string(value); };
    if (s.source) {
        const ChartSource& source = *s.source;
        // The file is named only for a level folder, where the path the user gave does not tell
        // which file was picked.
        if (source.folder) {
            line("Chart file", source.chartFile);
        }
        line("Format",
             std::string(ChartFormatName(source.detected.format)) + " (rule " + source.detected.rule + ")");
    }
    line("Version", s.chartVersion.empty() ? "(none)" : s.chartVersion);
    line("Offset", Seconds(s.offset));
    line("Lines", n(s.lines) + (s.linesWithCustomEvents > 0
                                    ? " (" + n(s.linesWithCustomEvents) + " with extended events)"
                                    : std::string()));
    std::string layers;
    // With 3 lines of one layer and 1 line of four, this gives "1 on 3 lines, 4 on 1 line".
    for (const auto& [count, lines] : s.layersPerLine) {
        layers +=
            (layers.empty() ? "" : ", ") + n(count) + " on " + n(lines) + (lines == 1 ? " line" : " lines");
    }
    line("Layers per line", layers.empty() ? "(no lines)" : layers);
    line("Notes", n(s.notes) + " (real " + n(s.realNotes) + ", fake " + n(s.fakeNotes) + "; declared " +
                      n(s.declaredNotes) + ")");
    line("Kinds",
         "click " + n(s.click) + ", drag " + n(s.drag) + ", hold " + n(s.hold) + ", flick " + n(s.flick));
    line("Duration", Seconds(s.lastNoteEnd) + " (last note end)");
    line("Tempo groups", n(s.tempoGroups) + " (longest list on one line: " + n(s.tempoGroupsLargest) + ")");
    const EventCounts& e = s.events;
    line("Events", "speed " + n(e.speed) + ", moveX " + n(e.moveX) + ", moveY " + n(e.moveY) + ", rotate " +
                       n(e.rotate) + ", alpha " + n(e.alpha));
    line("Extended events", "scaleX " + n(e.scaleX) + ", scaleY " + n(e.scaleY) + ", color " + n(e.color) +
                                ", paint " + n(e.paint) + ", text " + n(e.text));
    auto names = [](const std::vector<std::string>& list) {
        std::string joined;
        for (const std::string& name : list) {
            joined += (joined.empty() ? "" : ", ") + name;
        }
        return joined.empty() ? std::string("none") : joined;
    };
    // One test governs both rows, because the unsupported fields are a part of the used ones. A
    // chart with newer fields that are all honoured shows "none" in the second row.
    if (!s.newer.used.empty()) {
        line("Newer fields", names(s.newer.used));
        line("Not supported", names(s.newer.unsupported));
    }
    if (s.source) {
        const ChartSource& source = *s.source;
        line("MD5", source.md5);
        if (source.namedIllustration) {
            line("Named illustration", *source.namedIllustration);
        }
        if (source.folder) {
            line("Illustration", source.illustrationFile.value_or("none found"));
        }
        // The row count is given for a PEC chart even when it is 0; for other formats the heading
        // is left out.
        if (source.detected.format == ChartFormat::PEC) {
            line("PEC bad rows", n(static_cast<int64_t>(source.pecBadRows.size())));
            for (const PECBadRow& row : source.pecBadRows) {
                text += "  row " + std::to_string(row.row) + ": " + row.Describe() + "\n";
            }
        }
        AppendEffectsText(text, source.effects.get(), s.videos);
        if (source.pack) {
            AppendPackKeysText(text, *source.pack);
        }
    }
    return text;
}

// Keys are written in a fixed order. Without a source its keys are missing altogether, while with
// one an absent picture name or pack is still written, as null.
std::string FormatSummaryJson(const ChartSummary& s) {
    JsonWriter out;
    out.BeginObject();
    if (s.source) {
        out.Key("format");
        out.String(ChartFormatName(s.source->detected.format));
        out.Key("rule");
        // The rule is a single character, made into a string of length one because JSON has no
        // character type.
        out.String(std::string(1, s.source->detected.rule));
        out.Key("chartFile");
        Text(out, s.source->chartFile);
    }
    out.Key("chartVersion");
    Text(out, s.chartVersion);
    out.Key("offset");
    out.Number(s.offset);
    out.Key("lines");
    out.Int(s.lines);
    out.Key("linesWithCustomEvents");
    out.Int(s.linesWithCustomEvents);
    out.Key("layersPerLine");
    out.BeginObject();
    for (const auto& [count, lines] : s.layersPerLine) {
        // JSON allows only strings as keys, so the layer count is turned into text: {"1": 3, "4":
        // 1}.
        out.Key(std::to_string(count));
        out.Int(lines);
    }
    out.EndObject();
    out.Key("notes");
    out.BeginObject();
    // The pairs fix both the key names and their order in the output; a new note count needs only
    // another row here.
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
    // Two huge finite note times can add up to infinity, which JSON has no word for.
    for (const char* key : {"lastNoteEnd", "duration"}) {
        // Both keys carry the same value, since the chart's duration is the end of its last note.
        out.Key(key);
        if (std::isfinite(s.lastNoteEnd)) {
            out.Number(s.lastNoteEnd);
        } else {
            out.Null();
        }
    }
    out.Key("tempoGroups");
    out.Int(s.tempoGroups);
    out.Key("tempoGroupsLargest");
    out.Int(s.tempoGroupsLargest);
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
    // The pairs hold pointers, so the lists are not copied. Unlike the text form, both arrays are
    // written even when they are empty.
    for (const auto& [key, list] :
         {std::pair{"newerFields", &s.newer.used}, std::pair{"unsupportedFields", &s.newer.unsupported}}) {
        out.Key(key);
        out.BeginArray();
        for (const std::string& name : *list) {
            out.String(name);
        }
        out.EndArray();
    }
    if (s.source) {
        const ChartSource& source = *s.source;
        out.Key("md5");
        out.String(source.md5);
        out.Key("namedIllustration");
        OptionalString(out, source.namedIllustration);
        out.Key("illustration");
        OptionalString(out, source.illustrationFile);
        out.Key("pecBadRows");
        out.BeginArray();
        // Written for every format, so for a chart without bad rows the key holds an empty array.
        for (const PECBadRow& row : source.pecBadRows) {
            out.BeginObject();
            out.Key("row");
            out.Int(static_cast<int64_t>(row.row));
            out.Key("text");
            Text(out, row.text);
            out.Key("message");
            Text(out, row.message);
            out.EndObject();
        }
        out.EndArray();
        out.Key("effects");
        WriteEffectsJson(out, source.effects.get(), s.videos);
        out.Key("pack");
        if (source.pack) {
            WritePackKeysJson(out, *source.pack);
        } else {
            out.Null();
        }
    }
    out.EndObject();
    return out.Take();
}

} // namespace tovi
