// Every setting a player may change, with its default, for the settings command; one is stored
// through the same checks the settings panel applies.
#pragma once

#include "engine/Error.hpp"
#include "engine/FrameRate.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

// A value the key's check refuses (text where a number belongs, a folder that is not there).
class SettingValueError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "SettingValueError"; }
};

struct SettingKey {
    std::string name;
    // As the settings panel shows it when nothing is stored.
    std::string defaultText;
};

// In the settings panel's order, the resources folder last.
const std::vector<SettingKey>& SettingKeys();

// The stored value as text, or nothing when the key holds no entry.
std::optional<std::string> StoredSettingText(std::string_view key);

// Stores one setting as the panel would and answers what was stored, as text. Autoplay and
// hyper mode take 1, 0, on, off, true or false, and are stored as their toggles would be
// (turning one on while the other is on leaves both off). Raises SettingValueError for a value
// the key refuses and std::invalid_argument for a key that is not a setting.
std::string StoreSetting(std::string_view key, std::string_view value);

// The window's frame rate as stored ("FrameRate"); the display's when nothing or something
// unreadable is stored.
FrameRate StoredFrameRate();

} // namespace tovi
