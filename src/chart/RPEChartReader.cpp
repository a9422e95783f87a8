/*
 * Reads an RPE chart, a JSON document, in two stages. The JSON is first mapped onto plain structs
 * that mirror its keys; a builder then turns each line of them into a JudgeLineSet, with beats
 * changed to seconds and the format's units to the chart's own. The tempo list must be sorted and
 * timed before the first line is built, since event and note times go through a cursor over it.
 * One builder serves the whole chart: its shape and style lists start afresh with each line, while
 * the log of newer fields gathers across lines and is moved into the chart last.
 */
#include "chart/RPEChartReader.hpp"

#include "chart/ChartFormatError.hpp"
#include "chart/EventOrder.hpp"
#include "chart/FolderPath.hpp"
#include "chart/JsonMapper.hpp"
#include "chart/PECChartReader.hpp"
#include "chart/RPENewerFields.hpp"
#include "chart/ShapedEase.hpp"
#include "engine/Log.hpp"

#include <cmath>
#include <limits>
#include <memory>

namespace tovi {
namespace {

// A tempo record as written. startTime is in beats; its place in seconds is worked out only once
// the whole list has been gathered.
struct RPEBpm {
    float bpm{0};
    Frac startTime;
};

struct RPEMeta {
    std::optional<std::string> background;
    // In milliseconds; divided by 1000 when the chart offset is made.
    int32_t offset{0};
    // Decides how speed easing and rotateWithFather are read. A chart without META is built as
    // version 0, so its speed ramps stay linear.
    int32_t RPEVersion{0};
};

// One change of a value from start to end. Several event kinds share this type, so the unit
// depends on the list it stands in; the conversion handed to Values settles it.
struct RPEValueSet {
    int32_t easingType{0};
    float start{0};
    float end{0};
    Frac startTime;
    Frac endTime;
    // 1 makes Shape ask for a curve shape even when the easing bounds are 0 and 1.
    int32_t bezier{0};
    std::vector<float> bezierPoints;
    // The slice of the easing curve in use runs from easingLeft to easingRight; 0 to 1 is the
    // whole curve and needs no shape.
    float easingLeft{0};
    float easingRight{1};
};

// start and end are colours (red, green, blue on the 0 ... 255 scale) while startTime and endTime
// are beats. All four share the Frac type, so the compiler won't catch a mix-up: colours go
// through ToColor, times through ToFloat.
struct RPEColorEvent {
    int32_t easingType{0};
    Frac start;
    Frac end;
    Frac startTime;
    Frac endTime;
    int32_t bezier{0};
    std::vector<float> bezierPoints;
    float easingLeft{0};
    float easingRight{1};
};

// Carries an easing number but no bezier or slice fields, so text events never get a shape.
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
    // Used from the first layer only; the other four lists are used from each layer up to
    // kMaxLayers.
    std::vector<RPESpeedEvent> speedEvents;
};

struct RPEEventLayerExtended {
    std::vector<RPEValueSet> scaleXEvents;
    std::vector<RPEValueSet> scaleYEvents;
    std::vector<RPEValueSet> paintEvents;
    std::vector<RPEColorEvent> colorEvents;
    std::vector<RPETextEvent> textEvents;
    std::vector<RPEValueSet> gifEvents;
    // Read only so that its use can be reported as unsupported; no event is built from it.
    std::vector<RPEValueSet> inclineEvents;
};

struct RPENoteSet {
    // 1 puts the note above the line; other numbers put it below.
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
    std::optional<float> judgeArea;
    // Seldom written, so kept out of line: a chart holds many notes.
    std::unique_ptr<Frac> tint;
    // The beta name of tint.
    std::unique_ptr<Frac> color;
    std::unique_ptr<Frac> tintHitEffects;
    // Path inside the level folder. An empty text counts as no sound of its own.
    std::unique_ptr<std::string> hitsound;
};

struct RPEJudgeLineSet {
    std::string Texture;
    // A layer written as null stays absent and reads as an empty layer.
    std::vector<std::optional<RPEEventLayer>> eventLayers;
    std::optional<RPEEventLayerExtended> extended;
    std::vector<RPENoteSet> notes;
    // -1 means no parent line.
    int32_t father{-1};
    bool rotateWithFather{false};
    std::optional<int32_t> zOrder;
    std::optional<int32_t> isCover;
    // Divides the tempo of this line alone: a factor of 2 makes its beats last twice as long.
    std::optional<float> bpmfactor;
    std::optional<std::string> attachUI;
    std::optional<std::vector<float>> anchor;
    bool isGif{false};
    std::optional<std::vector<RPEControl>> alphaControl;
    std::optional<std::vector<RPEControl>> posControl;
    std::optional<std::vector<RPEControl>> sizeControl;
    std::optional<std::vector<RPEControl>> yControl;
    std::optional<std::vector<RPEControl>> skewControl;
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
    // The type is looked at before the value is opened, so that a well-formed value of the wrong
    // kind fails with its path in the message, while broken JSON goes to FailSyntax.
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
    // Cleared first, so that a list shorter than the earlier content leaves no old numbers behind.
    out = Frac{};
    size_t index = 0;
    for (auto entry : array) {
        Element item;
        if (const simdjson::error_code error = std::move(entry).get(item)) {
            FailSyntax(error);
        }
        int32_t number = 0;
        // The index is on the path only while its entry is read, so a bad entry is reported by its
        // own position in the list. Push and Pop must stay paired.
        path.PushIndex(index);
        Read(item, number, path);
        path.Pop();
        // Entries past the fixed storage are still checked as whole numbers, then dropped.
        if (index < out.values.size()) {
            out.values[index] = number;
        }
        ++index;
    }
    // Counts the entries written, not those kept. ToFloat and ToColor test for exactly 3, so a
    // list of four is not mistaken for a proper fraction or colour.
    out.count = static_cast<uint32_t>(index);
}

// Each Record pairs a JSON key, spelled and cased as in the chart, with the member it fills. The
// specialisations have to stand before ReadDocument<RPEChart> is first used below, or the general
// template would be instantiated in their place.
template <>
struct Record<RPEBpm> {
    static constexpr auto fields =
        std::tuple{Field{"bpm", &RPEBpm::bpm}, Field{"startTime", &RPEBpm::startTime}};
};

template <>
struct Record<RPEMeta> {
    static constexpr auto fields =
        std::tuple{Field{"background", &RPEMeta::background}, Field{"offset", &RPEMeta::offset},
                   Field{"RPEVersion", &RPEMeta::RPEVersion}};
};

template <>
struct Record<RPEValueSet> {
    static constexpr auto fields = std::tuple{Field{"easingType", &RPEValueSet::easingType},
                                              Field{"start", &RPEValueSet::start},
                                              Field{"end", &RPEValueSet::end},
                                              Field{"startTime", &RPEValueSet::startTime},
                                              Field{"endTime", &RPEValueSet::endTime},
                                              Field{"bezier", &RPEValueSet::bezier},
                                              Field{"bezierPoints", &RPEValueSet::bezierPoints},
                                              Field{"easingLeft", &RPEValueSet::easingLeft},
                                              Field{"easingRight", &RPEValueSet::easingRight}};
};

template <>
struct Record<RPESpeedEvent> {
    static constexpr auto fields = std::tuple{Field{"start", &RPESpeedEvent::start},
                                              Field{"end", &RPESpeedEvent::end},
                                              Field{"startTime", &RPESpeedEvent::startTime},
                                              Field{"endTime", &RPESpeedEvent::endTime},
                                              Field{"easingType", &RPESpeedEvent::easingType},
                                              Field{"easingLeft", &RPESpeedEvent::easingLeft},
                                              Field{"easingRight", &RPESpeedEvent::easingRight}};
};

template <>
struct Record<RPEColorEvent> {
    static constexpr auto fields = std::tuple{Field{"easingType", &RPEColorEvent::easingType},
                                              Field{"start", &RPEColorEvent::start},
                                              Field{"end", &RPEColorEvent::end},
                                              Field{"startTime", &RPEColorEvent::startTime},
                                              Field{"endTime", &RPEColorEvent::endTime},
                                              Field{"bezier", &RPEColorEvent::bezier},
                                              Field{"bezierPoints", &RPEColorEvent::bezierPoints},
                                              Field{"easingLeft", &RPEColorEvent::easingLeft},
                                              Field{"easingRight", &RPEColorEvent::easingRight}};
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
                                              Field{"textEvents", &RPEEventLayerExtended::textEvents},
                                              Field{"gifEvents", &RPEEventLayerExtended::gifEvents},
                                              Field{"inclineEvents", &RPEEventLayerExtended::inclineEvents}};
};

template <>
struct Record<RPENoteSet> {
    // Both tint and its beta name are mapped, each to a member of its own; Style chooses between
    // them.
    static constexpr auto fields = std::tuple{Field{"above", &RPENoteSet::above},
                                              Field{"alpha", &RPENoteSet::alpha},
                                              Field{"startTime", &RPENoteSet::startTime},
                                              Field{"endTime", &RPENoteSet::endTime},
                                              Field{"isFake", &RPENoteSet::isFake},
                                              Field{"positionX", &RPENoteSet::positionX},
                                              Field{"size", &RPENoteSet::size},
                                              Field{"speed", &RPENoteSet::speed},
                                              Field{"type", &RPENoteSet::type},
                                              Field{"visibleTime", &RPENoteSet::visibleTime},
                                              Field{"yOffset", &RPENoteSet::yOffset},
                                              Field{"judgeArea", &RPENoteSet::judgeArea},
                                              Field{"tint", &RPENoteSet::tint},
                                              Field{"color", &RPENoteSet::color},
                                              Field{"tintHitEffects", &RPENoteSet::tintHitEffects},
                                              Field{"hitsound", &RPENoteSet::hitsound}};
};

template <>
struct Record<RPEJudgeLineSet> {
    static constexpr auto fields = std::tuple{Field{"Texture", &RPEJudgeLineSet::Texture},
                                              Field{"eventLayers", &RPEJudgeLineSet::eventLayers},
                                              Field{"extended", &RPEJudgeLineSet::extended},
                                              Field{"notes", &RPEJudgeLineSet::notes},
                                              Field{"father", &RPEJudgeLineSet::father},
                                              Field{"rotateWithFather", &RPEJudgeLineSet::rotateWithFather},
                                              Field{"zOrder", &RPEJudgeLineSet::zOrder},
                                              Field{"isCover", &RPEJudgeLineSet::isCover},
                                              Field{"bpmfactor", &RPEJudgeLineSet::bpmfactor},
                                              Field{"attachUI", &RPEJudgeLineSet::attachUI},
                                              Field{"anchor", &RPEJudgeLineSet::anchor},
                                              Field{"isGif", &RPEJudgeLineSet::isGif},
                                              Field{"alphaControl", &RPEJudgeLineSet::alphaControl},
                                              Field{"posControl", &RPEJudgeLineSet::posControl},
                                              Field{"sizeControl", &RPEJudgeLineSet::sizeControl},
                                              Field{"yControl", &RPEJudgeLineSet::yControl},
                                              Field{"skewControl", &RPEJudgeLineSet::skewControl}};
};

template <>
struct Record<RPEControl> {
    // One record type serves the five control lists of a line. The ControlKind passed to
    // ReadControls later tells which list is being read.
    static constexpr auto fields =
        std::tuple{Field{"x", &RPEControl::x},         Field{"easing", &RPEControl::easing},
                   Field{"alpha", &RPEControl::alpha}, Field{"pos", &RPEControl::pos},
                   Field{"size", &RPEControl::size},   Field{"y", &RPEControl::y},
                   Field{"skew", &RPEControl::skew}};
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

// The default scales apply to scale events of a line that keeps the default picture, kPictureScale
// (about 1.0787) to lines with their own picture or with text events.
constexpr float kDefaultScaleX = 5393.2583f;
constexpr float kDefaultScaleY = 8.31f;
constexpr float kPictureScale = 1920.0f / 1780.0f;

// What the reader noted of the newer fields a chart uses, by name, in the order first met.
class NewerFieldLog {
public:
    void Used(std::string_view name) { Add(used_, name); }
    void Unsupported(std::string_view name) { Add(unsupported_, name); }

    // Moves the lists out, so it is called once, after the last line is built. The chart's fields
    // are left untouched when nothing was noted.
    void Into(Chart& chart) {
        if (!used_.empty()) {
            chart.newerFields = std::move(used_);
        }
        if (!unsupported_.empty()) {
            chart.unsupportedFields = std::move(unsupported_);
        }
    }

private:
    static void Add(std::vector<std::string>& names, std::string_view name) {
        // A plain search keeps the order of first use, and the list holds each name once however
        // many notes or lines use the field.
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.emplace_back(name);
        }
    }
    std::vector<std::string> used_;
    std::vector<std::string> unsupported_;
};

// Turns one read line after another into JudgeLineSets. It keeps references to the folder path and
// the log, which must outlive it, and a pointer to the tempo cursor of the line at hand.
class RPELineBuilder {
public:
    RPELineBuilder(const std::optional<std::string>& resPath, int32_t version, NewerFieldLog& newer)
        : resPath_(resPath), version_(version), newer_(newer) {}

    // `seconds` converts the line's beats (its own tempo factor applied).
    void Build(const RPEJudgeLineSet& source, size_t index, const TempoCursor& seconds, JudgeLineSet& line) {
        // Points at the caller's cursor, which may belong to this line alone. The helpers below
        // read it, so it has to be set before a note or event is converted.
        seconds_ = &seconds;
        index_ = index;
        // Shape and style numbers are positions in this line's own lists. Without the reset, a
        // line would carry over the entries of the one before; clearing also makes the lists
        // usable again after the moves at the end.
        shapes_.clear();
        styles_.clear();
        for (const RPENoteSet& note : source.notes) {
            (note.above == 1 ? line.notesAbove : line.notesBelow).push_back(Note(note));
        }
        // Stable, so notes of equal time keep the order they have in the chart.
        StableSortBy(line.notesAbove, [](const NoteData& n) { return n.time; });
        StableSortBy(line.notesBelow, [](const NoteData& n) { return n.time; });

        const size_t layers = std::min(source.eventLayers.size(), RPEChartReader::kMaxLayers);
        WarnOfDroppedLayers(source, index);
        for (size_t j = 0; j < layers; ++j) {
            // An absent layer still adds an empty list to each of the four kinds, so that layer j
            // stays at position j in all of them.
            static const RPEEventLayer kEmpty;
            const RPEEventLayer& layer = source.eventLayers[j] ? *source.eventLayers[j] : kEmpty;
            // Horizontal positions go from a scale of 675 to one of 9, vertical ones from 450 to
            // 5: an x of 135 becomes 1.8 and a y of 90 becomes 1.
            line.moveXEvents.push_back(Values(layer.moveXEvents, [](float v) { return v / 675.0f * 9.0f; }));
            line.moveYEvents.push_back(Values(layer.moveYEvents, [](float v) { return v / 450.0f * 5.0f; }));
            // Rotation changes its sign: 90 in the chart becomes -90 here.
            line.rotateEvents.push_back(Values(layer.rotateEvents, [](float v) { return -v; }));
            line.alphaEvents.push_back(Values(layer.alphaEvents, [](float v) { return v / 255.0f; }));
        }
        if (!source.eventLayers.empty() && source.eventLayers[0]) {
            line.speedEvents = Speeds(source.eventLayers[0]->speedEvents);
        }
        if (source.extended) {
            Extended(source, *source.extended, index, line);
        } else if (source.isGif) {
            // The picture is resolved inside Extended, so an isGif line without an extended block
            // goes through it with empty lists to get its picture.
            Extended(source, RPEEventLayerExtended{}, index, line);
        }
        LineFields(source, line);
        // Done last, since the layers and the extended events both add shapes. Moving the list
        // earlier would leave later events with numbers that point into another list.
        if (!shapes_.empty()) {
            line.easeShapes = std::move(shapes_);
            newer_.Used("bezier / easingLeft / easingRight");
        }
        if (!styles_.empty()) {
            line.noteStyles = std::move(styles_);
        }
    }

private:
    std::string Where() const { return "judgeLineList[" + std::to_string(index_) + "]"; }

    float EventSeconds(const Frac& beat) const {
        return static_cast<float>(seconds_->Seconds(Frac::ToFloat(beat)));
    }

    // Gives an event the number of its curve shape within this line, or nothing when the plain
    // easing is enough. Works for value and colour events, which have the same bezier and slice
    // fields.
    template <class Event>
    std::optional<int32_t> Shape(const Event& event) {
        // The common case: no bezier and the whole curve. It returns before the error label text
        // is put together, which matters with many events.
        if (event.bezier != 1 && event.easingLeft == 0 && event.easingRight == 1) {
            return std::nullopt;
        }
        const std::optional<EaseShape> shape = ReadEaseShape(
            event.bezier, event.bezierPoints, event.easingLeft, event.easingRight, Where() + " event");
        if (!shape) {
            return std::nullopt;
        }
        return ShapeIndex(shapes_, *shape);
    }

    NoteData Note(const RPENoteSet& note) {
        NoteData data;
        data.type = RPEChartReader::ParseNoteType(note.type);
        data.time = seconds_->Seconds(Frac::ToFloat(note.startTime));
        // Both ends are converted on their own and then subtracted, so a tempo change during the
        // hold is counted.
        data.holdTime = seconds_->Seconds(Frac::ToFloat(note.endTime)) - data.time;
        data.positionX = note.positionX / 675.0f * 9.0f;
        // A written speed of 3 becomes 8.
        data.speed = note.speed * 2.6666667f;
        data.isFake = note.isFake;
        data.size = note.size;
        // 51 becomes 0.2; a note without alpha is fully opaque.
        data.alpha = note.alpha ? static_cast<float>(*note.alpha) / 255.0f : 1.0f;
        data.visibleTime = note.visibleTime;
        data.yOffset = note.yOffset;
        data.index = 0;
        data.style = Style(note);
        return data;
    }

    // Gathers the seldom used note fields into a style and returns its number within this line, or
    // nothing for a plain note, so that ordinary notes carry no style data.
    std::optional<int32_t> Style(const RPENoteSet& note) {
        // When both names are written, tint wins over color.
        const Frac* const tint = note.tint ? note.tint.get() : note.color.get();
        if (!note.judgeArea && !tint && !note.tintHitEffects && !(note.hitsound && !note.hitsound->empty())) {
            return std::nullopt;
        }
        NoteStyle style;
        if (note.judgeArea) {
            newer_.Used("judgeArea");
            // Negative areas are raised to 0; an infinite or NaN one falls back to 1. The finite
            // test comes first because std::max alone would let infinity through.
            style.judgeArea = std::isfinite(*note.judgeArea) ? std::max(0.0f, *note.judgeArea) : 1.0f;
        }
        if (tint) {
            newer_.Used("tint");
            style.tint = Frac::ToColor(*tint);
        }
        if (note.tintHitEffects) {
            newer_.Used("tintHitEffects");
            style.tintHitEffects = Frac::ToColor(*note.tintHitEffects);
        }
        if (note.hitsound && !note.hitsound->empty()) {
            newer_.Used("hitsound");
            if (resPath_) {
                style.hitsound = PathInsideFolder(*resPath_, "/", *note.hitsound,
                                                  "Hit sound of a note of line " + std::to_string(index_));
            } else {
                Log::Warning("Hit sound \"" + *note.hitsound + "\" of a note of line " +
                             std::to_string(index_) +
                             " needs a level folder; the note keeps the usual sound");
            }
        }
        // Fields can be present and still leave the defaults, as with a hit sound dropped for want
        // of a level folder. Such a note needs no style entry.
        if (style == NoteStyle{}) {
            return std::nullopt;
        }
        return StyleIndex(styles_, style);
    }

    // Converts one list of events: times to seconds, both end values through convert, the easing
    // number to a curve. The result is ordered by start time, whatever order the chart has.
    template <class Convert>
    std::vector<ValueSet> Values(const std::vector<RPEValueSet>& events, Convert convert) {
        std::vector<ValueSet> out;
        out.reserve(events.size());
        for (const RPEValueSet& event : events) {
            ValueSet& value = out.emplace_back(EventSeconds(event.startTime), EventSeconds(event.endTime),
                                               convert(event.start), convert(event.end),
                                               PECChartReader::ParseEase(event.easingType));
            // Set before the sort, so the shape number travels with its event.
            value.shape = Shape(event);
        }
        StableSortByStartTime(out);
        return out;
    }

    // Joins the steps of the ramps into one unbroken run of constant speeds from 0 to 9999
    // seconds. For example, steps 1-2, 2-2, 5-6 and 6-6 become 0-2, 2-5, 5-6 and 6-9999: the
    // zero-length step that closes a ramp holds its end speed until the next ramp starts.
    std::vector<SpeedEvent> Speeds(const std::vector<RPESpeedEvent>& ramps) {
        std::vector<SpeedEvent> out;
        for (const RPESpeedEvent& ramp : ramps) {
            const std::vector<SpeedEvent> steps = Ramp(ramp);
            out.insert(out.end(), steps.begin(), steps.end());
        }
        if (out.empty()) {
            return out;
        }
        // Has to come before the joining below, which takes each end from the next start. Being
        // stable, it keeps a ramp's closing step ahead of a later-listed ramp that starts at the
        // same moment.
        StableSortByStartTime(out);
        // The first speed also covers the time before its ramp starts.
        out.front().startTime = 0;
        for (size_t i = 0; i + 1 < out.size(); ++i) {
            out[i].endTime = out[i + 1].startTime;
        }
        out.back().endTime = 9999.0f;
        return out;
    }

    // A ramp's steps: linear before version 162 and for easing 1; eased from 162 until 170,
    // which changed the rule in a way no source settles, so its eased ramps stay linear.
    std::vector<SpeedEvent> Ramp(const RPESpeedEvent& ramp) {
        // A slice other than 0 to 1 counts as eased even with easing 1, because it is then handled
        // by the eased path and not by the shortcut below.
        const bool sliced = ramp.easingLeft != 0 || ramp.easingRight != 1;
        // Equal speeds at both ends leave nothing to ease, so they take the plain path in all
        // versions and are not noted as a newer field.
        if (version_ < rpe::kSpeedEasingVersion || (ramp.easingType == 1 && !sliced) ||
            ramp.start == ramp.end) {
            return ramp.ToNormalized(*seconds_);
        }
        if (version_ >= rpe::kChangedSpeedEasingVersion) {
            newer_.Unsupported("speed easing of version 170 and later (read as linear)");
            return ramp.ToNormalized(*seconds_);
        }
        newer_.Used("speed easing");
        if (sliced) {
            // The returned shape is dropped, since EasedSpeedSteps takes the two bounds directly;
            // the call stands only for what it does with the bounds under this label.
            ReadEaseShape(0, {}, ramp.easingLeft, ramp.easingRight, Where() + " speed event");
        }
        // The clamp keeps the easing number within 1 ... 29: 0 becomes 1, which is linear, and 40
        // becomes 29, a curve, where ParseEase on its own would give linear.
        return EasedSpeedSteps(ramp.start, ramp.end, Frac::ToFloat(ramp.startTime),
                               Frac::ToFloat(ramp.endTime),
                               PECChartReader::ParseEase(std::clamp(ramp.easingType, 1, 29)), ramp.easingLeft,
                               ramp.easingRight, *seconds_, 0.125f, RPESpeedEvent::kMaxSteps);
    }

    // Builds the line's custom set: its picture, then scale, paint, colour, text and gif events.
    // The picture is settled first because the scale factors depend on it.
    void Extended(const RPEJudgeLineSet& source, const RPEEventLayerExtended& extended, size_t index,
                  JudgeLineSet& line) {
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
            // PathInsideFolder may give no path; the line then counts as having the default
            // picture and gets the default scales as well.
            defaultPicture = !custom.customLineImage.has_value();
        }
        float fx = defaultPicture ? kDefaultScaleX : kPictureScale;
        float fy = defaultPicture ? kDefaultScaleY : kPictureScale;
        // Text events override the choice above, even on a line with the default picture. With
        // this factor a written scale of 2 becomes about 2.157.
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
                                          PECChartReader::ParseEase(event.easingType), Shape(event)});
        }
        StableSortByStartTime(custom.colorEvents);
        custom.textEvents.reserve(extended.textEvents.size());
        for (const RPETextEvent& event : extended.textEvents) {
            custom.textEvents.push_back({EventSeconds(event.startTime), EventSeconds(event.endTime),
                                         event.start, event.end,
                                         PECChartReader::ParseEase(event.easingType)});
        }
        StableSortByStartTime(custom.textEvents);
        if (!extended.gifEvents.empty()) {
            newer_.Used("gifEvents");
            custom.gifEvents = Values(extended.gifEvents, [](float v) { return v; });
        }
        if (!extended.inclineEvents.empty()) {
            newer_.Unsupported("inclineEvents (ignored)");
        }
        line.useCustom = true;
        line.customSet = std::move(custom);
    }

    // Copies the line's newer fields, but only where they differ from the default, so that a chart
    // which merely writes the defaults is not noted as using them.
    void LineFields(const RPEJudgeLineSet& source, JudgeLineSet& line) {
        if (source.father != -1) {
            newer_.Used("father");
            line.father = source.father;
            // Has an effect only together with a parent line and from the version that brought it
            // in; older charts that write it are read as if it were off.
            if (source.rotateWithFather && version_ >= rpe::kRotateWithFatherVersion) {
                newer_.Used("rotateWithFather");
                line.rotateWithFather = true;
            }
        }
        if (source.zOrder && *source.zOrder != 0) {
            newer_.Used("zOrder");
            line.zOrder = source.zOrder;
        }
        // Numbers other than 1 turn the cover off; 1 or an absent field leaves the line's default.
        if (source.isCover && *source.isCover != 1) {
            newer_.Used("isCover");
            line.isCover = false;
        }
        // Only recorded here. The tempo itself was already divided by the factor in ReadRPEChart,
        // before Build was called, so it must not be applied again to the times.
        if (source.bpmfactor && *source.bpmfactor != 1) {
            newer_.Used("bpmfactor");
            line.bpmfactor = source.bpmfactor;
        }
        if (source.attachUI && !source.attachUI->empty()) {
            newer_.Used("attachUI");
            line.attachUI = ParseAttachUI(*source.attachUI);
            if (!line.attachUI) {
                Log::Warning("Line " + std::to_string(index_) + " attaches \"" + *source.attachUI +
                             "\", which names no heads-up element; it is drawn as a line");
            }
        }
        // A malformed anchor fails the whole read, unlike an unknown attachUI name, which only
        // warns. The size is tested first, so the two entries are not touched unless they exist.
        if (source.anchor) {
            if (source.anchor->size() != 2 || !std::isfinite((*source.anchor)[0]) ||
                !std::isfinite((*source.anchor)[1])) {
                throw ChartFormatError(Where() + ".anchor: expected two numbers");
            }
            if ((*source.anchor)[0] != 0.5f || (*source.anchor)[1] != 0.5f) {
                newer_.Used("anchor");
                line.anchor = std::array<float, 2>{(*source.anchor)[0], (*source.anchor)[1]};
            }
        }
        if (source.isGif) {
            newer_.Used("isGif");
            line.isGif = true;
        }
        Controls(source.alphaControl, ControlKind::Alpha, "alphaControl", line.alphaControl);
        Controls(source.posControl, ControlKind::Pos, "posControl", line.posControl);
        Controls(source.sizeControl, ControlKind::Size, "sizeControl", line.sizeControl);
        Controls(source.yControl, ControlKind::Y, "yControl", line.yControl);
        Controls(source.skewControl, ControlKind::Skew, "skewControl", line.skewControl);
    }

    // A list of only the editor's defaults changes nothing and is left out.
    void Controls(const std::optional<std::vector<RPEControl>>& list, ControlKind kind, std::string_view name,
                  std::optional<std::vector<ControlPoint>>& out) {
        if (!list) {
            return;
        }
        std::vector<ControlPoint> points = ReadControls(*list, kind, Where() + "." + std::string(name));
        // Skew is an amount added, so 0 changes nothing; the other kinds are neutral at 1. An
        // empty list passes the test below too and is left out.
        const float neutral = kind == ControlKind::Skew ? 0.0f : 1.0f;
        if (std::all_of(points.begin(), points.end(),
                        [neutral](const ControlPoint& p) { return p.value == neutral; })) {
            return;
        }
        newer_.Used(name);
        out = std::move(points);
    }

    // Counts the layers past the limit that hold move, rotate or alpha events. Null and empty ones
    // lose nothing and bring no warning; speed events are left aside, since they come from the
    // first layer alone.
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

    const std::optional<std::string>& resPath_;
    int32_t version_;
    NewerFieldLog& newer_;
    const TempoCursor* seconds_{nullptr};
    size_t index_{0};
    // Both lists belong to the line being built and are moved into it at the end of Build.
    std::vector<EaseShape> shapes_;
    std::vector<NoteStyle> styles_;
};

// Refuses, before any step is made, a chart whose speed ramps would make too many steps.
void CheckSpeedSteps(const RPEChart& source) {
    // Added up over the whole chart, not per line: many modest ramps could together take as much
    // memory as one huge one. Looks only at first layers, the ones Speeds uses.
    size_t steps = 0;
    for (size_t i = 0; i < source.judgeLineList.size(); ++i) {
        const RPEJudgeLineSet& line = source.judgeLineList[i];
        if (line.eventLayers.empty() || !line.eventLayers[0]) {
            continue;
        }
        for (const RPESpeedEvent& ramp : line.eventLayers[0]->speedEvents) {
            // The sum can't wrap around: a ramp counts for at most kMaxSteps and one more, and the
            // limit is tested after each addition.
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

// Follows the same rule as the JSON read: numbers beyond the storage are dropped but still
// counted.
Frac Frac::Of(std::initializer_list<int32_t> list) {
    Frac frac;
    size_t i = 0;
    for (const int32_t value : list) {
        if (i < frac.values.size()) {
            frac.values[i] = value;
        }
        ++i;
    }
    frac.count = static_cast<uint32_t>(i);
    return frac;
}

// Reads a mixed number, whole + numerator / denominator: 3, 1, 4 gives 3.25. An empty list gives
// 0, and a list of a length other than three gives its first number.
float Frac::ToFloat(const Frac& frac) {
    if (frac.count == 0) {
        return 0;
    }
    if (frac.count != 3) {
        return static_cast<float>(frac.values[0]);
    }
    const auto whole = static_cast<float>(frac.values[0]);
    // A denominator of 0 leaves just the whole part, so no infinite or NaN beat gets into the
    // times.
    if (frac.values[2] == 0) {
        return whole;
    }
    return whole + static_cast<float>(frac.values[1]) / static_cast<float>(frac.values[2]);
}

// 255, 51, 0 becomes 1, 0.2, 0 with full opacity. A list that does not have three entries gives
// fully transparent black instead of an error.
Color Frac::ToColor(const Frac& frac) {
    if (frac.count != 3) {
        return {0, 0, 0, 0};
    }
    return {static_cast<float>(frac.values[0]) / 255.0f, static_cast<float>(frac.values[1]) / 255.0f,
            static_cast<float>(frac.values[2]) / 255.0f, 1.0f};
}

// Makes a cursor for this one call. The line builder uses the other overload, so that the ramps of
// a line share one.
std::vector<SpeedEvent> RPESpeedEvent::ToNormalized(const std::vector<BpmGroup>& bpm, float stepBeat) const {
    return ToNormalized(TempoCursor(bpm), stepBeat);
}

namespace {

// How many constant steps a ramp of n = (e - a) / stepBeat step lengths is cut into; a ramp
// between equal speeds needs one.
float StepsOf(float n, bool constant) {
    // Written as a negation so that NaN lands here too, along with ramps of no length or with
    // their end before their start.
    if (!(n > 0)) {
        return 0;
    }
    if (constant) {
        return 1;
    }
    // A ramp too long for the limit is cut into kMaxSteps longer steps, not cut short. n may have
    // a fraction, which callers round up.
    return n <= static_cast<float>(RPESpeedEvent::kMaxSteps) ? n
                                                             : static_cast<float>(RPESpeedEvent::kMaxSteps);
}

} // namespace

// Gives the number of events ToNormalized makes, without making them; the two must change
// together. A ramp of one beat at a step of 0.125 beats has n = 8, so 8 steps and the closing one,
// 9. A ramp of no length counts 1.
size_t RPESpeedEvent::StepCount(float stepBeat) const {
    const float n = (Frac::ToFloat(endTime) - Frac::ToFloat(startTime)) / stepBeat;
    return static_cast<size_t>(std::ceil(StepsOf(n, start == end))) + 1;
}

// Cuts a ramp into constant steps and closes it with a zero-length event of the end speed. From
// speed 1 to 3 over one beat at 0.125 beats a step, the speeds are 1, 1.25, 1.5 and so on to 2.75,
// then 3.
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
            // Each border is worked out from the ramp's start, not by adding step lengths, so
            // rounding errors don't pile up. Converting it on its own also lets a tempo change
            // inside the ramp fall where it should.
            auto stepSeconds = [&](int i) {
                return static_cast<float>(seconds.Seconds(a + span * static_cast<float>(i) / steps));
            };
            float stepStart = stepSeconds(0);
            for (int i = 0; static_cast<float>(i) < steps; ++i) {
                // With a fractional count the last step is shorter. For n = 2.5 the steps are 0, 1
                // and 2, and border 3 would lie past the ramp, so the last one ends at endSeconds
                // instead.
                const bool last = !(static_cast<float>(i + 1) < steps);
                const float stepEnd = last ? endSeconds : stepSeconds(i + 1);
                events.push_back({stepStart, stepEnd, start + static_cast<float>(i) * change / steps});
                // The next step starts on the very number this one ended on, which leaves no gap
                // and saves a conversion.
                stepStart = stepEnd;
            }
        }
    }
    // Added even when the ramp has no length, which then acts as a sudden change to the end speed.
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
    // Reached by a number that matches no known type; such a note is read as a click.
    return NoteType::Click;
}

Chart RPEChartReader::ReadRPEChart(const ChartText& file, const std::optional<std::string>& resPath,
                                   std::optional<std::string>& illustrationPath) {
    RPEChart source = json::ReadDocument<RPEChart>(file);
    // Emptied once the document is read, so a path left from an earlier chart is not taken for
    // this one's. If reading raises, the caller's value stays as it was.
    illustrationPath.reset();
    if (source.META && source.META->background && !source.META->background->empty()) {
        illustrationPath = source.META->background;
    }
    Chart chart;
    chart.chartVersion = "RPE";
    const int32_t offset = source.META ? source.META->offset : 0;
    // An offset of 100 becomes 0.1 + 0.175 = 0.275 seconds.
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
    // Needed before the cursor is made: the records may be in any order, and their seconds are
    // still the 0 put in above.
    SortAndTimeTempoList(tempo);
    const TempoCursor seconds(tempo);

    size_t notes = 0;
    for (const RPEJudgeLineSet& line : source.judgeLineList) {
        notes += line.notes.size();
    }
    // Tested on the wide sum, before the cast to 32 bits could change the number.
    if (notes > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw ChartFormatError("judgeLineList: too many notes");
    }
    chart.numOfNotes = static_cast<int32_t>(notes);

    // Must stay ahead of the builder, which is what makes the steps.
    CheckSpeedSteps(source);
    NewerFieldLog newer;
    RPELineBuilder builder(resPath, source.META ? source.META->RPEVersion : 0, newer);
    chart.judgeLineList.resize(source.judgeLineList.size());
    for (size_t i = 0; i < source.judgeLineList.size(); ++i) {
        JudgeLineSet& line = chart.judgeLineList[i];
        const RPEJudgeLineSet& from = source.judgeLineList[i];
        // An absent factor counts as 1, and such lines share the chart's cursor instead of timing
        // a tempo list of their own.
        const float factor = from.bpmfactor.value_or(1.0f);
        if (factor == 1.0f) {
            line.bpm = tempo;
            builder.Build(from, i, seconds, line);
            // Each line read is let go once built, so that the chart and the lines read are
            // not held whole at once.
            source.judgeLineList[i] = {};
            continue;
        }
        // Written as a negation so that NaN is refused along with 0 and negative factors, before
        // the division below.
        if (!(factor > 0) || !std::isfinite(factor)) {
            throw ChartFormatError("judgeLineList[" + std::to_string(i) +
                                   "].bpmfactor: expected a positive number");
        }
        // The line's beats run at BPM / bpmfactor.
        std::vector<BpmGroup> own = tempo;
        // At 120 BPM a factor of 2 gives 60, so a beat lasts 1 second instead of 0.5. The start
        // beats stay as they are.
        for (BpmGroup& group : own) {
            group.bpm /= factor;
        }
        // The seconds copied from the shared list belong to the undivided tempo, so they have to
        // be worked out again before a cursor is made.
        SortAndTimeTempoList(own);
        line.bpm = own;
        const TempoCursor ownSeconds(line.bpm);
        builder.Build(from, i, ownSeconds, line);
        // `from` refers to this entry, so nothing may read it after this point.
        source.judgeLineList[i] = {};
    }
    newer.Into(chart);
    return chart;
}

} // namespace tovi
