#include "chart/JsonWriter.hpp"

#include <charconv>
#include <cmath>
#include <simdjson.h>
#include <stdexcept>
#include <system_error>

namespace tovi {
namespace {

template <class T>
std::string_view Shortest(char (&buffer)[64], T value) {
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view plain(buffer, static_cast<size_t>(result.ptr - buffer));
    // Whole numbers come out as plain digits; past 64 bits a JSON reader takes those for an
    // integer it cannot hold, so large ones are written with an exponent.
    if (plain.size() > 15 && plain.find_first_of(".e") == std::string_view::npos) {
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        return {buffer, static_cast<size_t>(result.ptr - buffer)};
    }
    return plain;
}

// Reads `text` the way the chart reader does: to the nearest double, then narrowed.
float ReadBackAsFloat(std::string_view text) {
    double parsed = 0;
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    return static_cast<float>(parsed);
}

} // namespace

void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasValue_.empty()) {
        if (hasValue_.back()) {
            out_.push_back(',');
        }
        hasValue_.back() = true;
    }
}

void JsonWriter::BeginObject() {
    BeforeValue();
    out_.push_back('{');
    hasValue_.push_back(false);
}

void JsonWriter::EndObject() {
    hasValue_.pop_back();
    out_.push_back('}');
}

void JsonWriter::BeginArray() {
    BeforeValue();
    out_.push_back('[');
    hasValue_.push_back(false);
}

void JsonWriter::EndArray() {
    hasValue_.pop_back();
    out_.push_back(']');
}

void JsonWriter::Key(std::string_view key) {
    String(key);
    out_.push_back(':');
    afterKey_ = true;
}

void JsonWriter::Number(double value) {
    if (!std::isfinite(value)) {
        throw std::invalid_argument("JSON has no form for a non-finite number");
    }
    BeforeValue();
    if (value == 0 && std::signbit(value)) {
        out_ += "-0.0";
        return;
    }
    char buffer[64];
    out_ += Shortest(buffer, value);
}

void JsonWriter::Number(float value) {
    if (!std::isfinite(value)) {
        throw std::invalid_argument("JSON has no form for a non-finite number");
    }
    if (value == 0 && std::signbit(value)) {
        BeforeValue();
        out_ += "-0.0";
        return;
    }
    char buffer[64];
    const std::string_view text = Shortest(buffer, value);
    if (ReadBackAsFloat(text) != value) {
        // The shortest float text can sit so close to a rounding boundary that reading it as a
        // double first rounds the other way; the exact double form never does.
        Number(static_cast<double>(value));
        return;
    }
    BeforeValue();
    out_ += text;
}

void JsonWriter::Int(int64_t value) {
    BeforeValue();
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
}

void JsonWriter::String(std::string_view value) {
    if (!IsValidUtf8(value)) {
        throw std::invalid_argument("text is not valid UTF-8");
    }
    BeforeValue();
    static constexpr char kHex[] = "0123456789abcdef";
    out_.push_back('"');
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\r':
            out_ += "\\r";
            break;
        case '\t':
            out_ += "\\t";
            break;
        default:
            if (c < 0x20) {
                out_ += "\\u00";
                out_.push_back(kHex[c >> 4]);
                out_.push_back(kHex[c & 0xF]);
            } else {
                out_.push_back(ch);
            }
        }
    }
    out_.push_back('"');
}

bool IsValidUtf8(std::string_view text) {
    // Strict UTF-8 (no overlong forms, surrogates or code points past U+10FFFF), many bytes at a
    // time: a whole chart is checked before it is read.
    return simdjson::validate_utf8(text.data(), text.size());
}

} // namespace tovi
