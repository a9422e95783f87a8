// Numbers typed by a player or kept as text: one fixed format (a dot whatever the locale), read
// and written the same way everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

// A decimal 32-bit integer with optional surrounding white space and sign; nothing else.
std::optional<int32_t> ParseDecimalInt(std::string_view text);

// A decimal number with optional surrounding white space, in the fixed format ("0.055", "-4e-2");
// nothing for any other text, and for numbers that are not finite as single precision ("1e999",
// "nan", "-inf"): a setting that broke play would be worse than one left unchanged.
std::optional<float> ParseSettingNumber(std::string_view text);

// The shortest text that ParseSettingNumber reads back as the same value.
std::string FormatSettingNumber(float value);

} // namespace tovi
