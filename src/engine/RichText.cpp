/*
 * Splits marked-up text into visible text and styled runs in one pass from left to right.
 * ParseRichText copies what lies between tags and asks ReadTag whether a bracketed piece is a tag
 * and which style it leads to. A small stack keeps the style that each open tag replaced, and a
 * matching closing tag brings it back. The current run is ended before each change of style, so
 * the runs join without gaps. Bad markup is no error: it ends up in the visible text.
 */
#include "engine/RichText.hpp"

#include <array>
#include <charconv>

namespace tovi {
namespace {

constexpr float kMaxSize = 1000;
constexpr size_t kMaxDepth = 32;

struct NamedColor {
    std::string_view name;
    unsigned rgb;
};

// The count must equal the number of entries: a surplus one would have an empty name, and an empty
// value would then match it as black. Names are matched exactly, in lower case.
constexpr std::array<NamedColor, 22> kNames{{
    {"aqua", 0x00FFFF},   {"black", 0x000000},     {"blue", 0x0000FF},    {"brown", 0xA52A2A},
    {"cyan", 0x00FFFF},   {"darkblue", 0x0000A0},  {"fuchsia", 0xFF00FF}, {"green", 0x008000},
    {"grey", 0x808080},   {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},    {"magenta", 0xFF00FF},
    {"maroon", 0x800000}, {"navy", 0x000080},      {"olive", 0x808000},   {"orange", 0xFFA500},
    {"purple", 0x800080}, {"red", 0xFF0000},       {"silver", 0xC0C0C0},  {"teal", 0x008080},
    {"white", 0xFFFFFF},  {"yellow", 0xFFFF00},
}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Only digits and dots pass, which keeps out forms that from_chars would accept, such as "-5",
// "1e3" and "inf".
std::optional<float> SizeValue(std::string_view value) {
    if (value.empty() || value.size() > 12) {
        return std::nullopt;
    }
    for (const char c : value) {
        if ((c < '0' || c > '9') && c != '.') {
            return std::nullopt;
        }
    }
    float number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // "1.2.3" is refused because parsing stops at the second dot, before the end; "0" and "1001"
    // fall outside the range.
    if (error != std::errc{} || end != value.data() + value.size() || !(number > 0) || number > kMaxSize) {
        return std::nullopt;
    }
    return number;
}

enum class TagKind { Bold, Color, Size };

// For an opening tag, style is the complete style to use from there on. For a closing one it is
// not used, as the parser restores what it saved.
struct Tag {
    TagKind kind;
    bool closing{false};
    RichStyle style;
};

// The tag inside "<" and ">", applied to the style in force; nothing when it is not a tag.
std::optional<Tag> ReadTag(std::string_view inside, const RichStyle& current) {
    Tag tag{TagKind::Bold, false, current};
    if (!inside.empty() && inside.front() == '/') {
        tag.closing = true;
        inside.remove_prefix(1);
        if (inside == "b") {
            tag.kind = TagKind::Bold;
        } else if (inside == "color") {
            tag.kind = TagKind::Color;
        } else if (inside == "size") {
            tag.kind = TagKind::Size;
        } else {
            return std::nullopt;
        }
        return tag;
    }
    if (inside == "b") {
        tag.style.bold = true;
        return tag;
    }
    if (inside.starts_with("color=")) {
        const std::optional<Color> color = RichTextColor(inside.substr(6));
        if (!color) {
            return std::nullopt;
        }
        tag.kind = TagKind::Color;
        // Only the colour changes; size and boldness carry over from the enclosing tags.
        tag.style.color = color;
        return tag;
    }
    if (inside.starts_with("size=")) {
        const std::optional<float> size = SizeValue(inside.substr(5));
        if (!size) {
            return std::nullopt;
        }
        tag.kind = TagKind::Size;
        tag.style.size = size;
        return tag;
    }
    return std::nullopt;
}

} // namespace

std::optional<Color> RichTextColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        value.remove_prefix(1);
        if (value.size() != 6 && value.size() != 8) {
            return std::nullopt;
        }
        // Alpha stays 1 unless a fourth pair of digits sets it.
        std::array<float, 4> parts{0, 0, 0, 1};
        for (size_t i = 0; i < value.size(); i += 2) {
            const int high = HexDigit(value[i]);
            const int low = HexDigit(value[i + 1]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // "#FF8000" gives 1, 128 / 255 (about 0.502) and 0. The length is even by now, so
            // value[i + 1] exists.
            parts[i / 2] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        return Color{parts[0], parts[1], parts[2], parts[3]};
    }
    for (const NamedColor& named : kNames) {
        if (named.name == value) {
            const auto channel = [&](int shift) {
                return static_cast<float>((named.rgb >> shift) & 0xFF) / 255.0f;
            };
            return Color{channel(16), channel(8), channel(0), 1};
        }
    }
    return std::nullopt;
}

// "a<b>b</b>c" becomes "abc" with the runs [0, 1) plain, [1, 2) bold and [2, 3) plain. The source
// must not point into out.text, which is cleared first.
void ParseRichText(std::string_view source, RichText& out) {
    out.text.clear();
    out.runs.clear();
    // What each open tag replaced, innermost last.
    struct Open {
        TagKind kind;
        RichStyle before;
    };
    // Fixed, so that drawing a rich text every frame allocates nothing once its text fits.
    std::array<Open, kMaxDepth> open{};
    size_t depth = 0;
    RichStyle style;
    size_t runBegin = 0;
    const auto endRun = [&] {
        // Tags with no text between them make no run. Neighbours of equal style are joined, so
        // "<b>a</b><b>b</b>" yields the single bold run [0, 2).
        if (out.text.size() > runBegin) {
            if (!out.runs.empty() && out.runs.back().style == style) {
                out.runs.back().end = out.text.size();
            } else {
                out.runs.push_back({runBegin, out.text.size(), style});
            }
        }
        runBegin = out.text.size();
    };
    size_t at = 0;
    while (at < source.size()) {
        const size_t lt = source.find('<', at);
        if (lt == std::string_view::npos) {
            out.text.append(source.substr(at));
            break;
        }
        out.text.append(source.substr(at, lt - at));
        const size_t gt = source.find('>', lt + 1);
        const size_t nextLt = source.find('<', lt + 1);
        // When no further "<" exists, nextLt is npos, the largest size_t, and so never less than
        // gt.
        if (gt == std::string_view::npos || nextLt < gt) {
            // A lone "<".
            out.text.push_back('<');
            at = lt + 1;
            continue;
        }
        const std::optional<Tag> tag = ReadTag(source.substr(lt + 1, gt - lt - 1), style);
        bool used = false;
        if (tag && !tag->closing && depth < kMaxDepth) {
            // The run must end while style still holds the style its text was read under.
            endRun();
            open[depth++] = {tag->kind, style};
            style = tag->style;
            used = true;
        } else if (tag && tag->closing && depth > 0 && open[depth - 1].kind == tag->kind) {
            endRun();
            style = open[--depth].before;
            used = true;
        }
        if (!used) {
            out.text.append(source.substr(lt, gt - lt + 1));
        }
        at = gt + 1;
    }
    // Ends the run after the last tag, including one whose tag was left open.
    endRun();
}

} // namespace tovi
