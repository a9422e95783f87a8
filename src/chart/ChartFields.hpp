// The own chart format's field tables: every key is the name of a model field at the same
// nesting, so reader and writer share one description and always agree.
#pragma once

#include "chart/Chart.hpp"
#include "chart/JsonMapper.hpp"

namespace tovi::json {

// ColorSet's start and end and NoteStyle's tints are all made of this record, so a renamed key
// here changes the text of line colour events and note styles alike.
template <>
struct Record<Color> {
    // Each entry pairs a key with a pointer to member, and the tuple deduces a separate type for
    // each, which lets one table mix floats, strings, lists and nested records.
    static constexpr auto fields = std::tuple{Field{"r", &Color::r}, Field{"g", &Color::g},
                                              Field{"b", &Color::b}, Field{"a", &Color::a}};
};

// A segment's start is held both as a beat and in seconds. Both are stored as they stand and
// nothing is recomputed on reading, so code that edits one has to keep the others in step.
template <>
struct Record<BpmGroup> {
    static constexpr auto fields = std::tuple{Field{"bpm", &BpmGroup::bpm}, Field{"beat", &BpmGroup::beat},
                                              Field{"time", &BpmGroup::time}};
};

// Has a single value for the whole span, not the start and end pair of a ValueSet, and neither an
// ease nor a shape.
template <>
struct Record<SpeedEvent> {
    static constexpr auto fields =
        std::tuple{Field{"startTime", &SpeedEvent::startTime}, Field{"endTime", &SpeedEvent::endTime},
                   Field{"value", &SpeedEvent::value}};
};

// Events name these entries by their position in the line's easeShapes, so the order of that list
// is part of the data: removing or moving an entry redirects each shape index behind it.
template <>
struct Record<EaseShape> {
    static constexpr auto fields = std::tuple{Field{"bezierPoints", &EaseShape::bezierPoints},
                                              Field{"easingLeft", &EaseShape::easingLeft},
                                              Field{"easingRight", &EaseShape::easingRight}};
};

// The shape is stored as a bare index, which means something only together with the easeShapes of
// the same line; an event copied to another line needs its shape copied and renumbered.
template <>
struct Record<ValueSet> {
    static constexpr auto fields =
        std::tuple{Field{"startTime", &ValueSet::startTime}, Field{"endTime", &ValueSet::endTime},
                   Field{"start", &ValueSet::start},         Field{"end", &ValueSet::end},
                   Field{"ease", &ValueSet::ease},           Field{"shape", &ValueSet::shape}};
};

template <>
struct Record<ColorSet> {
    static constexpr auto fields =
        std::tuple{Field{"startTime", &ColorSet::startTime}, Field{"endTime", &ColorSet::endTime},
                   Field{"start", &ColorSet::start},         Field{"end", &ColorSet::end},
                   Field{"ease", &ColorSet::ease},           Field{"shape", &ColorSet::shape}};
};

// Unlike ValueSet and ColorSet there is no shape here, so a text event has its plain ease only.
template <>
struct Record<TextSet> {
    static constexpr auto fields = std::tuple{
        Field{"startTime", &TextSet::startTime}, Field{"endTime", &TextSet::endTime},
        Field{"start", &TextSet::start}, Field{"end", &TextSet::end}, Field{"ease", &TextSet::ease}};
};

// Held in JudgeLineSet's optional customSet, beside the useCustom switch. The two are separate
// keys, so a line can keep its extended events while the switch is off.
template <>
struct Record<CustomSet> {
    static constexpr auto fields = std::tuple{Field{"customLineImage", &CustomSet::customLineImage},
                                              Field{"scaleXEvents", &CustomSet::scaleXEvents},
                                              Field{"scaleYEvents", &CustomSet::scaleYEvents},
                                              Field{"colorEvents", &CustomSet::colorEvents},
                                              Field{"paintEvents", &CustomSet::paintEvents},
                                              Field{"textEvents", &CustomSet::textEvents},
                                              Field{"gifEvents", &CustomSet::gifEvents}};
};

// No key tells which side of the line a note is on: that follows from whether it is stored in
// notesAbove or notesBelow. The style is an index into the same line's noteStyles.
template <>
struct Record<NoteData> {
    static constexpr auto fields = std::tuple{Field{"type", &NoteData::type},
                                              Field{"time", &NoteData::time},
                                              Field{"holdTime", &NoteData::holdTime},
                                              Field{"positionX", &NoteData::positionX},
                                              Field{"speed", &NoteData::speed},
                                              Field{"isFake", &NoteData::isFake},
                                              Field{"size", &NoteData::size},
                                              Field{"alpha", &NoteData::alpha},
                                              Field{"visibleTime", &NoteData::visibleTime},
                                              Field{"yOffset", &NoteData::yOffset},
                                              Field{"index", &NoteData::index},
                                              Field{"style", &NoteData::style}};
};

template <>
struct Record<NoteStyle> {
    static constexpr auto fields = std::tuple{
        Field{"judgeArea", &NoteStyle::judgeArea}, Field{"tint", &NoteStyle::tint},
        Field{"tintHitEffects", &NoteStyle::tintHitEffects}, Field{"hitsound", &NoteStyle::hitsound}};
};

// The key for the curve is "easing" here, but "ease" in the event records, following the member
// names of each struct.
template <>
struct Record<ControlPoint> {
    static constexpr auto fields =
        std::tuple{Field{"x", &ControlPoint::x}, Field{"value", &ControlPoint::value},
                   Field{"easing", &ControlPoint::easing}};
};

// A member added to JudgeLineSet needs an entry here as well. The defaulted comparison covers
// every member, so one left out comes back at its default, and the piecewise WriteChart raises
// ChartReadBackError for a line that holds another value there. The bpmfactor is only a record of
// what was done: the stored times already include it, so applying it after reading would scale
// them twice.
template <>
struct Record<JudgeLineSet> {
    static constexpr auto fields = std::tuple{
        Field{"bpm", &JudgeLineSet::bpm},
        Field{"speedEvents", &JudgeLineSet::speedEvents},
        Field{"notesAbove", &JudgeLineSet::notesAbove},
        Field{"notesBelow", &JudgeLineSet::notesBelow},
        Field{"moveXEvents", &JudgeLineSet::moveXEvents},
        Field{"moveYEvents", &JudgeLineSet::moveYEvents},
        Field{"rotateEvents", &JudgeLineSet::rotateEvents},
        Field{"alphaEvents", &JudgeLineSet::alphaEvents},
        Field{"useCustom", &JudgeLineSet::useCustom},
        Field{"customSet", &JudgeLineSet::customSet},
        Field{"father", &JudgeLineSet::father},
        Field{"rotateWithFather", &JudgeLineSet::rotateWithFather},
        Field{"zOrder", &JudgeLineSet::zOrder},
        Field{"isCover", &JudgeLineSet::isCover},
        Field{"bpmfactor", &JudgeLineSet::bpmfactor},
        Field{"attachUI", &JudgeLineSet::attachUI},
        Field{"anchor", &JudgeLineSet::anchor},
        Field{"isGif", &JudgeLineSet::isGif},
        Field{"alphaControl", &JudgeLineSet::alphaControl},
        Field{"posControl", &JudgeLineSet::posControl},
        Field{"sizeControl", &JudgeLineSet::sizeControl},
        Field{"yControl", &JudgeLineSet::yControl},
        Field{"skewControl", &JudgeLineSet::skewControl},
        Field{"easeShapes", &JudgeLineSet::easeShapes},
        Field{"noteStyles", &JudgeLineSet::noteStyles},
    };
};

// The piecewise WriteChart looks for the text of the "judgeLineList" key in the written head and
// splits there to insert the lines. A new name for this key must also go into kLinesKey and the
// error path in ChartWriter.cpp, and a new member must be copied into its head.
template <>
struct Record<Chart> {
    static constexpr auto fields = std::tuple{
        Field{"chartVersion", &Chart::chartVersion}, Field{"offset", &Chart::offset},
        Field{"numOfNotes", &Chart::numOfNotes},     Field{"judgeLineList", &Chart::judgeLineList},
        Field{"newerFields", &Chart::newerFields},   Field{"unsupportedFields", &Chart::unsupportedFields}};
};

} // namespace tovi::json
