#include "chart/RPEChartReader.hpp"

#include "chart/ChartFormatError.hpp"
#include "chart/EventOrder.hpp"
#include "chart/FolderPath.hpp"
#include "chart/JsonMapper.hpp"
#include "chart/PECChartReader.hpp"
#include "engine/Log.hpp"

#include <cmath>
#include <limits>

namespace tovi {
namespace {

struct RPEBpm {
    float bpm{0};
    Frac startTime;
};

struct RPEMeta {
    std::optional<std::string> background;
    int32_t offset{0};
};

struct RPEValueSet {
    int32_t easingType{0};
    float start{0};
    float end{0};
    Frac startTime;
    Frac endTime;
};

struct RPEColorEvent {
    int32_t easingType{0};
    Frac start;
    Frac end;
    Frac startTime;
    Frac endTime;
};

struct RPETextEvent {
    int32_t easingType{0};
    std::optional<std::string> start;
    std::optional<std::string> end;
    Frac startTime;
    Frac endTime;
};

struct RPEEventLayer {
    std::vector<RPEValueSet> alphaEvents;
    std::vector<RPEValueSet> moveXEvents;
    std::vector<RPEValueSet> moveYEvents;
    std::vector<RPEValueSet> rotateEvents;
    std::vector<RPESpeedEvent> speedEvents;
};

struct RPEEventLayerExtended {
    std::vector<RPEValueSet> scaleXEvents;
    std::vector<RPEValueSet> scaleYEvents;
    std::vector<RPEValueSet> paintEvents;
    std::vector<RPEColorEvent> colorEvents;
    std::vector<RPETextEvent> textEvents;
};

struct RPENoteSet {
    int32_t above{0};
    // Written on the 0 ... 255 scale.
    std::optional<int32_t> alpha;
    Frac startTime;
    Frac endTime;
    bool isFake{false};
    float positionX{0};
    float size{0};
    float speed{0};
    RPENoteType type{RPENoteType::Tap};
    float visibleTime{0};
    float yOffset{0};
};

struct RPEJudgeLineSet {
    std::string Texture;
    // A layer written as null stays absent and reads as an empty layer.
    std::vector<std::optional<RPEEventLayer>> eventLayers;
    std::optional<RPEEventLayerExtended> extended;
    std::vector<RPENoteSet> notes;
};

struct RPEChart {
    std::vector<RPEBpm> BPMList;
    std::optional<RPEMeta> META;
    std::vector<RPEJudgeLineSet> judgeLineList;
};

} // namespace

namespace json {

// A fraction is a list of whole numbers; it is kept in place rather than in a list of its own,
// since a chart holds two of them for every event.
void Read(Element& value, Frac& out, Path& path) {
    simdjson::ondemand::json_type type{};
    if (const simdjson::error_code error = value.type().get(type)) {
        FailSyntax(error);
    }
    if (type != simdjson::ondemand::json_type::array) {
        path.Fail("expected an array of whole numbers");
    }
    simdjson::ondemand::array array;
    if (const simdjson::error_code error = value.get_array().get(array)) {
        FailSyntax(error);
    }
    out = Frac{};
    size_t index = 0;
    for (auto entry : array) {
        Element item;
        if (const simdjson::error_code error = std::move(entry).get(item)) {
            FailSyntax(error);
        }
        int32_t number = 0;
        path.PushIndex(index);
        Read(item, number, path);
        path.Pop();
        if (index < out.values.size()) {
            out.values[index] = number;
        }
        ++index;
    }
    out.count = index;
}

template <>
struct Record<RPEBpm> {
    static constexpr auto fields =
        std::tuple{Field{"bpm", &RPEBpm::bpm}, Field{"startTime", &RPEBpm::startTime}};
};

template <>
struct Record<RPEMeta> {
    static constexpr auto fields =
        std::tuple{Field{"background", &RPEMeta::background}, Field{"offset", &RPEMeta::offset}};
};

template <>
struct Record<RPEValueSet> {
    static constexpr auto fields =
        std::tuple{Field{"easingType", &RPEValueSet::easingType}, Field{"start", &RPEValueSet::start},
                   Field{"end", &RPEValueSet::end}, Field{"startTime", &RPEValueSet::startTime},
                   Field{"endTime", &RPEValueSet::endTime}};
};

template <>
struct Record<RPESpeedEvent> {
    static constexpr auto fields =
        std::tuple{Field{"start", &RPESpeedEvent::start}, Field{"end", &RPESpeedEvent::end},
                   Field{"startTime", &RPESpeedEvent::startTime}, Field{"endTime", &RPESpeedEvent::endTime}};
};

template <>
struct Record<RPEColorEvent> {
    static constexpr auto fields =
        std::tuple{Field{"easingType", &RPEColorEvent::easingType}, Field{"start", &RPEColorEvent::start},
                   Field{"end", &RPEColorEvent::end}, Field{"startTime", &RPEColorEvent::startTime},
                   Field{"endTime", &RPEColorEvent::endTime}};
};

template <>
struct Record<RPETextEvent> {
    static constexpr auto fields =
        std::tuple{Field{"easingType", &RPETextEvent::easingType}, Field{"start", &RPETextEvent::start},
                   Field{"end", &RPETextEvent::end}, Field{"startTime", &RPETextEvent::startTime},
                   Field{"endTime", &RPETextEvent::endTime}};
};

template <>
struct Record<RPEEventLayer> {
    static constexpr auto fields = std::tuple{Field{"alphaEvents", &RPEEventLayer::alphaEvents},
                                              Field{"moveXEvents", &RPEEventLayer::moveXEvents},
                                              Field{"moveYEvents", &RPEEventLayer::moveYEvents},
                                              Field{"rotateEvents", &RPEEventLayer::rotateEvents},
                                              Field{"speedEvents", &RPEEventLayer::speedEvents}};
};

template <>
struct Record<RPEEventLayerExtended> {
    static constexpr auto fields = std::tuple{Field{"scaleXEvents", &RPEEventLayerExtended::scaleXEvents},
                                              Field{"scaleYEvents", &RPEEventLayerExtended::scaleYEvents},
                                              Field{"colorEvents", &RPEEventLayerExtended::colorEvents},
                                              Field{"paintEvents", &RPEEventLayerExtended::paintEvents},
                                              Field{"textEvents", &RPEEventLayerExtended::textEvents}};
};

template <>
struct Record<RPENoteSet> {
    static constexpr auto fields =
        std::tuple{Field{"above", &RPENoteSet::above},         Field{"alpha", &RPENoteSet::alpha},
                   Field{"startTime", &RPENoteSet::startTime}, Field{"endTime", &RPENoteSet::endTime},
                   Field{"isFake", &RPENoteSet::isFake},       Field{"positionX", &RPENoteSet::positionX},
                   Field{"size", &RPENoteSet::size},           Field{"speed", &RPENoteSet::speed},
                   Field{"type", &RPENoteSet::type},           Field{"visibleTime", &RPENoteSet::visibleTime},
                   Field{"yOffset", &RPENoteSet::yOffset}};
};

template <>
struct Record<RPEJudgeLineSet> {
    static constexpr auto fields = std::tuple{
        Field{"Texture", &RPEJudgeLineSet::Texture}, Field{"eventLayers", &RPEJudgeLineSet::eventLayers},
        Field{"extended", &RPEJudgeLineSet::extended}, Field{"notes", &RPEJudgeLineSet::notes}};
};

template <>
struct Record<RPEChart> {
    static constexpr auto fields =
        std::tuple{Field{"BPMList", &RPEChart::BPMList}, Field{"META", &RPEChart::META},
                   Field{"judgeLineList", &RPEChart::judgeLineList}};
};

} // namespace json

namespace {

using Ease = EaseUtility::Ease;

constexpr float kDefaultScaleX = 5393.2583f;
constexpr float kDefaultScaleY = 8.31f;
constexpr float kPictureScale = 1920.0f / 1780.0f;

class RPELineBuilder {
public:
    RPELineBuilder(const TempoCursor& seconds, const std::optional<std::string>& resPath)
        : seconds_(seconds), resPath_(resPath) {}

    void Build(const RPEJudgeLineSet& source, size_t index, JudgeLineSet& line) const {
        for (const RPENoteSet& note : source.notes) {
            (note.above == 1 ? line.notesAbove : line.notesBelow).push_back(Note(note));
        }
        StableSortBy(line.notesAbove, [](const NoteData& n) { return n.time; });
        StableSortBy(line.notesBelow, [](const NoteData& n) { return n.time; });

        const size_t layers = std::min(source.eventLayers.size(), RPEChartReader::kMaxLayers);
        WarnOfDroppedLayers(source, index);
        for (size_t j = 0; j < layers; ++j) {
            static const RPEEventLayer kEmpty;
            const RPEEventLayer& layer = source.eventLayers[j] ? *source.eventLayers[j] : kEmpty;
            line.moveXEvents.push_back(Values(layer.moveXEvents, [](float v) { return v / 675.0f * 9.0f; }));
            line.moveYEvents.push_back(Values(layer.moveYEvents, [](float v) { return v / 450.0f * 5.0f; }));
            line.rotateEvents.push_back(Values(layer.rotateEvents, [](float v) { return -v; }));
            line.alphaEvents.push_back(Values(layer.alphaEvents, [](float v) { return v / 255.0f; }));
        }
        if (!source.eventLayers.empty() && source.eventLayers[0]) {
            line.speedEvents = Speeds(source.eventLayers[0]->speedEvents);
        }
        if (source.extended) {
            Extended(source, *source.extended, index, line);
        }
    }

private:
    float EventSeconds(const Frac& beat) const {
        return static_cast<float>(seconds_.Seconds(Frac::ToFloat(beat)));
    }

    NoteData Note(const RPENoteSet& note) const {
        NoteData data;
        data.type = RPEChartReader::ParseNoteType(note.type);
        data.time = seconds_.Seconds(Frac::ToFloat(note.startTime));
        data.holdTime = seconds_.Seconds(Frac::ToFloat(note.endTime)) - data.time;
        data.positionX = note.positionX / 675.0f * 9.0f;
        data.speed = note.speed * 2.6666667f;
        data.isFake = note.isFake;
        data.size = note.size;
        data.alpha = note.alpha ? static_cast<float>(*note.alpha) / 255.0f : 1.0f;
        data.visibleTime = note.visibleTime;
        data.yOffset = note.yOffset;
        data.index = 0;
        return data;
    }

    template <class Convert>
    std::vector<ValueSet> Values(const std::vector<RPEValueSet>& events, Convert convert) const {
        std::vector<ValueSet> out;
        out.reserve(events.size());
        for (const RPEValueSet& event : events) {
            out.emplace_back(EventSeconds(event.startTime), EventSeconds(event.endTime), convert(event.start),
                             convert(event.end), PECChartReader::ParseEase(event.easingType));
        }
        StableSortByStartTime(out);
        return out;
    }

    std::vector<SpeedEvent> Speeds(const std::vector<RPESpeedEvent>& ramps) const {
        std::vector<SpeedEvent> out;
        for (const RPESpeedEvent& ramp : ramps) {
            const std::vector<SpeedEvent> steps = ramp.ToNormalized(seconds_);
            out.insert(out.end(), steps.begin(), steps.end());
        }
        if (out.empty()) {
            return out;
        }
        StableSortByStartTime(out);
        out.front().startTime = 0;
        for (size_t i = 0; i + 1 < out.size(); ++i) {
            out[i].endTime = out[i + 1].startTime;
        }
        out.back().endTime = 9999.0f;
        return out;
    }

    void Extended(const RPEJudgeLineSet& source, const RPEEventLayerExtended& extended, size_t index,
                  JudgeLineSet& line) const {
        CustomSet custom;
        // An absent or empty texture names no picture, so the line keeps the default one.
        bool defaultPicture = source.Texture.empty() || source.Texture == "line.png";
        if (!defaultPicture) {
            if (resPath_) {
                custom.customLineImage = PathInsideFolder(*resPath_, "/", source.Texture,
                                                          "Line picture of line " + std::to_string(index));
            } else {
                Log::Warning("Line picture \"" + source.Texture + "\" of line " + std::to_string(index) +
                             " needs a level folder; the line keeps the default picture");
            }
            defaultPicture = !custom.customLineImage.has_value();
        }
        float fx = defaultPicture ? kDefaultScaleX : kPictureScale;
        float fy = defaultPicture ? kDefaultScaleY : kPictureScale;
        if (!extended.textEvents.empty()) {
            fx = kPictureScale;
            fy = kPictureScale;
        }
        custom.scaleXEvents = Values(extended.scaleXEvents, [fx](float v) { return fx * v; });
        custom.scaleYEvents = Values(extended.scaleYEvents, [fy](float v) { return fy * v; });
        custom.paintEvents = Values(extended.paintEvents, [](float v) { return v; });
        custom.colorEvents.reserve(extended.colorEvents.size());
        for (const RPEColorEvent& event : extended.colorEvents) {
            custom.colorEvents.push_back({EventSeconds(event.startTime), EventSeconds(event.endTime),
                                          Frac::ToColor(event.start), Frac::ToColor(event.end),
                                          PECChartReader::ParseEase(event.easingType)});
        }
        StableSortByStartTime(custom.colorEvents);
        custom.textEvents.reserve(extended.textEvents.size());
        for (const RPETextEvent& event : extended.textEvents) {
            custom.textEvents.push_back({EventSeconds(event.startTime), EventSeconds(event.endTime),
                                         event.start, event.end,
                                         PECChartReader::ParseEase(event.easingType)});
        }
        StableSortByStartTime(custom.textEvents);
        line.useCustom = true;
        line.customSet = std::move(custom);
    }

    static void WarnOfDroppedLayers(const RPEJudgeLineSet& source, size_t index) {
        size_t dropped = 0;
        for (size_t j = RPEChartReader::kMaxLayers; j < source.eventLayers.size(); ++j) {
            const std::optional<RPEEventLayer>& layer = source.eventLayers[j];
            if (layer && (!layer->moveXEvents.empty() || !layer->moveYEvents.empty() ||
                          !layer->rotateEvents.empty() || !layer->alphaEvents.empty())) {
                ++dropped;
            }
        }
        if (dropped > 0) {
            Log::Warning("Line " + std::to_string(index) + " has " +
                         std::to_string(source.eventLayers.size()) + " event layers; the events of " +
                         std::to_string(dropped) + " layers beyond the first 4 are not used");
        }
    }

    const TempoCursor& seconds_;
    const std::optional<std::string>& resPath_;
};

// Refuses, before any step is made, a chart whose speed ramps would make too many steps.
void CheckSpeedSteps(const RPEChart& source) {
    size_t steps = 0;
    for (size_t i = 0; i < source.judgeLineList.size(); ++i) {
        const RPEJudgeLineSet& line = source.judgeLineList[i];
        if (line.eventLayers.empty() || !line.eventLayers[0]) {
            continue;
        }
        for (const RPESpeedEvent& ramp : line.eventLayers[0]->speedEvents) {
            steps += ramp.StepCount();
            if (steps > RPEChartReader::kMaxSpeedSteps) {
                throw ChartFormatError("judgeLineList[" + std::to_string(i) +
                                       "]: the speed events need more than " +
                                       std::to_string(RPEChartReader::kMaxSpeedSteps) + " steps in all");
            }
        }
    }
}

} // namespace

Frac Frac::Of(std::initializer_list<int32_t> list) {
    Frac frac;
    size_t i = 0;
    for (const int32_t value : list) {
        if (i < frac.values.size()) {
            frac.values[i] = value;
        }
        ++i;
    }
    frac.count = i;
    return frac;
}

float Frac::ToFloat(const Frac& frac) {
    if (frac.count == 0) {
        return 0;
    }
    if (frac.count != 3) {
        return static_cast<float>(frac.values[0]);
    }
    const auto whole = static_cast<float>(frac.values[0]);
    if (frac.values[2] == 0) {
        return whole;
    }
    return whole + static_cast<float>(frac.values[1]) / static_cast<float>(frac.values[2]);
}

Color Frac::ToColor(const Frac& frac) {
    if (frac.count != 3) {
        return {0, 0, 0, 0};
    }
    return {static_cast<float>(frac.values[0]) / 255.0f, static_cast<float>(frac.values[1]) / 255.0f,
            static_cast<float>(frac.values[2]) / 255.0f, 1.0f};
}

std::vector<SpeedEvent> RPESpeedEvent::ToNormalized(const std::vector<BpmGroup>& bpm, float stepBeat) const {
    return ToNormalized(TempoCursor(bpm), stepBeat);
}

namespace {

// How many constant steps a ramp of n = (e - a) / stepBeat step lengths is cut into; a ramp
// between equal speeds needs one.
float StepsOf(float n, bool constant) {
    if (!(n > 0)) {
        return 0;
    }
    if (constant) {
        return 1;
    }
    return n <= static_cast<float>(RPESpeedEvent::kMaxSteps) ? n
                                                             : static_cast<float>(RPESpeedEvent::kMaxSteps);
}

} // namespace

size_t RPESpeedEvent::StepCount(float stepBeat) const {
    const float n = (Frac::ToFloat(endTime) - Frac::ToFloat(startTime)) / stepBeat;
    return static_cast<size_t>(std::ceil(StepsOf(n, start == end))) + 1;
}

std::vector<SpeedEvent> RPESpeedEvent::ToNormalized(const TempoCursor& seconds, float stepBeat) const {
    const float a = Frac::ToFloat(startTime);
    const float e = Frac::ToFloat(endTime);
    const float n = (e - a) / stepBeat;
    const auto endSeconds = static_cast<float>(seconds.Seconds(e));
    std::vector<SpeedEvent> events;
    if (n > 0) {
        if (start == end) {
            events.push_back({static_cast<float>(seconds.Seconds(a)), endSeconds, start});
        } else {
            const float steps = StepsOf(n, false);
            events.reserve(static_cast<size_t>(std::ceil(steps)) + 1);
            const float span = e - a;
            const float change = end - start;
            auto stepSeconds = [&](int i) {
                return static_cast<float>(seconds.Seconds(a + span * static_cast<float>(i) / steps));
            };
            float stepStart = stepSeconds(0);
            for (int i = 0; static_cast<float>(i) < steps; ++i) {
                const bool last = !(static_cast<float>(i + 1) < steps);
                const float stepEnd = last ? endSeconds : stepSeconds(i + 1);
                events.push_back({stepStart, stepEnd, start + static_cast<float>(i) * change / steps});
                stepStart = stepEnd;
            }
        }
    }
    events.push_back({endSeconds, endSeconds, end});
    return events;
}

NoteType RPEChartReader::ParseNoteType(RPENoteType type) {
    switch (type) {
    case RPENoteType::Tap:
        return NoteType::Click;
    case RPENoteType::Hold:
        return NoteType::Hold;
    case RPENoteType::Flick:
        return NoteType::Flick;
    case RPENoteType::Drag:
        return NoteType::Drag;
    }
    return NoteType::Click;
}

Chart RPEChartReader::ReadRPEChart(const ChartText& file, const std::optional<std::string>& resPath,
                                   std::optional<std::string>& illustrationPath) {
    const RPEChart source = json::ReadDocument<RPEChart>(file);
    illustrationPath.reset();
    if (source.META && source.META->background && !source.META->background->empty()) {
        illustrationPath = source.META->background;
    }
    Chart chart;
    chart.chartVersion = "RPE";
    const int32_t offset = source.META ? source.META->offset : 0;
    chart.offset = static_cast<float>(offset) / 1000.0f + 0.175f;

    std::vector<BpmGroup> tempo;
    tempo.reserve(source.BPMList.size());
    for (size_t i = 0; i < source.BPMList.size(); ++i) {
        const RPEBpm& record = source.BPMList[i];
        if (record.bpm == 0) {
            throw ChartFormatError("BPMList[" + std::to_string(i) +
                                   "].bpm: a tempo of 0 beats per minute puts every later time at infinity");
        }
        tempo.push_back({record.bpm, Frac::ToFloat(record.startTime), 0});
    }
    SortAndTimeTempoList(tempo);
    const TempoCursor seconds(tempo);

    size_t notes = 0;
    for (const RPEJudgeLineSet& line : source.judgeLineList) {
        notes += line.notes.size();
    }
    if (notes > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw ChartFormatError("judgeLineList: too many notes");
    }
    chart.numOfNotes = static_cast<int32_t>(notes);

    CheckSpeedSteps(source);
    const RPELineBuilder builder(seconds, resPath);
    chart.judgeLineList.resize(source.judgeLineList.size());
    for (size_t i = 0; i < source.judgeLineList.size(); ++i) {
        JudgeLineSet& line = chart.judgeLineList[i];
        line.bpm = tempo;
        builder.Build(source.judgeLineList[i], i, line);
    }
    return chart;
}

} // namespace tovi
