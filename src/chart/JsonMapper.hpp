// Maps plain records to and from JSON by field name.
//
// A record type T opts in by specialising Record<T> with a tuple of its fields. Reading follows
// the rules every chart format relies on: a missing key (or one holding null) leaves the field at
// its default, a key that names no field is ignored, and a value of the wrong kind raises
// ChartFormatError naming its path ("judgeLineList[3].notesAbove[10].time: expected a number").
// Integer fields take any number, truncated toward zero; boolean fields take true / false or a
// number (non-zero is true). A null item of a list of lists or of optionals stays empty or absent.
// A std::unique_ptr field reads as an optional kept out of line, for fields most records leave
// out (it is not written). Writing emits every field in table order, omitting absent optionals.
//
// A text is read by simdjson's On-Demand parser (JsonOnDemandReader.hpp), a large one in runs
// (JsonWindowReader.hpp), so that reading it costs the text, what it is read into and a fixed
// part. A type with a reading of its own provides Read (JsonOnDemandReader.hpp).
#pragma once

#include "chart/ChartFormatError.hpp"
#include "chart/ChartText.hpp"
#include "chart/JsonOnDemandReader.hpp"
#include "chart/JsonRecord.hpp"
#include "chart/JsonWindowReader.hpp"
#include "chart/JsonWriter.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovi::json {

void Write(JsonWriter& out, float value, Path& path);
void Write(JsonWriter& out, double value, Path& path);
void Write(JsonWriter& out, int32_t value, Path& path);
void Write(JsonWriter& out, bool value, Path& path);
void Write(JsonWriter& out, const std::string& value, Path& path);
template <class E>
requires std::is_enum_v<E>
void Write(JsonWriter& out, E value, Path& path);
template <class T>
void Write(JsonWriter& out, const std::vector<T>& value, Path& path);
template <class T, size_t N>
void Write(JsonWriter& out, const std::array<T, N>& value, Path& path);
template <MappedRecord T>
void Write(JsonWriter& out, const T& value, Path& path);

// The whole text is checked as JSON before its values count: text that is not JSON raises
// ChartFormatError("not valid JSON: ...") even where a value of the wrong kind comes first.
// A text larger than a window is read in runs, so that reading it costs no more than the text,
// what it is read into and a fixed part.
template <MappedRecord T>
T ReadDocument(const ChartText& text) {
    const size_t window = window::WindowBytes();
    if (text.view().size() <= window) {
        return ReadOnDemand<T>(text);
    }
    return window::ReadInWindows<T>(text, window);
}

template <MappedRecord T>
std::string WriteDocument(const T& record) {
    JsonWriter out;
    Path path;
    Write(out, record, path);
    return out.Take();
}

namespace detail {

template <class V>
void WriteField(JsonWriter& out, std::string_view name, const V& value, Path& path) {
    if constexpr (requires { value.has_value(); }) {
        if (!value.has_value()) {
            return;
        }
        out.Key(name);
        path.PushKey(name);
        Write(out, *value, path);
        path.Pop();
    } else {
        out.Key(name);
        path.PushKey(name);
        Write(out, value, path);
        path.Pop();
    }
}

} // namespace detail

template <class E>
requires std::is_enum_v<E>
void Write(JsonWriter& out, E value, Path& path) {
    Write(out, static_cast<int32_t>(value), path);
}

template <class T>
void Write(JsonWriter& out, const std::vector<T>& value, Path& path) {
    out.BeginArray();
    for (size_t i = 0; i < value.size(); ++i) {
        path.PushIndex(i);
        Write(out, value[i], path);
        path.Pop();
    }
    out.EndArray();
}

template <class T, size_t N>
void Write(JsonWriter& out, const std::array<T, N>& value, Path& path) {
    out.BeginArray();
    for (size_t i = 0; i < N; ++i) {
        path.PushIndex(i);
        Write(out, value[i], path);
        path.Pop();
    }
    out.EndArray();
}

template <MappedRecord T>
void Write(JsonWriter& out, const T& value, Path& path) {
    out.BeginObject();
    std::apply(
        [&](const auto&... field) { (detail::WriteField(out, field.name, value.*field.member, path), ...); },
        Record<T>::fields);
    out.EndObject();
}

} // namespace tovi::json
