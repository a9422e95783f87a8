/*
 * Finds where values end by counting brackets and stepping over strings, and hands stretches of
 * the text to the parser as small documents. EndOf measures a value without checking its content;
 * Open wraps a stretch in brackets and starts the parser on it, which does the checking. SkipLarge
 * combines the two for a value nobody stores, going down into items too large for a window. The
 * window size and the depth shift are set for a scope and put back when it ends.
 */
#include "chart/JsonWindowReader.hpp"

#include <array>
#include <cstdint>

namespace tovi::json::window {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// How each byte counts in the walk over a value's brackets.
enum Byte : uint8_t { kPlain, kQuote, kEscape, kOpen, kClose };

// Bytes not set here stay 0, which is kPlain. Both sorts of bracket share a kind, so the count
// alone does not notice "[1}"; the parser does when it reads the stretch.
constexpr std::array<uint8_t, 256> MakeBytes() {
    std::array<uint8_t, 256> bytes{};
    bytes['"'] = kQuote;
    bytes['\\'] = kEscape;
    bytes['{'] = kOpen;
    bytes['['] = kOpen;
    bytes['}'] = kClose;
    bytes[']'] = kClose;
    return bytes;
}

constexpr std::array<uint8_t, 256> kBytes = MakeBytes();

// Where char is signed, bytes from 0x80 up would be negative indexes without the cast.
uint8_t KindOf(char c) {
    return kBytes[static_cast<unsigned char>(c)];
}

// The end of the string whose opening quote is at `from` (past its closing quote), or npos.
size_t EndOfString(std::string_view text, size_t from) {
    for (size_t i = from + 1; i < text.size(); ++i) {
        const uint8_t kind = KindOf(text[i]);
        if (kind == kQuote) {
            return i + 1;
        }
        // The byte after a backslash is never the closing quote: in "a\"b" the quote at 3 is
        // passed over and the end is 6.
        if (kind == kEscape) {
            ++i;
        }
    }
    return std::string_view::npos;
}

// Each thread has its own window, so a ScopedWindow changes only the thread that makes it.
thread_local size_t g_window = kWindowBytes;

} // namespace

size_t WindowBytes() {
    return g_window;
}

ScopedWindow::ScopedWindow(size_t bytes) : previous_(g_window) {
    g_window = bytes;
}

ScopedWindow::~ScopedWindow() {
    g_window = previous_;
}

void Walk::SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) {
        ++at_;
    }
}

void Walk::Expect(char c) {
    if (!Consume(c)) {
        FailSyntax(simdjson::TAPE_ERROR);
    }
}

bool Walk::Consume(char c) {
    // Peek also gives 0 at the end of the text, so the bound is tested as well; otherwise Consume
    // of a 0 byte could step past the end.
    if (Peek() != c || at_ >= text_.size()) {
        return false;
    }
    ++at_;
    return true;
}

void Walk::ExpectEnd() {
    SkipSpace();
    if (at_ != text_.size()) {
        FailSyntax(simdjson::TRAILING_CONTENT);
    }
}

std::optional<size_t> Walk::EndOf(size_t from, size_t limit) const {
    // Comparing with what is left avoids overflow in from + limit, as ReadAlone passes the largest
    // size_t. With 10 bytes, from 4 and limit 3, the scan stops at 7. If `from` is past the end
    // the subtraction wraps, but the next test returns before `stop` is used.
    const size_t stop = limit >= text_.size() - from ? text_.size() : from + limit;
    if (from >= text_.size()) {
        return text_.size();
    }
    const uint8_t first = KindOf(text_[from]);
    if (first == kQuote) {
        const size_t end = EndOfString(text_, from);
        if (end == std::string_view::npos) {
            return text_.size();
        }
        return end - from <= limit ? std::optional<size_t>(end) : std::nullopt;
    }
    if (first != kOpen) {
        // A number or a literal: up to the next white space or separator.
        size_t i = from;
        while (i < text_.size() && !IsSpace(text_[i]) && text_[i] != ',' && KindOf(text_[i]) != kClose) {
            ++i;
        }
        // No value where one must be: the byte found instead goes with it, for the parser to
        // refuse.
        if (i == from) {
            return from + 1;
        }
        return i - from <= limit ? std::optional<size_t>(i) : std::nullopt;
    }
    size_t depth = 0;
    for (size_t i = from; i < stop; ++i) {
        switch (KindOf(text_[i])) {
        case kOpen:
            ++depth;
            break;
        case kClose:
            // The first byte is an opening bracket, so depth is at least 1 here and cannot wrap
            // below 0.
            if (--depth == 0) {
                return i + 1;
            }
            break;
        case kQuote: {
            const size_t end = EndOfString(text_, i);
            if (end == std::string_view::npos) {
                return text_.size();
            }
            // The loop's own increment then lands just after the string. In [1,"]"] the quoted
            // bracket is not counted, and the end is 7.
            i = end - 1;
            break;
        }
        default:
            break;
        }
    }
    // Still open at the end of the text means cut short; still open at an earlier stop means
    // larger than the limit.
    if (stop == text_.size()) {
        return text_.size();
    }
    return std::nullopt;
}

std::string Walk::ReadKey() {
    // Read as a string of its own, so that it is checked as every other string is.
    std::string key;
    ReadAlone([&](Element& item) {
        std::string_view text;
        if (const simdjson::error_code error = item.get_string().get(text)) {
            FailSyntax(error);
        }
        // The view points into the parser's buffer, which the next document reuses, so the key is
        // copied out.
        key.assign(text);
    });
    return key;
}

std::string Walk::ReadMemberName() {
    std::string key = ReadKey();
    SkipSpace();
    Expect(':');
    SkipSpace();
    return key;
}

bool Walk::SkipNull() {
    // No other JSON value starts with n, so one byte decides, and the walk has not moved when this
    // returns false.
    if (Peek() != 'n') {
        return false;
    }
    ReadAlone([](Element& item) {
        if (!json::detail::IsNull(item)) {
            FailSyntax(simdjson::N_ATOM_ERROR);
        }
    });
    return true;
}

simdjson::ondemand::document Walk::Open(char open, size_t from, size_t to, char close) {
    // A value the text ends before.
    if (to <= from) {
        FailSyntax(simdjson::TAPE_ERROR);
    }
    // The text buffer and the parser are shared by all documents of this walk, so one document
    // must be finished with before the next is opened.
    scratch_.clear();
    scratch_.reserve(to - from + 2 + simdjson::SIMDJSON_PADDING);
    scratch_ += open;
    scratch_.append(text_.substr(from, to - from));
    scratch_ += close;
    // Taken before the padding is added: a stretch of 4 bytes gives a document of 6, and the rest
    // is only room.
    const size_t size = scratch_.size();
    // The parser reads ahead into room after the text; it is made defined.
    scratch_.append(simdjson::SIMDJSON_PADDING, ' ');
    simdjson::ondemand::document document;
    if (const simdjson::error_code error =
            parser_.iterate(simdjson::padded_string_view(scratch_.data(), size, scratch_.size()))
                .get(document)) {
        FailSyntax(error);
    }
    return document;
}

void DepthShift::Check(int32_t depth) {
    // A depth equal to the bound still passes. SkipLarge calls this at each level, which also
    // bounds its recursion.
    if (depth > static_cast<int32_t>(simdjson::DEFAULT_MAX_DEPTH)) {
        FailSyntax(simdjson::DEPTH_ERROR);
    }
}

DepthShift::DepthShift(int32_t shift) : previous_(detail::DepthShiftOfRuns()) {
    detail::SetDepthShiftOfRuns(shift);
}

DepthShift::~DepthShift() {
    detail::SetDepthShiftOfRuns(previous_);
}

void SkipLarge(Walk& walk, int32_t depth) {
    DepthShift::Check(depth);
    const char open = walk.Peek();
    if (open != '[' && open != '{') {
        // The value is an item of the wrapping list, one deeper than it stands.
        const DepthShift shift(depth - 2);
        walk.ReadAlone([](Element& item) { Skip(item); });
        return;
    }
    const char close = open == '[' ? ']' : '}';
    WalkItems(
        walk, open,
        [&](size_t from, size_t to, size_t) {
            simdjson::ondemand::document document = walk.Open(open, from, to, close);
            // The container is the root of its document, at depth 1 there. For depth 5 the shift
            // is 4, while a value wrapped as a list item, at depth 2, needs 3.
            const DepthShift shift(depth - 1);
            Element container;
            if (const simdjson::error_code error = document.get_value().get(container)) {
                FailSyntax(error);
            }
            Skip(container);
            detail::End(document);
        },
        [&](size_t) {
            // The walk stands at the key of a large member, so the name is checked and passed
            // before the value; a list item starts at once.
            if (open == '{') {
                walk.ReadMemberName();
            }
            SkipLarge(walk, depth + 1);
        });
}

} // namespace tovi::json::window
