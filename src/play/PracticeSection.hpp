// What a practice changes in a play: which notes are played, when the section ends, and where the
// music and the chart clock start on the DSP clock.
#pragma once

#include "chart/Chart.hpp"
#include "play/PracticeOptions.hpp"

#include <memory>
#include <string>

namespace tovi {

// The chart with only the notes of the section: from its start (inclusive) to its end
// (inclusive), fake notes too; the note count follows. Lines and events stay whole.
std::shared_ptr<const Chart> PracticeChart(const Chart& chart, const PracticeOptions& options);

// Whether the section holds a note to judge (fake notes are not judged): one that holds none
// would play to a full score and rank with nothing done, and is refused.
bool SectionHasJudgedNotes(const Chart& chart, const PracticeOptions& options);
// "no notes between 510.00 and 520.00 s", or "no notes after 510.00 s" for a section to the end.
std::string EmptySectionMessage(const PracticeOptions& options);

// Game time at which the section is over: its end, or later while a hold of it still runs, and
// never past `musicEnd` (the game time the music ends at).
double PracticeEnd(const Chart& section, const PracticeOptions& options, double musicEnd);

// Where a practice starts, on the DSP clock: the music plays from `musicTime` at `musicDsp`, and
// the chart clock's game time `from` lies at `chartDsp`.
struct PracticeStart {
    double musicTime{0};
    double musicDsp{0};
    double chartDsp{0};
};

// With game time = music time + musicOffset: the chart clock starts `lead` seconds after
// `dspNow`; the music starts then from the section's place, or later from its beginning when the
// section starts before the music does.
PracticeStart PlanPracticeStart(const PracticeOptions& options, double musicOffset, double dspNow,
                                double lead);

} // namespace tovi
