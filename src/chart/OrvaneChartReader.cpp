/*
 * Turns the JSON text of a chart into the program's Chart in two steps: field tables let the JSON
 * mapper fill plain source structs, and ReadOrvaneChart then converts those line by line. Its
 * first loop checks the tempos and converts the notes, which needs the speed events still in their
 * source time unit; its second loop converts the events to seconds. Source lists are released once
 * converted, so the two loops cannot be swapped. Nothing is kept between calls.
 */
#include "chart/OrvaneChartReader.hpp"

#include "chart/ChartFields.hpp"
#include "chart/ChartFormatError.hpp"
#include "chart/JsonMapper.hpp"
#include "chart/TimingUtils.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <queue>
#include <string>

namespace tovi {
namespace {

struct OrvaneNote {
    // ToNoteType reads 2 as drag, 3 as hold and 4 as flick; any other number, this 0 included,
    // becomes a click.
    int32_t type{0};
    // Written as whole numbers; a fraction is kept, so a note stays where a converter that wrote
    // fractional times placed it, in step with the events (which are fractional anyway).
    float time{0};
    float positionX{0};
    float holdTime{0};
    float speed{0};
};

struct OrvaneLine {
    // Stays 0 when the JSON gives none; ReadOrvaneChart then refuses the line if it has a note or
    // an event.
    float bpm{0};
    // Still in thirty-seconds of a beat.
    std::vector<SpeedEvent> speedEvents;
    std::vector<OrvaneNote> notesAbove;
    std::vector<OrvaneNote> notesBelow;
    std::vector<OrvaneValueSet> judgeLineDisappearEvents;
    std::vector<OrvaneValueSet> judgeLineMoveEvents;
    std::vector<OrvaneValueSet> judgeLineRotateEvents;
};

struct OrvaneChart {
    int32_t formatVersion{0};
    float offset{0};
    int32_t numOfNotes{0};
    std::vector<OrvaneLine> judgeLineList;
};

} // namespace

namespace json {

// The mapper finds a struct's fields through these specialisations. They have to stand in the
// namespace of the primary template, hence the break in the unnamed namespace, and before
// ReadDocument is used on the structs.
template <>
struct Record<OrvaneNote> {
    static constexpr auto fields =
        std::tuple{Field{"type", &OrvaneNote::type}, Field{"time", &OrvaneNote::time},
                   Field{"positionX", &OrvaneNote::positionX}, Field{"holdTime", &OrvaneNote::holdTime},
                   Field{"speed", &OrvaneNote::speed}};
};

template <>
struct Record<OrvaneValueSet> {
    static constexpr auto fields = std::tuple{Field{"startTime", &OrvaneValueSet::startTime},
                                              Field{"endTime", &OrvaneValueSet::endTime},
                                              Field{"start", &OrvaneValueSet::start},
                                              Field{"end", &OrvaneValueSet::end},
                                              Field{"start2", &OrvaneValueSet::start2},
                                              Field{"end2", &OrvaneValueSet::end2},
                                              Field{"ease", &OrvaneValueSet::ease}};
};

template <>
struct Record<OrvaneLine> {
    static constexpr auto fields =
        std::tuple{Field{"bpm", &OrvaneLine::bpm},
                   Field{"speedEvents", &OrvaneLine::speedEvents},
                   Field{"notesAbove", &OrvaneLine::notesAbove},
                   Field{"notesBelow", &OrvaneLine::notesBelow},
                   Field{"judgeLineDisappearEvents", &OrvaneLine::judgeLineDisappearEvents},
                   Field{"judgeLineMoveEvents", &OrvaneLine::judgeLineMoveEvents},
                   Field{"judgeLineRotateEvents", &OrvaneLine::judgeLineRotateEvents}};
};

template <>
struct Record<OrvaneChart> {
    static constexpr auto fields = std::tuple{
        Field{"formatVersion", &OrvaneChart::formatVersion}, Field{"offset", &OrvaneChart::offset},
        Field{"numOfNotes", &OrvaneChart::numOfNotes}, Field{"judgeLineList", &OrvaneChart::judgeLineList}};
};

} // namespace json

namespace {

// The hold number 3 is also tested directly in ConvertNote and HoldMiddleSpeeds, so a change to it
// belongs in all three places.
NoteType ToNoteType(int32_t type) {
    switch (type) {
    case 2:
        return NoteType::Drag;
    case 3:
        return NoteType::Hold;
    case 4:
        return NoteType::Flick;
    default:
        return NoteType::Click;
    }
}

// GetJudgelineSpeed for many times at once: the same answers in O((events + times) log events).
// Times are visited in ascending order; the events that have started are kept in a heap by list
// position, and those that have ended are dropped from its top as they surface.
std::vector<float> SpeedsAt(const std::vector<float>& times, const std::vector<SpeedEvent>& events) {
    // Times that no event covers, and NaN times, keep this 0, which is also what GetJudgelineSpeed
    // gives for them.
    std::vector<float> speeds(times.size(), 0.0f);
    std::vector<size_t> byTime;
    byTime.reserve(times.size());
    for (size_t i = 0; i < times.size(); ++i) {
        // std::sort needs a consistent order, which NaN would break. HoldMiddleSpeeds passes NaN
        // for notes that are not holds, so those cost no lookup.
        if (!std::isnan(times[i])) {
            byTime.push_back(i);
        }
    }
    std::sort(byTime.begin(), byTime.end(), [&](size_t a, size_t b) { return times[a] < times[b]; });
    std::vector<size_t> byStart;
    byStart.reserve(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        // A NaN bound fails both comparisons of GetJudgelineSpeed, so such an event could not give
        // a speed there either.
        if (!std::isnan(events[i].startTime) && !std::isnan(events[i].endTime)) {
            byStart.push_back(i);
        }
    }
    std::sort(byStart.begin(), byStart.end(),
              [&](size_t a, size_t b) { return events[a].startTime < events[b].startTime; });
    // The largest list position is on top, so the top is the latest event in list order, the one
    // that wins where events overlap.
    std::priority_queue<size_t> started;
    size_t nextStart = 0;
    for (const size_t query : byTime) {
        const float time = times[query];
        // Strict on purpose: an event does not count at its own start. With events 0 to 64 of
        // value 1 and 32 to 96 of value 2, time 32 gives 1 and time 40 gives 2.
        while (nextStart < byStart.size() && events[byStart[nextStart]].startTime < time) {
            started.push(byStart[nextStart++]);
        }
        // An event that has ended for this time has ended for every later one.
        while (!started.empty() && !(time < events[started.top()].endTime)) {
            started.pop();
        }
        // Ended events may still lie deeper in the heap; they are tested when they reach the top,
        // before their value can be used.
        if (!started.empty()) {
            speeds[query] = events[started.top()].value;
        }
    }
    return speeds;
}

float EventTime(float beatTime, float bpm) {
    return static_cast<float>(Utils::GetTimeFromBeatTime(beatTime, bpm));
}

// Version 1 packs X * 1000 + Y into one value.
void UnpackVersion1(float packed, float& horizontal, float& vertical) {
    // 880520 splits into x = 880 and y = 520, giving 8 and 5; 440260 gives 0 and 0. A Y of 1000 or
    // more would be counted into X.
    const float x = std::floor(packed / 1000.0f);
    const float y = packed - x * 1000.0f;
    horizontal = (x - 440.0f) / 55.0f;
    vertical = (y - 260.0f) / 52.0f;
}

// Brings versions 1 and 3 to the same centred unit. In version 3 the fractions 0 to 1 become -9 to
// 9 across and -5 to 5 up. Values of other versions pass unchanged.
void ConvertMoveValues(OrvaneValueSet& event, int32_t formatVersion) {
    if (formatVersion == 1) {
        float startX = 0, startY = 0, endX = 0, endY = 0;
        UnpackVersion1(event.start, startX, startY);
        UnpackVersion1(event.end, endX, endY);
        event.start = startX;
        event.end = endX;
        event.start2 = startY;
        event.end2 = endY;
    } else if (formatVersion == 3) {
        event.start = (event.start - 0.5f) * 18.0f;
        event.end = (event.end - 0.5f) * 18.0f;
        event.start2 = (event.start2 - 0.5f) * 10.0f;
        event.end2 = (event.end2 - 0.5f) * 10.0f;
    }
}

NoteData ConvertNote(const OrvaneNote& note, float bpm, float lineSpeed, int32_t index) {
    NoteData data;
    data.type = ToNoteType(note.type);
    // At 120 beats per minute a time of 64 gives 0.5 * 64 * 0.03125 = 1 second. The tempo must not
    // be 0; ReadOrvaneChart refuses such a line before it gets here.
    data.time = 60.0f / bpm * note.time * 0.03125f;
    data.holdTime = note.holdTime * (60.0f / bpm) * 0.03125f;
    data.positionX = note.positionX;
    data.speed = note.speed * 12.0f;
    // A hold's speed is taken relative to the line's speed at its middle: 2 on a line of speed 2
    // gives 12, not 24. A line speed of 0 also means that no event covers the middle, and then the
    // plain product stays.
    if (note.type == 3 && lineSpeed != 0) {
        data.speed = note.speed * 12.0f / lineSpeed;
    }
    data.isFake = false;
    data.size = 1;
    data.alpha = 1;
    data.visibleTime = 999999;
    data.yOffset = 0;
    data.index = index;
    return data;
}

// The line speed at the middle of every hold of one side, for the hold speed correction.
std::vector<float> HoldMiddleSpeeds(const std::vector<OrvaneNote>& notes,
                                    const std::vector<SpeedEvent>& events) {
    // One entry per note, so the speeds returned match the notes by index.
    std::vector<float> middles(notes.size(), std::nanf(""));
    for (size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].type == 3) {
            // Notes and speed events are both in thirty-seconds of a beat here, so they compare
            // without a tempo. A hold at 64 lasting 32 has its middle at 80.
            middles[i] = notes[i].holdTime * 0.5f + notes[i].time;
        }
    }
    return SpeedsAt(middles, events);
}

} // namespace

// Scans the whole list without stopping early, so a later event overrides an earlier one. SpeedsAt
// must give the same answers, so the two change together.
float OrvaneChartReader::GetJudgelineSpeed(float time, const std::vector<SpeedEvent>& sp) {
    float speed = 0;
    for (const SpeedEvent& event : sp) {
        if (event.startTime < time && time < event.endTime) {
            speed = event.value;
        }
    }
    return speed;
}

Chart OrvaneChartReader::ReadOrvaneChart(const ChartText& file) {
    OrvaneChart source = json::ReadDocument<OrvaneChart>(file);
    Chart chart;
    chart.chartVersion = "Orvane.v" + std::to_string(source.formatVersion);
    chart.numOfNotes = source.numOfNotes;
    chart.offset = source.offset;
    chart.judgeLineList.resize(source.judgeLineList.size());

    int32_t running = 0;
    for (size_t i = 0; i < source.judgeLineList.size(); ++i) {
        OrvaneLine& line = source.judgeLineList[i];
        // A line without notes or events may have a tempo of 0, since nothing on it is divided by
        // the tempo.
        const bool timed = !line.speedEvents.empty() || !line.notesAbove.empty() ||
                           !line.notesBelow.empty() || !line.judgeLineDisappearEvents.empty() ||
                           !line.judgeLineMoveEvents.empty() || !line.judgeLineRotateEvents.empty();
        if (line.bpm == 0 && timed) {
            throw ChartFormatError("judgeLineList[" + std::to_string(i) +
                                   "].bpm: a tempo of 0 beats per minute puts every time at infinity");
        }
        JudgeLineSet& out = chart.judgeLineList[i];
        const std::vector<float> aboveSpeeds = HoldMiddleSpeeds(line.notesAbove, line.speedEvents);
        const std::vector<float> belowSpeeds = HoldMiddleSpeeds(line.notesBelow, line.speedEvents);
        const auto above = static_cast<int32_t>(line.notesAbove.size());
        out.notesAbove.reserve(line.notesAbove.size());
        for (size_t j = 0; j < line.notesAbove.size(); ++j) {
            out.notesAbove.push_back(
                ConvertNote(line.notesAbove[j], line.bpm, aboveSpeeds[j], running + static_cast<int32_t>(j)));
        }
        out.notesBelow.reserve(line.notesBelow.size());
        for (size_t k = 0; k < line.notesBelow.size(); ++k) {
            out.notesBelow.push_back(ConvertNote(line.notesBelow[k], line.bpm, belowSpeeds[k],
                                                 running + above + static_cast<int32_t>(k)));
        }
        running += above + static_cast<int32_t>(line.notesBelow.size());
        // What is read is let go as it is converted, so that the chart and what was read are
        // not held whole at once.
        line.notesAbove = {};
        // The event lists stay, because the second loop still reads them.
        line.notesBelow = {};
    }

    for (size_t i = 0; i < source.judgeLineList.size(); ++i) {
        const OrvaneLine& line = source.judgeLineList[i];
        JudgeLineSet& out = chart.judgeLineList[i];
        const float bpm = line.bpm;
        out.bpm = {BpmGroup{bpm, 0, 0}};
        out.speedEvents.reserve(line.speedEvents.size());
        for (const SpeedEvent& event : line.speedEvents) {
            out.speedEvents.push_back(
                {EventTime(event.startTime, bpm), EventTime(event.endTime, bpm), event.value});
        }
        // The chart keeps events in layers; this format fills one, added even when the line has no
        // move events.
        std::vector<ValueSet>& moveX = out.moveXEvents.emplace_back();
        std::vector<ValueSet>& moveY = out.moveYEvents.emplace_back();
        moveX.reserve(line.judgeLineMoveEvents.size());
        moveY.reserve(line.judgeLineMoveEvents.size());
        // Taken by value, because times and positions are rewritten before the event is split into
        // its two axes.
        for (OrvaneValueSet event : line.judgeLineMoveEvents) {
            event.startTime = EventTime(event.startTime, bpm);
            event.endTime = EventTime(event.endTime, bpm);
            // Has to come before the split: in version 1 the vertical values are still packed in
            // start and end, and start2 and end2 are filled here.
            ConvertMoveValues(event, source.formatVersion);
            moveX.emplace_back(event, Axis::X);
            moveY.emplace_back(event, Axis::Y);
        }
        // Rotation and alpha have one value per event, so Axis::X serves both and the values need
        // no rescaling.
        auto convertPlain = [bpm](const std::vector<OrvaneValueSet>& events, LayeredEvents& layers) {
            std::vector<ValueSet>& layer = layers.emplace_back();
            layer.reserve(events.size());
            for (OrvaneValueSet event : events) {
                event.startTime = EventTime(event.startTime, bpm);
                event.endTime = EventTime(event.endTime, bpm);
                layer.emplace_back(event, Axis::X);
            }
        };
        convertPlain(line.judgeLineRotateEvents, out.rotateEvents);
        convertPlain(line.judgeLineDisappearEvents, out.alphaEvents);
        // This empties the element that line refers to, so it must stay the last step of the loop.
        source.judgeLineList[i] = {};
    }
    return chart;
}

} // namespace tovi
