/*
 * Turns the parser's events into work on a stack of open containers. A value goes to the container
 * on top, whose take function stores it through a Take overload; an object or array pushes a frame
 * of its own, which receives what follows until Close pops it. A key comes before its value and
 * picks the field that value goes to. Refusal is thrown straight out through the parser, and the
 * target may then be left partly filled.
 */
#include "chart/JsonEventReader.hpp"

#include "chart/JsonWriter.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <rapidjson/reader.h>
#include <string>
#include <system_error>

namespace tovi::json {

namespace {

// The On-Demand reading's bound on nesting.
constexpr size_t kMaxDepth = 1024;

// rapidjson's events, passed on to the reader. Numbers come as their text: rapidjson's own
// reading of them is neither exact enough nor safe on long ones.
struct Events {
    EventReader& reader;

    bool Null() {
        reader.Value({TokenKind::Null, false, {}});
        return true;
    }
    bool Bool(bool truth) {
        reader.Value({TokenKind::Bool, truth, {}});
        return true;
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        reader.Value({TokenKind::Number, false, {text, length}});
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        reader.Value({TokenKind::String, false, {text, length}});
        return true;
    }
    // An opening object is itself an item of the container around it, so it goes through Value
    // like a scalar.
    bool StartObject() {
        reader.Value({TokenKind::Object, false, {}});
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        reader.Key({text, length});
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        reader.Close();
        return true;
    }
    bool StartArray() {
        reader.Value({TokenKind::Array, false, {}});
        return true;
    }
    bool EndArray(rapidjson::SizeType) {
        reader.Close();
        return true;
    }
    // Numbers always come as text.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
};

// Goes by spelling, not by value: "5" is whole, "5.0" and "5e0" are not.
bool IsWhole(std::string_view text) {
    for (const char c : text) {
        if (c == '.' || c == 'e' || c == 'E') {
            return false;
        }
    }
    return true;
}

} // namespace

// A non-null root_ means that the top-level object has not been opened yet.
EventReader::EventReader(void* target, const Container& root) : rootTarget_(target), root_(&root) {
    frames_.reserve(32);
}

void EventReader::Read(std::string_view text, bool terminated, void* target, const Container& root) {
    // The On-Demand reading refuses invalid UTF-8 anywhere; rapidjson checks it nowhere.
    if (!IsValidUtf8(text)) {
        throw Refusal{};
    }
    EventReader reader(target, root);
    Events events{reader};
    // rapidjson reads up to a zero byte: a std::string has one after its end; other text is
    // copied.
    std::string copy;
    const char* begin = text.data();
    if (!terminated) {
        copy.assign(text);
        begin = copy.c_str();
    }
    rapidjson::StringStream stream(begin);
    rapidjson::Reader parser;
    // Iterative, so that deep nesting costs no stack before its bound.
    const rapidjson::ParseResult result = parser.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, events);
    // rapidjson takes a zero byte for the end of the text.
    if (result.IsError() || stream.Tell() != text.size()) {
        throw Refusal{};
    }
}

// The slot starts at kind.fields, which means "no field chosen" for a record and, being 0 for a
// list, a count of no items. The target must stay where it is until the container closes; a list's
// items do, because the list grows only when its next item begins, after the previous one has
// closed.
void EventReader::Open(void* target, const Container& kind) {
    if (frames_.size() >= kMaxDepth) {
        throw Refusal{};
    }
    frames_.push_back({target, &kind, kind.fields, 0});
}

void EventReader::Value(const Token& token) {
    if (frames_.empty()) {
        // A scalar or an array at the top level is refused.
        if (token.kind != TokenKind::Object || root_ == nullptr) {
            throw Refusal{};
        }
        Open(rootTarget_, *root_);
        root_ = nullptr;
        return;
    }
    Frame& frame = frames_.back();
    const Container* const kind = frame.kind;
    if (kind == nullptr) {
        SkipValue(token);
    } else if (kind->findField != nullptr) {
        // A null leaves the field at its default.
        if (token.kind == TokenKind::Null) {
            return;
        }
        // No field has this key's name, but the value is still walked, so a bad number or string
        // inside it refuses the whole text.
        if (frame.slot == kind->fields) {
            SkipValue(token);
        } else {
            kind->take(*this, token, frame.target, frame.slot);
        }
    } else {
        // Taking the item may open a container on top, moving the frames.
        const size_t slot = frame.slot++;
        // The slot was advanced before this call because a push may reallocate the frames and
        // leave the reference dangling. The third item gets place 2 and leaves the count at 3.
        kind->take(*this, token, frame.target, slot);
    }
}

void EventReader::Key(std::string_view key) {
    // Checked before the test for a skipped container, so that keys nobody takes are held to the
    // same rule.
    if (HasSurrogate(key)) {
        throw Refusal{};
    }
    Frame& frame = frames_.back();
    if (frame.kind == nullptr) {
        return;
    }
    frame.slot = frame.kind->findField(key, frame.next);
    // Keys that come in field order are found where the search starts: after field 2 it starts at
    // 3. An unknown key leaves the start where it was.
    if (frame.slot != frame.kind->fields) {
        frame.next = frame.slot + 1;
    }
}

void EventReader::Close() {
    const Frame& frame = frames_.back();
    // For a list the slot now holds the number of items, which a fixed-size list compares with its
    // length: two items for an array of three are refused. Records have no close function.
    if (frame.kind != nullptr && frame.kind->close != nullptr) {
        frame.kind->close(frame.target, frame.slot);
    }
    frames_.pop_back();
}

void EventReader::SkipValue(const Token& token) {
    switch (token.kind) {
    case TokenKind::Object:
    case TokenKind::Array:
        if (frames_.size() >= kMaxDepth) {
            throw Refusal{};
        }
        // The null kind sends everything inside back to SkipValue until the matching Close.
        // Skipped containers count toward the nesting bound too.
        frames_.push_back({nullptr, nullptr, 0, 0});
        break;
    case TokenKind::Number:
        // Called only for its Refusal; the value is dropped.
        NumberValue(token.text);
        break;
    case TokenKind::String:
        if (HasSurrogate(token.text)) {
            throw Refusal{};
        }
        break;
    case TokenKind::Null:
    case TokenKind::Bool:
        break;
    }
}

double NumberValue(std::string_view text) {
    const char* const first = text.data();
    const char* const last = first + text.size();
    if (IsWhole(text)) {
        int64_t whole = 0;
        // Signed is tried first, then unsigned for what lies above it: 9223372036854775808 fails
        // here but fits below, while 18446744073709551616 fits neither and is refused.
        if (const auto [end, error] = std::from_chars(first, last, whole);
            error == std::errc{} && end == last) {
            return static_cast<double>(whole);
        }
        uint64_t large = 0;
        if (const auto [end, error] = std::from_chars(first, last, large);
            error == std::errc{} && end == last) {
            return static_cast<double>(large);
        }
        throw Refusal{};
    }
    double value = 0;
    // Correctly rounded, as the On-Demand reading's; out of range (either way) is refused.
    if (const auto [end, error] = std::from_chars(first, last, value); error != std::errc{} || end != last) {
        throw Refusal{};
    }
    return value;
}

bool HasSurrogate(std::string_view text) {
    // In UTF-8 a surrogate is 0xED followed by 0xA0 to 0xBF.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        // The second byte decides: ED 9F BF is the valid U+D7FF, ED B0 80 is the surrogate U+DC00.
        // No upper bound is needed, as a continuation byte never exceeds 0xBF.
        if (static_cast<unsigned char>(text[i]) == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
            return true;
        }
    }
    return false;
}

void Take(EventReader&, const Token& token, double& out) {
    if (token.kind != TokenKind::Number) {
        throw Refusal{};
    }
    out = NumberValue(token.text);
}

void Take(EventReader& in, const Token& token, float& out) {
    double wide = 0;
    Take(in, token, wide);
    const auto narrow = static_cast<float>(wide);
    // 1e39 fits a double but becomes infinite as a float, so it is refused; a value too small for
    // a float just becomes 0.
    if (std::isinf(narrow)) {
        throw Refusal{};
    }
    out = narrow;
}

void Take(EventReader&, const Token& token, int32_t& out) {
    if (token.kind != TokenKind::Number) {
        throw Refusal{};
    }
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    const char* const first = token.text.data();
    const char* const last = first + token.text.size();
    if (IsWhole(token.text)) {
        int64_t whole = 0;
        const auto [end, error] = std::from_chars(first, last, whole);
        // The range is checked on the 64-bit value, so 2147483648 is refused instead of wrapping
        // to a negative number.
        if (error != std::errc{} || end != last || whole < lowest || whole > highest) {
            throw Refusal{};
        }
        out = static_cast<int32_t>(whole);
        return;
    }
    // Any other number is truncated toward zero.
    const double truncated = std::trunc(NumberValue(token.text));
    // Checked before the cast, which is undefined outside the range. Both limits are exact as
    // doubles: 2147483647.5 has become 2147483647 and passes, 2147483648.0 does not.
    if (!(truncated >= static_cast<double>(lowest) && truncated <= static_cast<double>(highest))) {
        throw Refusal{};
    }
    out = static_cast<int32_t>(truncated);
}

void Take(EventReader&, const Token& token, bool& out) {
    if (token.kind == TokenKind::Bool) {
        out = token.truth;
    } else if (token.kind == TokenKind::Number) {
        // Any number but zero counts as true, so 0.0 gives false and -2 gives true.
        out = NumberValue(token.text) != 0;
    } else {
        throw Refusal{};
    }
}

void Take(EventReader&, const Token& token, std::string& out) {
    if (token.kind != TokenKind::String || HasSurrogate(token.text)) {
        throw Refusal{};
    }
    // Copied, because the token's text is only good during the event.
    out.assign(token.text);
}

} // namespace tovi::json
