// A small streaming JSON writer: compact output, strings escaped, numbers in their shortest form
// that reads back to the same value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);

    // Non-finite numbers have no JSON form; callers check first (std::invalid_argument otherwise).
    void Number(double value);
    // The shortest text that, read as a double and narrowed to float, gives `value` back.
    void Number(float value);
    void Int(int64_t value);
    void Bool(bool value);
    void Null();
    // `value` must be valid UTF-8 (std::invalid_argument otherwise).
    void String(std::string_view value);

    const std::string& str() const { return out_; }
    std::string Take() { return std::move(out_); }

private:
    void BeforeValue();

    std::string out_;
    // One entry per open object or array: whether it already holds a value.
    std::vector<bool> hasValue_;
    bool afterKey_{false};
};

// Whether `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

} // namespace tovi
