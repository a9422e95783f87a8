/*
 * Finds the first fault in a JSON text and tells where it is, as a byte offset with a line and a
 * column. DescribeJsonError runs one FaultFinder over the text, then counts lines and columns up
 * to the offset it got. The finder's methods share one reading position that only moves forward:
 * Document follows the nesting and hands names, strings, literals and numbers to their own
 * methods, each starting at the first byte of its piece. A returned Fault ends the whole reading;
 * an empty result means the reading can go on from the current position.
 */
#include "chart/JsonErrorPlace.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tovi {
namespace {

// `offset` counts bytes from the start of the text. `problem` points at one of the constants
// below, so a Fault owns nothing.
struct Fault {
    size_t offset;
    const char* problem;
};

constexpr const char* kEmpty = "The document is empty.";
constexpr const char* kRootNotSingular = "The document root must not be followed by other values.";
constexpr const char* kValueInvalid = "Invalid value.";
constexpr const char* kMissName = "Missing a name for object member.";
constexpr const char* kMissColon = "Missing a colon after a name of object member.";
constexpr const char* kMissCommaOrCurly = "Missing a comma or '}' after an object member.";
constexpr const char* kMissCommaOrSquare = "Missing a comma or ']' after an array element.";
constexpr const char* kBadHex = "Incorrect hex digit after \\u escape in string.";
constexpr const char* kBadSurrogate = "The surrogate pair in string is invalid.";
constexpr const char* kBadEscape = "Invalid escape character in string.";
constexpr const char* kMissQuote = "Missing a closing quotation mark in string.";
constexpr const char* kBadEncoding = "Invalid encoding in string.";
constexpr const char* kTooBig = "Number too big to be stored in double.";
constexpr const char* kMissFraction = "Miss fraction part in number.";
constexpr const char* kMissExponent = "Miss exponent in number.";

// The classes of UTF-8 bytes: 0 a byte of its own, 0x10, 0x40 and 0x20 the three ranges of
// continuation bytes, 2 to 11 the lead bytes by what may follow them, 8 never valid.
constexpr std::array<uint8_t, 256> MakeUtf8Classes() {
    std::array<uint8_t, 256> classes{};
    for (int b = 0x80; b < 0x90; ++b) {
        classes[b] = 0x10;
    }
    for (int b = 0x90; b < 0xA0; ++b) {
        classes[b] = 0x40;
    }
    for (int b = 0xA0; b < 0xC0; ++b) {
        classes[b] = 0x20;
    }
    // These two could only begin overlong forms of single-byte characters.
    classes[0xC0] = classes[0xC1] = 8;
    for (int b = 0xC2; b < 0xE0; ++b) {
        classes[b] = 2;
    }
    classes[0xE0] = 10;
    for (int b = 0xE1; b < 0xF0; ++b) {
        classes[b] = 3;
    }
    // Must come after the loop above, which has just set this entry to 3. ED needs a class of its
    // own because its second byte has to stop at 9F to stay clear of the surrogates.
    classes[0xED] = 4;
    classes[0xF0] = 11;
    classes[0xF1] = classes[0xF2] = classes[0xF3] = 6;
    classes[0xF4] = 5;
    for (int b = 0xF5; b < 0x100; ++b) {
        classes[b] = 8;
    }
    return classes;
}

constexpr std::array<uint8_t, 256> kUtf8Classes = MakeUtf8Classes();

// The first fault of a text, found as a validating front-to-back reading finds it: the texts
// above, at the byte where that reading stops. A zero byte ends the text as its end does.
class FaultFinder {
public:
    explicit FaultFinder(std::string_view text) : text_(text) {}

    std::optional<Fault> Find() {
        // A UTF-8 byte-order mark, or as much of one as the text starts with, is passed over.
        for (const unsigned char mark : {0xEFu, 0xBBu, 0xBFu}) {
            if (static_cast<unsigned char>(Peek()) == mark) {
                Take();
            }
        }
        SkipSpace();
        if (Peek() == '\0') {
            return Fault{at_, kEmpty};
        }
        if (std::optional<Fault> fault = Document()) {
            return fault;
        }
        // Document stops right after the root value, so anything but space found now is a fault:
        // "1 2" fails at byte 2.
        SkipSpace();
        if (Peek() != '\0') {
            return Fault{at_, kRootNotSingular};
        }
        return std::nullopt;
    }

private:
    // At the end Peek gives a zero byte, and Take gives one without moving, so `at_` never passes
    // the text's size and the callers need no bounds checks.
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    char Take() { return at_ < text_.size() ? text_[at_++] : '\0'; }
    bool Consume(char c) {
        if (Peek() != c) {
            return false;
        }
        Take();
        return true;
    }
    void SkipSpace() {
        while (Peek() == ' ' || Peek() == '\n' || Peek() == '\r' || Peek() == '\t') {
            Take();
        }
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // The value at the top, its containers kept on a list of their own rather than the stack.
    std::optional<Fault> Document() {
        // Holds '{' or '[' for each container still open, the innermost last. It is empty while
        // the value being read is the root.
        std::vector<char> open;
        for (;;) {
            // A value.
            bool done = false;
            switch (Peek()) {
            case 'n':
                if (std::optional<Fault> fault = Literal("ull")) {
                    return fault;
                }
                done = true;
                break;
            case 't':
                if (std::optional<Fault> fault = Literal("rue")) {
                    return fault;
                }
                done = true;
                break;
            case 'f':
                if (std::optional<Fault> fault = Literal("alse")) {
                    return fault;
                }
                done = true;
                break;
            case '"':
                if (std::optional<Fault> fault = String()) {
                    return fault;
                }
                done = true;
                break;
            case '{':
                Take();
                SkipSpace();
                if (Consume('}')) {
                    done = true;
                } else {
                    open.push_back('{');
                    if (std::optional<Fault> fault = MemberName()) {
                        return fault;
                    }
                }
                break;
            case '[':
                Take();
                SkipSpace();
                if (Consume(']')) {
                    done = true;
                } else {
                    // `done` stays false, so the outer loop comes round to read the first element.
                    open.push_back('[');
                }
                break;
            default:
                // Whatever begins no other kind of value lands here, the end of the text included,
                // and Number refuses it if it is no number. That is how "[1,]" fails, at byte 3.
                if (std::optional<Fault> fault = Number()) {
                    return fault;
                }
                done = true;
                break;
            }
            // What follows each finished value, closing containers as they end.
            while (done) {
                if (open.empty()) {
                    return std::nullopt;
                }
                SkipSpace();
                if (open.back() == '[') {
                    if (Consume(',')) {
                        SkipSpace();
                        done = false;
                    } else if (Consume(']')) {
                        // `done` stays true after the pop, because a closed container is itself a
                        // finished value of its parent. "[[1]]" takes one turn for each bracket,
                        // and a third finds `open` empty and returns.
                        open.pop_back();
                    } else {
                        return Fault{at_, kMissCommaOrSquare};
                    }
                } else if (Consume(',')) {
                    SkipSpace();
                    // A comma commits to another member, so {"a":1,} fails at byte 7 for want of a
                    // name.
                    if (std::optional<Fault> fault = MemberName()) {
                        return fault;
                    }
                    done = false;
                } else if (Consume('}')) {
                    open.pop_back();
                } else {
                    return Fault{at_, kMissCommaOrCurly};
                }
            }
        }
    }

    // A member's name and colon, up to its value.
    std::optional<Fault> MemberName() {
        // Tested here because String takes its first byte without looking at it.
        if (Peek() != '"') {
            return Fault{at_, kMissName};
        }
        if (std::optional<Fault> fault = String()) {
            return fault;
        }
        SkipSpace();
        if (!Consume(':')) {
            return Fault{at_, kMissColon};
        }
        SkipSpace();
        return std::nullopt;
    }

    // The caller has already seen the first letter, so it is taken unchecked and `rest` is matched
    // byte by byte: "nulx" fails at byte 3. What comes after the word is the caller's concern;
    // "nullx" passes here and is then refused as having something after the root.
    std::optional<Fault> Literal(std::string_view rest) {
        Take();
        for (const char c : rest) {
            if (!Consume(c)) {
                return Fault{at_, kValueInvalid};
            }
        }
        return std::nullopt;
    }

    // Four hex digits after "\u"; the fault is placed at the escape's backslash.
    std::optional<Fault> Hex4(size_t escape, unsigned& codepoint) {
        codepoint = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else {
                return Fault{escape, kBadHex};
            }
            // Each digit moves the earlier ones up one hex place: 00E9 goes 0, 0, 14, 233.
            codepoint = codepoint * 16 + digit;
            Take();
        }
        return std::nullopt;
    }

    // One UTF-8 character, its lead byte at the walk; false when it is not valid. Each byte that
    // should follow is taken, valid or not, and checked against the classes it may be of.
    bool Utf8Character() {
        const auto lead = static_cast<unsigned char>(Take());
        if (lead < 0x80) {
            return true;
        }
        // One mask for each byte that must follow, made of the classes that byte may have: 0x70
        // admits 80 to BF, 0x50 only 80 to 9F, 0x60 only 90 to BF, 0x20 only A0 to BF, and 0x10
        // only 80 to 8F.
        std::string_view follows;
        switch (kUtf8Classes[lead]) {
        case 2:
            follows = "\x70";
            break;
        case 3:
            follows = "\x70\x70";
            break;
        case 4:
            follows = "\x50\x70";
            break;
        case 5:
            // After F4 the second byte may not pass 8F, which ends the range at 10FFFF.
            follows = "\x10\x70\x70";
            break;
        case 6:
            follows = "\x70\x70\x70";
            break;
        case 10:
            // The raised floor for the second byte, A0 here and 90 in the next case, shuts out
            // characters that a shorter form can hold.
            follows = "\x20\x70";
            break;
        case 11:
            follows = "\x60\x70\x70";
            break;
        default:
            return false;
        }
        bool valid = true;
        for (const char classes : follows) {
            // Take stands left of `valid`, so it runs on every turn. In ED A0 80 the A0 is of
            // class 0x20, and 0x20 & 0x50 is 0, so the character is invalid. At the end of the
            // text Take gives zero bytes, of class 0, so a character cut short fails too.
            valid = (kUtf8Classes[static_cast<unsigned char>(Take())] & classes) != 0 && valid;
        }
        return valid;
    }

    std::optional<Fault> String() {
        // Steps over the opening quote, which both callers have checked.
        Take();
        for (;;) {
            const char c = Peek();
            if (c == '\\') {
                // Kept before anything is taken, since escape faults are placed at the backslash.
                // A text ending right after a backslash is therefore a bad escape, not a missing
                // quote.
                const size_t escape = at_;
                Take();
                const char e = Peek();
                if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                    e == 't') {
                    Take();
                } else if (e == 'u') {
                    Take();
                    unsigned codepoint = 0;
                    if (std::optional<Fault> fault = Hex4(escape, codepoint)) {
                        return fault;
                    }
                    if (codepoint >= 0xD800 && codepoint <= 0xDBFF) {
                        if (!Consume('\\') || !Consume('u')) {
                            return Fault{escape, kBadSurrogate};
                        }
                        unsigned low = 0;
                        if (std::optional<Fault> fault = Hex4(escape, low)) {
                            return fault;
                        }
                        if (low < 0xDC00 || low > 0xDFFF) {
                            return Fault{escape, kBadSurrogate};
                        }
                    }
                } else {
                    return Fault{escape, kBadEscape};
                }
            } else if (c == '"') {
                Take();
                return std::nullopt;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                // A zero byte here, real or standing for the end, means the string was never
                // closed. Other control bytes may not appear unescaped.
                return Fault{at_, c == '\0' ? kMissQuote : kBadEscape};
            } else {
                // Utf8Character may take several bytes before it fails, so the place of the lead
                // byte is kept for the fault.
                const size_t start = at_;
                if (!Utf8Character()) {
                    return Fault{start, kBadEncoding};
                }
            }
        }
    }

    // A number, checked as a reading of it to a double of normal precision checks it: its digits,
    // and whether its size or its exponent goes past what a double holds. The fraction's digits
    // count toward the exponent's bound only as far as that reading takes them in.
    std::optional<Fault> Number() {
        // Too-big faults are placed here, at the sign if there is one; a missing digit is placed
        // where it was due.
        const size_t start = at_;
        const bool minus = Consume('-');
        unsigned small = 0;
        uint64_t whole = 0;
        bool wide = false;
        bool useDouble = false;
        double d = 0;
        int significant = 0;
        if (Peek() == '0') {
            // No further whole digits are read after a leading zero: "[01]" leaves the 1 to
            // Document, which misses a comma at byte 2.
            Take();
        } else if (Peek() >= '1' && Peek() <= '9') {
            small = static_cast<unsigned>(Take() - '0');
            // The largest 32-bit value without its last digit, and that digit: 4294967295, or
            // 2147483648 after a minus. For 4294967296 the final 6 is past `last`, so `whole`
            // starts from 429496729 and the 6 is left for the next loop.
            const unsigned limit = minus ? 214748364u : 429496729u;
            const char last = minus ? '8' : '5';
            while (IsDigit(Peek())) {
                if (small >= limit && (small != limit || Peek() > last)) {
                    whole = small;
                    wide = true;
                    break;
                }
                small = small * 10 + static_cast<unsigned>(Take() - '0');
                ++significant;
            }
        } else {
            return Fault{at_, kValueInvalid};
        }
        if (wide) {
            // The same test for 64 bits: 18446744073709551615, or 9223372036854775808 after a
            // minus. The digit that no longer fits is left for the loop on `d`.
            const uint64_t limit = minus ? 0x0CCCCCCCCCCCCCCCull : 0x1999999999999999ull;
            const char last = minus ? '8' : '5';
            while (IsDigit(Peek())) {
                if (whole >= limit && (whole != limit || Peek() > last)) {
                    d = static_cast<double>(whole);
                    useDouble = true;
                    break;
                }
                whole = whole * 10 + static_cast<unsigned>(Take() - '0');
                ++significant;
            }
        }
        if (useDouble) {
            while (IsDigit(Peek())) {
                // About a tenth of the largest double, tested before multiplying: 1 with 308 zeros
                // passes, 1 with 309 is too big.
                if (d >= 1.7976931348623157e307) {
                    return Fault{start, kTooBig};
                }
                d = d * 10 + (Take() - '0');
            }
        }
        int fractionExponent = 0;
        if (Consume('.')) {
            if (!IsDigit(Peek())) {
                return Fault{at_, kMissFraction};
            }
            if (!useDouble) {
                if (!wide) {
                    // `whole` is filled only for wide numbers, so a shorter whole part is brought
                    // over: 12.5 goes on from 12 to 125, with `fractionExponent` at -1.
                    whole = small;
                }
                while (IsDigit(Peek())) {
                    // Beyond 2^53 - 1 a double cannot hold every integer exactly, so the remaining
                    // digits go to the loop on `d`.
                    if (whole > 0x1FFFFFFFFFFFFFull) {
                        break;
                    }
                    whole = whole * 10 + static_cast<unsigned>(Take() - '0');
                    --fractionExponent;
                    // Leading zeros are not significant: 0.0012 counts two digits, though
                    // `fractionExponent` reaches -4.
                    if (whole != 0) {
                        ++significant;
                    }
                }
                d = static_cast<double>(whole);
                useDouble = true;
            }
            while (IsDigit(Peek())) {
                if (significant < 17) {
                    d = d * 10.0 + (Take() - '0');
                    --fractionExponent;
                    if (d > 0.0) {
                        ++significant;
                    }
                } else {
                    // Digits past the limit are read but no longer lower `fractionExponent`, so
                    // they do not widen the exponent's bound below.
                    Take();
                }
            }
        }
        if (Consume('e') || Consume('E')) {
            bool negative = false;
            // Only one sign is taken: "1e+-5" fails at byte 3, where a digit was due.
            if (!Consume('+')) {
                negative = Consume('-');
            }
            if (!IsDigit(Peek())) {
                return Fault{at_, kMissExponent};
            }
            int exponent = Take() - '0';
            if (negative) {
                while (IsDigit(Peek())) {
                    exponent = exponent * 10 + (Take() - '0');
                    // Stops the sum before `exponent` can overflow an int: 214748364 times ten
                    // plus 8 would already be too much. The remaining digits are only passed over.
                    if (exponent >= 214748364) {
                        while (IsDigit(Peek())) {
                            Take();
                        }
                    }
                }
            } else {
                // `fractionExponent` is zero or below, so each fraction digit counted raises the
                // bound by one: 1e309 is past 308, but 0.001e311 just meets its bound of 311. The
                // first exponent digit needs no test, being 9 at most.
                const int most = 308 - fractionExponent;
                while (IsDigit(Peek())) {
                    exponent = exponent * 10 + (Take() - '0');
                    if (exponent > most) {
                        return Fault{start, kTooBig};
                    }
                }
            }
        }
        return std::nullopt;
    }

    // Only a view, so the text must outlive the finder.
    std::string_view text_;
    // Find does not reset this, so a finder serves for one search.
    size_t at_{0};
};

} // namespace

std::optional<std::string> DescribeJsonError(std::string_view text) {
    // An empty result means no fault was found.
    const std::optional<Fault> fault = FaultFinder(text).Find();
    if (!fault) {
        return std::nullopt;
    }
    const size_t offset = std::min(fault->offset, text.size());
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i < offset; ++i) {
        // Columns count characters: continuation bytes, whose top bits are 10, are passed over, so
        // a two-byte "é" moves the column by one and the offset by two. Only '\n' starts a line; a
        // '\r' counts as a column.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "byte " + std::to_string(offset) + " (line " + std::to_string(line) + ", column " +
           std::to_string(column) + "): " + fault->problem;
}

} // namespace tovi
