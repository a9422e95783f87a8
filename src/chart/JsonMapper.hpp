// Maps plain records to and from JSON by field name, reading as simdjson's On-Demand parser goes.
//
// A record type T opts in by specialising Record<T> with a tuple of its fields. Reading follows
// the rules every chart format relies on: a missing key (or one holding null) leaves the field at
// its default, a key that names no field is ignored, and a value of the wrong kind raises
// ChartFormatError naming its path ("judgeLineList[3].notesAbove[10].time: expected a number").
// Integer fields take any number, truncated toward zero; boolean fields take true / false or a
// number (non-zero is true). A null item of a list of lists or of optionals stays empty or absent.
// Writing emits every field in table order, omitting absent optionals.
#pragma once

#include "chart/ChartFormatError.hpp"
#include "chart/ChartText.hpp"
#include "chart/JsonWriter.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovi::json {

template <class T, class M>
struct Field {
    std::string_view name;
    M T::*member;
};

template <class T, class M>
Field(std::string_view, M T::*) -> Field<T, M>;

// Specialise with `static constexpr auto fields = std::tuple{Field{"key", &T::member}, ...};`.
template <class T>
struct Record;

template <class T>
concept MappedRecord = requires {
    Record<T>::fields;
};

// Where the mapper is in the document, kept as a fixed stack so that tracking it costs nothing
// until an error needs the text.
class Path {
public:
    void PushKey(std::string_view key) { Push({key, kNoIndex}); }
    void PushIndex(size_t index) { Push({{}, index}); }
    void Pop() { --depth_; }

    // "judgeLineList[3].notesAbove[10].time", or "top level" at the root.
    std::string ToString() const;
    [[noreturn]] void Fail(std::string_view problem) const;

private:
    static constexpr size_t kNoIndex = static_cast<size_t>(-1);
    static constexpr size_t kMaxDepth = 32;
    struct Segment {
        std::string_view key;
        size_t index;
    };
    void Push(Segment segment) {
        if (depth_ < kMaxDepth) {
            segments_[depth_] = segment;
        }
        ++depth_;
    }

    std::array<Segment, kMaxDepth> segments_{};
    size_t depth_{0};
};

// A value of the document being read, read once, front to back.
using Element = simdjson::ondemand::value;

void Read(Element& value, float& out, Path& path);
void Read(Element& value, double& out, Path& path);
void Read(Element& value, int32_t& out, Path& path);
void Read(Element& value, bool& out, Path& path);
void Read(Element& value, std::string& out, Path& path);
template <class E>
requires std::is_enum_v<E>
void Read(Element& value, E& out, Path& path);
template <class T>
void Read(Element& value, std::optional<T>& out, Path& path);
template <class T>
void Read(Element& value, std::vector<T>& out, Path& path);
template <class T, size_t N>
void Read(Element& value, std::array<T, N>& out, Path& path);
template <MappedRecord T>
void Read(Element& value, T& out, Path& path);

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

// Raised inside a read for text that is not JSON; ReadDocument turns it into the message.
struct SyntaxFault {
    simdjson::error_code code;
};

// Reads, and so checks, a value no field takes: the whole text is JSON or the read fails.
void Skip(Element& value);
[[noreturn]] void FailSyntax(simdjson::error_code code);

// A parser for the current thread. Its buffers are kept between documents: allocating and first
// touching them costs more than the parse itself on large charts. A nested lease on the same
// thread gets a parser of its own.
class ParserLease {
public:
    ParserLease();
    ~ParserLease();
    ParserLease(const ParserLease&) = delete;
    ParserLease& operator=(const ParserLease&) = delete;

    simdjson::ondemand::parser& parser() { return *parser_; }

private:
    simdjson::ondemand::parser* parser_;
    std::unique_ptr<simdjson::ondemand::parser> own_;
};

namespace detail {

// Starts reading `text` (kept in `copy` when it has no room to read ahead); raises SyntaxFault.
simdjson::ondemand::document Begin(simdjson::ondemand::parser& parser, const ChartText& text,
                                   simdjson::padded_string& copy);
// Raises SyntaxFault when anything but white space follows the top-level value.
void End(simdjson::ondemand::document& document);
// After a read failed: the ChartFormatError for text that is not JSON, which wins over `fault`
// (the problem the read met first); otherwise `fault` itself, or for a fault of the parser that
// the text does not explain, its message.
[[noreturn]] void FailRead(std::string_view text, std::exception_ptr fault);

template <MappedRecord T>
void ReadFields(simdjson::ondemand::object& object, T& out, Path& path);

} // namespace detail

// The whole text is checked as JSON before its values count: text that is not JSON raises
// ChartFormatError("not valid JSON: ...") even where a value of the wrong kind comes first.
template <MappedRecord T>
T ReadDocument(const ChartText& text) {
    T result{};
    try {
        ParserLease lease;
        simdjson::padded_string copy;
        simdjson::ondemand::document document = detail::Begin(lease.parser(), text, copy);
        Path path;
        simdjson::ondemand::json_type type{};
        if (const simdjson::error_code error = document.type().get(type)) {
            FailSyntax(error);
        }
        if (type != simdjson::ondemand::json_type::object) {
            path.Fail("expected an object");
        }
        simdjson::ondemand::object object;
        if (const simdjson::error_code error = document.get_object().get(object)) {
            FailSyntax(error);
        }
        detail::ReadFields(object, result, path);
        detail::End(document);
    } catch (...) {
        detail::FailRead(text.view(), std::current_exception());
    }
    return result;
}

template <MappedRecord T>
std::string WriteDocument(const T& record) {
    JsonWriter out;
    Path path;
    Write(out, record, path);
    return out.Take();
}

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// List items that a null leaves at their default: nested lists (an absent layer) and optionals.
template <class T>
struct NullItemIsAbsent : IsVector<T> {};
template <class T>
struct NullItemIsAbsent<std::optional<T>> : std::true_type {};

template <class T, size_t... I>
constexpr auto FieldNames(std::index_sequence<I...>) {
    return std::array<std::string_view, sizeof...(I)>{std::get<I>(Record<T>::fields).name...};
}

template <class T>
inline constexpr size_t kFieldCount = std::tuple_size_v<std::remove_cvref_t<decltype(Record<T>::fields)>>;

template <class T>
inline constexpr auto kFieldNames = FieldNames<T>(std::make_index_sequence<kFieldCount<T>>{});

// Keys usually come in table order, so the search starts after the last match and wraps.
template <size_t N>
size_t FindField(const std::array<std::string_view, N>& names, std::string_view key, size_t start) {
    for (size_t i = start; i < N; ++i) {
        if (names[i] == key) {
            return i;
        }
    }
    for (size_t i = 0; i < start && i < N; ++i) {
        if (names[i] == key) {
            return i;
        }
    }
    return N;
}

template <class T, size_t... I>
void ReadFieldAt(size_t index, Element& value, T& out, Path& path, std::index_sequence<I...>) {
    (void)((index == I ? (Read(value, out.*(std::get<I>(Record<T>::fields).member), path), true) : false) ||
           ...);
}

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
void Read(Element& value, E& out, Path& path) {
    static_assert(sizeof(E) == sizeof(int32_t), "mapped enumerations are 32-bit");
    int32_t raw = 0;
    Read(value, raw, path);
    out = static_cast<E>(raw);
}

template <class T>
void Read(Element& value, std::optional<T>& out, Path& path) {
    out.emplace();
    Read(value, *out, path);
}

namespace detail {

// Whether the value is the literal null; raises SyntaxFault for a broken literal.
bool IsNull(Element& value);
// The key as written, unescaped only where it holds an escape.
std::string_view KeyOf(simdjson::ondemand::field& field);

} // namespace detail

template <class T>
void Read(Element& value, std::vector<T>& out, Path& path) {
    simdjson::ondemand::json_type type{};
    if (const simdjson::error_code error = value.type().get(type)) {
        FailSyntax(error);
    }
    if (type != simdjson::ondemand::json_type::array) {
        path.Fail("expected an array");
    }
    simdjson::ondemand::array array;
    if (const simdjson::error_code error = value.get_array().get(array)) {
        FailSyntax(error);
    }
    // Counted first, so that a list takes exactly the room it needs.
    size_t count = 0;
    if (const simdjson::error_code error = array.count_elements().get(count)) {
        FailSyntax(error);
    }
    out.clear();
    out.reserve(count);
    size_t index = 0;
    for (auto entry : array) {
        Element item;
        if (const simdjson::error_code error = std::move(entry).get(item)) {
            FailSyntax(error);
        }
        path.PushIndex(index++);
        T& slot = out.emplace_back();
        // A null inside a list of lists is an absent layer: it stays empty; inside a list of
        // optionals it is an absent item.
        if constexpr (detail::NullItemIsAbsent<T>::value) {
            if (!detail::IsNull(item)) {
                Read(item, slot, path);
            }
        } else {
            Read(item, slot, path);
        }
        path.Pop();
    }
}

// A fixed-length list: exactly N items.
template <class T, size_t N>
void Read(Element& value, std::array<T, N>& out, Path& path) {
    simdjson::ondemand::json_type type{};
    if (const simdjson::error_code error = value.type().get(type)) {
        FailSyntax(error);
    }
    if (type != simdjson::ondemand::json_type::array) {
        path.Fail("expected an array of " + std::to_string(N) + " items");
    }
    simdjson::ondemand::array array;
    if (const simdjson::error_code error = value.get_array().get(array)) {
        FailSyntax(error);
    }
    size_t index = 0;
    for (auto entry : array) {
        Element item;
        if (const simdjson::error_code error = std::move(entry).get(item)) {
            FailSyntax(error);
        }
        if (index >= N) {
            path.Fail("expected an array of " + std::to_string(N) + " items");
        }
        path.PushIndex(index);
        Read(item, out[index], path);
        path.Pop();
        ++index;
    }
    if (index != N) {
        path.Fail("expected an array of " + std::to_string(N) + " items");
    }
}

namespace detail {

template <MappedRecord T>
void ReadFields(simdjson::ondemand::object& object, T& out, Path& path) {
    constexpr size_t count = detail::kFieldCount<T>;
    size_t next = 0;
    for (auto entry : object) {
        simdjson::ondemand::field field;
        if (const simdjson::error_code error = std::move(entry).get(field)) {
            FailSyntax(error);
        }
        const std::string_view key = KeyOf(field);
        Element& value = field.value();
        if (IsNull(value)) {
            continue;
        }
        const size_t index = detail::FindField(detail::kFieldNames<T>, key, next);
        if (index == count) {
            Skip(value);
            continue;
        }
        next = index + 1;
        path.PushKey(key);
        detail::ReadFieldAt(index, value, out, path, std::make_index_sequence<count>{});
        path.Pop();
    }
}

} // namespace detail

template <MappedRecord T>
void Read(Element& value, T& out, Path& path) {
    simdjson::ondemand::json_type type{};
    if (const simdjson::error_code error = value.type().get(type)) {
        FailSyntax(error);
    }
    if (type != simdjson::ondemand::json_type::object) {
        path.Fail("expected an object");
    }
    simdjson::ondemand::object object;
    if (const simdjson::error_code error = value.get_object().get(object)) {
        FailSyntax(error);
    }
    detail::ReadFields(object, out, path);
}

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
