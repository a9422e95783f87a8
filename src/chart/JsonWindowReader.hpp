// Reading a JSON text too large to index whole. The On-Demand parser indexes a text before it
// reads it, about the text's size again; a large chart would so cost three times its text. Here
// the text is walked by its brackets instead, and each run of neighbouring items (of a list) or
// members (of a record) that together fit in a window is read as a document of its own, wrapped
// in the brackets of its container, by the same On-Demand reading. An item larger than the window
// is walked in turn. So the index never holds more than a window, and the reading costs the text,
// what it is read into and a fixed part.
//
// What comes out is exactly what the reading of the whole text gives: every byte is checked by
// the parser or by the walk, which accepts only white space, brackets, commas and colons between
// the runs. A text either reading refuses is handed to the whole-text check for its message.
#pragma once

#include "chart/JsonOnDemandReader.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tovi::json::window {

// Texts up to this size are read whole; the window of a larger text's runs.
inline constexpr size_t kWindowBytes = size_t{4} << 20;

// The window ReadDocument reads with on this thread: kWindowBytes, or a smaller one a test or a
// fuzzer sets for a while to read small texts in runs too.
size_t WindowBytes();
class ScopedWindow {
public:
    explicit ScopedWindow(size_t bytes);
    ~ScopedWindow();
    ScopedWindow(const ScopedWindow&) = delete;
    ScopedWindow& operator=(const ScopedWindow&) = delete;

private:
    size_t previous_;
};

class Walk {
public:
    Walk(std::string_view text, size_t window) : text_(text), window_(window) {}

    size_t at() const { return at_; }
    void MoveTo(size_t at) { at_ = at; }
    size_t window() const { return window_; }
    // The byte at the walk, or 0 at the end of the text.
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void SkipSpace();
    // Steps over c when it is next; raises SyntaxFault otherwise.
    void Expect(char c);
    // Steps over c when it is next.
    bool Consume(char c);
    // Raises SyntaxFault unless only white space is left.
    void ExpectEnd();

    // Where the value that starts at `from` ends, when it ends within `limit` bytes; nothing when
    // it goes on further. A value the text cuts short ends with the text (the parser finds why).
    std::optional<size_t> EndOf(size_t from, size_t limit) const;
    // The key whose opening quote is at the walk, unescaped and checked; the walk steps past it.
    std::string ReadKey();
    // The same for a member's name, and the colon after it.
    std::string ReadMemberName();
    // Steps past the literal null when it is next (a broken one raises SyntaxFault).
    bool SkipNull();

    // A document of text[from, to) within the brackets `open` and `close`.
    simdjson::ondemand::document Open(char open, size_t from, size_t to, char close);

    // The value at the walk, of any size, read as the only item of a list of its own: use(item).
    // The walk steps past it.
    template <class Use>
    void ReadAlone(Use use) {
        const size_t from = at_;
        const size_t to = *EndOf(from, static_cast<size_t>(-1));
        simdjson::ondemand::document document = Open('[', from, to, ']');
        simdjson::ondemand::array array;
        if (const simdjson::error_code error = document.get_array().get(array)) {
            FailSyntax(error);
        }
        for (auto entry : array) {
            Element item;
            if (const simdjson::error_code error = std::move(entry).get(item)) {
                FailSyntax(error);
            }
            use(item);
        }
        json::detail::End(document);
        at_ = to;
    }

private:
    std::string_view text_;
    size_t window_;
    size_t at_{0};
    simdjson::ondemand::parser parser_;
    std::string scratch_;
};

// The depth of the value being read in the whole text, for the bound on nesting, while a run is
// read as a document of its own.
class DepthShift {
public:
    // Raises SyntaxFault past the bound on nesting, before the walk goes deeper.
    static void Check(int32_t depth);

    explicit DepthShift(int32_t shift);
    ~DepthShift();
    DepthShift(const DepthShift&) = delete;
    DepthShift& operator=(const DepthShift&) = delete;

private:
    int32_t previous_;
};

// Walks the list or record (by `open`) at the walk: each run of neighbouring items that fit in the
// window together goes to readRun(from, to, index of its first), and each item too large for
// one to readLarge(index) with the walk at it (at a member's key). Raises SyntaxFault where the
// text between them is not white space, commas, colons and the closing bracket.
template <class ReadRun, class ReadLarge>
void WalkItems(Walk& walk, char open, ReadRun readRun, ReadLarge readLarge) {
    const bool members = open == '{';
    const char close = members ? '}' : ']';
    size_t index = 0;
    size_t runFrom = 0;
    size_t runTo = 0;
    size_t runIndex = 0;
    const auto flush = [&] {
        if (runTo != runFrom) {
            readRun(runFrom, runTo, runIndex);
            runFrom = runTo;
        }
    };
    walk.Expect(open);
    walk.SkipSpace();
    if (walk.Consume(close)) {
        return;
    }
    for (;;) {
        const size_t item = walk.at();
        std::optional<size_t> end;
        if (members) {
            if (walk.Peek() != '"') {
                FailSyntax(simdjson::TAPE_ERROR);
            }
            if (const std::optional<size_t> keyEnd = walk.EndOf(item, walk.window())) {
                walk.MoveTo(*keyEnd);
                walk.SkipSpace();
                walk.Expect(':');
                walk.SkipSpace();
                end = walk.EndOf(walk.at(), walk.window());
            }
        } else {
            end = walk.EndOf(item, walk.window());
        }
        if (end && *end - item <= walk.window()) {
            if (runTo != runFrom && *end - runFrom > walk.window()) {
                flush();
            }
            if (runTo == runFrom) {
                runFrom = item;
                runIndex = index;
            }
            runTo = *end;
            walk.MoveTo(*end);
        } else {
            flush();
            walk.MoveTo(item);
            readLarge(index);
            runFrom = runTo = walk.at();
        }
        ++index;
        walk.SkipSpace();
        if (walk.Consume(',')) {
            walk.SkipSpace();
            continue;
        }
        walk.Expect(close);
        break;
    }
    flush();
}

template <class T>
struct Walked : std::false_type {};
template <MappedRecord T>
struct Walked<T> : std::true_type {};
template <class T>
struct Walked<std::vector<T>> : std::true_type {};
template <class T>
struct Walked<std::optional<T>> : Walked<T> {};
template <class T>
struct Walked<std::unique_ptr<T>> : Walked<T> {};

template <class T>
void ReadLarge(Walk& walk, T& out, Path& path, int32_t depth);

// A value of any size read as the only item of a list: what is not a record or a list.
template <class T>
void ReadWhole(Walk& walk, T& out, Path& path, int32_t depth) {
    // The value is an item of the wrapping list, one deeper than it stands.
    const DepthShift shift(depth - 2);
    walk.ReadAlone([&](Element& item) { Read(item, out, path); });
}

// Checks a value no field takes, of any size.
void SkipLarge(Walk& walk, int32_t depth);

namespace walking {

template <class T>
void WalkList(Walk& walk, std::vector<T>& out, Path& path, int32_t depth) {
    out.clear();
    WalkItems(
        walk, '[',
        [&](size_t from, size_t to, size_t first) {
            simdjson::ondemand::document document = walk.Open('[', from, to, ']');
            const DepthShift shift(depth - 1);
            simdjson::ondemand::array array;
            if (const simdjson::error_code error = document.get_array().get(array)) {
                FailSyntax(error);
            }
            json::detail::ReadItems(array, out, path, first);
            json::detail::End(document);
        },
        [&](size_t index) {
            T& slot = out.emplace_back();
            // A null item of a list of lists or of optionals stays absent.
            if (!json::detail::NullItemIsAbsent<T>::value || !walk.SkipNull()) {
                path.PushIndex(index);
                ReadLarge(walk, slot, path, depth + 1);
                path.Pop();
            }
        });
    // Grown as runs came, a list gives back what doubling left over once it is long.
    if (out.capacity() - out.size() > out.size() / 8 && out.size() >= 64) {
        out.shrink_to_fit();
    }
}

template <class T, size_t... I>
void ReadLargeFieldAt(size_t index, Walk& walk, T& out, Path& path, int32_t depth,
                      std::index_sequence<I...>) {
    (void)((index == I ? (ReadLarge(walk, out.*(std::get<I>(Record<T>::fields).member), path, depth), true)
                       : false) ||
           ...);
}

template <MappedRecord T>
void WalkRecord(Walk& walk, T& out, Path& path, int32_t depth) {
    WalkItems(
        walk, '{',
        [&](size_t from, size_t to, size_t) {
            simdjson::ondemand::document document = walk.Open('{', from, to, '}');
            const DepthShift shift(depth - 1);
            simdjson::ondemand::object object;
            if (const simdjson::error_code error = document.get_object().get(object)) {
                FailSyntax(error);
            }
            json::detail::ReadFields(object, out, path);
            json::detail::End(document);
        },
        [&](size_t) {
            const std::string key = walk.ReadMemberName();
            const size_t index = json::detail::FindField(json::detail::kFieldNames<T>, key, 0);
            if (walk.SkipNull()) {
                // A null leaves the field at its default.
            } else if (index == json::detail::kFieldCount<T>) {
                SkipLarge(walk, depth + 1);
            } else {
                path.PushKey(key);
                ReadLargeFieldAt(index, walk, out, path, depth + 1,
                                 std::make_index_sequence<json::detail::kFieldCount<T>>{});
                path.Pop();
            }
        });
}

} // namespace walking

template <class T>
void ReadLarge(Walk& walk, T& out, Path& path, int32_t depth) {
    DepthShift::Check(depth);
    if constexpr (MappedRecord<T>) {
        if (walk.Peek() == '{') {
            walking::WalkRecord(walk, out, path, depth);
            return;
        }
    } else if constexpr (json::detail::IsVector<T>::value) {
        if (walk.Peek() == '[') {
            walking::WalkList(walk, out, path, depth);
            return;
        }
    } else if constexpr (Walked<T>::value) {
        // An optional or an owned record: read as what it holds, as the whole reading does.
        if constexpr (requires { out.emplace(); }) {
            out.emplace();
            ReadLarge(walk, *out, path, depth);
        } else {
            out = std::make_unique<typename T::element_type>();
            ReadLarge(walk, *out, path, depth);
        }
        return;
    }
    // A value of another kind, or one of the wrong kind, which the reading of it names.
    ReadWhole(walk, out, path, depth);
}

// ReadDocument for a text of any size, in runs of at most `window` bytes.
template <MappedRecord T>
T ReadInWindows(const ChartText& text, size_t window) {
    T result{};
    try {
        Walk walk(text.view(), window);
        walk.SkipSpace();
        if (walk.Peek() != '{') {
            return ReadOnDemand<T>(text);
        }
        Path path;
        walking::WalkRecord(walk, result, path, 1);
        walk.ExpectEnd();
    } catch (...) {
        json::detail::FailRead(text.view(), std::current_exception());
    }
    return result;
}

} // namespace tovi::json::window
