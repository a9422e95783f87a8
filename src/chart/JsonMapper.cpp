/*
 * Writes single values as JSON and reports one that JSON cannot hold as a ChartFormatError that
 * begins with the value's place.
 */
#include "chart/JsonMapper.hpp"

#include <cmath>
#include <string>

namespace tovi::json {

std::string Path::ToString() const {
    if (depth_ == 0) {
        return "top level";
    }
    std::string text;
    // The depth may run past the stored segments, so only those that exist are read and "..."
    // stands for the rest.
    const size_t shown = depth_ < kMaxDepth ? depth_ : kMaxDepth;
    for (size_t i = 0; i < shown; ++i) {
        const Segment& segment = segments_[i];
        if (segment.index != kNoIndex) {
            text += '[';
            text += std::to_string(segment.index);
            text += ']';
        } else {
            // A dot goes before a key unless it comes first: "events", 3, "x" gives "events[3].x".
            if (!text.empty()) {
                text += '.';
            }
            text += segment.key;
        }
    }
    if (shown < depth_) {
        text += "...";
    }
    return text;
}

// Never returns, so callers need no else after it.
void Path::Fail(std::string_view problem) const {
    throw ChartFormatError(ToString() + ": " + std::string(problem));
}

void Write(JsonWriter& out, float value, Path& path) {
    if (!std::isfinite(value)) {
        path.Fail("not a finite number, which JSON cannot hold");
    }
    out.Number(value);
}

void Write(JsonWriter& out, double value, Path& path) {
    if (!std::isfinite(value)) {
        path.Fail("not a finite number, which JSON cannot hold");
    }
    out.Number(value);
}

// Every int32_t has a JSON form, so the path goes unused.
void Write(JsonWriter& out, int32_t value, Path&) {
    out.Int(value);
}

void Write(JsonWriter& out, bool value, Path&) {
    out.Bool(value);
}

void Write(JsonWriter& out, const std::string& value, Path& path) {
    if (!IsValidUtf8(value)) {
        path.Fail("text is not valid UTF-8, which JSON cannot hold");
    }
    out.String(value);
}

} // namespace tovi::json
