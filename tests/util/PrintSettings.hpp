// Test failures show a snapshot as its keys and values, not as bytes.
#pragma once

#include "util/SettingTable.hpp"

#include <ostream>

namespace tovi {

inline void PrintTo(const SettingsSnapshot& settings, std::ostream* out) {
    for (const SettingRow& row : SettingTable()) {
        *out << row.key << '=' << SettingText(row, settings) << ' ';
    }
}

} // namespace tovi
