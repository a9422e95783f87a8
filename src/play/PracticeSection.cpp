/*
 * Cuts a chart down to a practice section and places that section in time. The cut and the check
 * for judged notes test a note's start time against the same inclusive bounds, so they agree on
 * what lies inside. The end is worked out over the notes of the chart handed in, so it needs the
 * cut chart: with the whole one, notes after the section would push the end out.
 */
#include "play/PracticeSection.hpp"

#include "engine/NumberFormat.hpp"
#include "util/LanguageDictionary.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {

std::shared_ptr<const Chart> PracticeChart(const Chart& chart, const PracticeOptions& options) {
    // Works on a copy, so the caller's chart keeps its notes. A hold that begins before the
    // section is dropped even if it reaches into it, since only its start time is compared.
    auto section = std::make_shared<Chart>(chart);
    const auto outside = [&](const NoteData& note) {
        return note.time < options.from || (options.to && note.time > *options.to);
    };
    int32_t count = 0;
    for (JudgeLineSet& line : section->judgeLineList) {
        std::erase_if(line.notesAbove, outside);
        std::erase_if(line.notesBelow, outside);
        count += static_cast<int32_t>(line.notesAbove.size() + line.notesBelow.size());
    }
    section->numOfNotes = count;
    return section;
}

bool SectionHasJudgedNotes(const Chart& chart, const PracticeOptions& options) {
    for (const JudgeLineSet& line : chart.judgeLineList) {
        for (const auto* notes : {&line.notesAbove, &line.notesBelow}) {
            for (const NoteData& note : *notes) {
                if (!note.isFake && note.time >= options.from && (!options.to || note.time <= *options.to)) {
                    return true;
                }
            }
        }
    }
    return false;
}

std::string EmptySectionMessage(const PracticeOptions& options) {
    return options.to ? TrFormat("SECTION_EMPTY", {FormatFixed(options.from, 2), FormatFixed(*options.to, 2)})
                      : TrFormat("SECTION_EMPTY_TO_END", {FormatFixed(options.from, 2)});
}

double PracticeEnd(const Chart& section, const PracticeOptions& options, double musicEnd) {
    if (!options.to) {
        return musicEnd;
    }
    // With an end of 30, a hold at 29.5 lasting 2 s moves the end to 31.5; music ending at 31 then
    // cuts it to 31.
    double end = *options.to;
    for (const JudgeLineSet& line : section.judgeLineList) {
        for (const auto* notes : {&line.notesAbove, &line.notesBelow}) {
            for (const NoteData& note : *notes) {
                end = std::max(end, note.time + note.holdTime);
            }
        }
    }
    return std::min(end, musicEnd);
}

PracticeStart PlanPracticeStart(const PracticeOptions& options, double musicOffset, double dspNow,
                                double lead) {
    PracticeStart start;
    start.chartDsp = dspNow + lead;
    const double musicTime = options.from - musicOffset;
    if (musicTime >= 0) {
        start.musicTime = musicTime;
        start.musicDsp = start.chartDsp;
    } else {
        // The music begins -musicTime game seconds into the section, at the section's speed.
        start.musicTime = 0;
        // musicTime is negative here, so subtracting it moves the start later. From 0 with an
        // offset of 1 at speed 0.5, the music begins 1 / 0.5 = 2 s after chartDsp.
        start.musicDsp = start.chartDsp - musicTime / options.speed;
    }
    return start;
}

} // namespace tovi
