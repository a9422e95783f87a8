#include "chart/JsonMapper.hpp"

#include "chart/JsonErrorPlace.hpp"

#include <cmath>
#include <limits>

namespace tovi::json {

std::string Path::ToString() const {
    if (depth_ == 0) {
        return "top level";
    }
    std::string text;
    const size_t shown = depth_ < kMaxDepth ? depth_ : kMaxDepth;
    for (size_t i = 0; i < shown; ++i) {
        const Segment& segment = segments_[i];
        if (segment.index != kNoIndex) {
            text += '[';
            text += std::to_string(segment.index);
            text += ']';
        } else {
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

void Path::Fail(std::string_view problem) const {
    throw ChartFormatError(ToString() + ": " + std::string(problem));
}

namespace {

struct ThreadParser {
    simdjson::dom::parser parser;
    bool leased{false};
};

thread_local ThreadParser t_parser;

} // namespace

ParserLease::ParserLease() {
    if (t_parser.leased) {
        own_ = std::make_unique<simdjson::dom::parser>();
        parser_ = own_.get();
    } else {
        t_parser.leased = true;
        parser_ = &t_parser.parser;
    }
}

ParserLease::~ParserLease() {
    if (!own_) {
        t_parser.leased = false;
        // The buffers of a big chart are let go: a play holds its chart and its song, not the
        // parse of the text it came from.
        constexpr size_t kKeptCapacity = 1 << 22;
        if (t_parser.parser.capacity() > kKeptCapacity) {
            t_parser.parser = simdjson::dom::parser();
        }
    }
}

Element Parse(simdjson::dom::parser& parser, std::string_view text) {
    Element root;
    const simdjson::error_code error = parser.parse(text.data(), text.size()).get(root);
    if (error == simdjson::EMPTY) {
        throw ChartFormatError("not valid JSON: the text is empty");
    }
    if (error != simdjson::SUCCESS) {
        throw ChartFormatError(std::string("not valid JSON: ") + simdjson::error_message(error),
                               DescribeJsonError(text).value_or(""));
    }
    return root;
}

void Read(const Element& value, double& out, Path& path) {
    if (value.get_double().get(out) != simdjson::SUCCESS) {
        path.Fail("expected a number");
    }
}

void Read(const Element& value, float& out, Path& path) {
    double wide = 0;
    Read(value, wide, path);
    const auto narrow = static_cast<float>(wide);
    if (std::isinf(narrow)) {
        path.Fail("number out of range");
    }
    out = narrow;
}

void Read(const Element& value, int32_t& out, Path& path) {
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    switch (value.type()) {
    case simdjson::dom::element_type::INT64: {
        const int64_t whole = value.get_int64().value_unsafe();
        if (whole < lowest || whole > highest) {
            path.Fail("number out of range");
        }
        out = static_cast<int32_t>(whole);
        return;
    }
    case simdjson::dom::element_type::UINT64:
        path.Fail("number out of range");
    case simdjson::dom::element_type::DOUBLE: {
        const double truncated = std::trunc(value.get_double().value_unsafe());
        if (truncated < static_cast<double>(lowest) || truncated > static_cast<double>(highest)) {
            path.Fail("number out of range");
        }
        out = static_cast<int32_t>(truncated);
        return;
    }
    default:
        path.Fail("expected a number");
    }
}

void Read(const Element& value, bool& out, Path& path) {
    if (value.type() == simdjson::dom::element_type::BOOL) {
        out = value.get_bool().value_unsafe();
        return;
    }
    double number = 0;
    if (value.get_double().get(number) != simdjson::SUCCESS) {
        path.Fail("expected true, false or a number");
    }
    out = number != 0;
}

void Read(const Element& value, std::string& out, Path& path) {
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS) {
        path.Fail("expected a string");
    }
    out.assign(text);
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
