// The reading of a JSON text by simdjson's On-Demand parser over an index of the whole text (about
// the text's size again: larger texts are read in runs, see JsonWindowReader.hpp). A text it
// cannot read fails with why: the path of a value of the wrong kind, or where it is not JSON.
#pragma once

#include "chart/ChartFormatError.hpp"
#include "chart/ChartText.hpp"
#include "chart/JsonRecord.hpp"

#include <exception>
#include <memory>
#include <simdjson.h>

namespace tovi::json {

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
void Read(Element& value, std::unique_ptr<T>& out, Path& path);
template <class T>
void Read(Element& value, std::vector<T>& out, Path& path);
template <class T, size_t N>
void Read(Element& value, std::array<T, N>& out, Path& path);
template <MappedRecord T>
void Read(Element& value, T& out, Path& path);

// Raised inside a read for text that is not JSON; ReadDocument turns it into the message.
struct SyntaxFault {
    simdjson::error_code code;
};

// Reads, and so checks, a value no field takes: the whole text is JSON or the read fails.
void Skip(Element& value);
[[noreturn]] void FailSyntax(simdjson::error_code code);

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
// Appends the items of `array` to `out`, the first of them at `firstIndex` of the list.
template <class T>
void ReadItems(simdjson::ondemand::array& array, std::vector<T>& out, Path& path, size_t firstIndex);

// How much deeper than the document being read its values stand in the whole text (a run of a
// large text read as a document of its own); 0 otherwise.
int32_t DepthShiftOfRuns();
void SetDepthShiftOfRuns(int32_t shift);

} // namespace detail

namespace detail {

template <class T, size_t... I>
void ReadFieldAt(size_t index, Element& value, T& out, Path& path, std::index_sequence<I...>) {
    (void)((index == I ? (Read(value, out.*(std::get<I>(Record<T>::fields).member), path), true) : false) ||
           ...);
}

} // namespace detail

// The whole text is checked as JSON before its values count: text that is not JSON raises
// ChartFormatError("not valid JSON: ...") even where a value of the wrong kind comes first.
template <MappedRecord T>
T ReadOnDemand(const ChartText& text) {
    T result{};
    try {
        simdjson::ondemand::parser parser;
        simdjson::padded_string copy;
        simdjson::ondemand::document document = detail::Begin(parser, text, copy);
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

template <class T>
void Read(Element& value, std::unique_ptr<T>& out, Path& path) {
    out = std::make_unique<T>();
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
    detail::ReadItems(array, out, path, 0);
}

template <class T>
void detail::ReadItems(simdjson::ondemand::array& array, std::vector<T>& out, Path& path, size_t firstIndex) {
    size_t index = firstIndex;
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

} // namespace tovi::json
