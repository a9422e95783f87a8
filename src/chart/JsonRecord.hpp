// The description records give of themselves for the JSON mapper: a table of fields by key, and
// the path of a value in the document for messages.
#pragma once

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

} // namespace detail

} // namespace tovi::json
