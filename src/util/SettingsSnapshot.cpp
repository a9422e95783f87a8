/*
 * Builds a snapshot by running each settings table row through ReadSettingInto, over the defaults.
 */
#include "util/SettingsSnapshot.hpp"

#include "util/SettingTable.hpp"

namespace tovi {

SettingsSnapshot ReadSettingsSnapshot() {
    SettingsSnapshot snapshot;
    for (const SettingRow& row : SettingTable()) {
        ReadSettingInto(row, snapshot);
    }
    return snapshot;
}

} // namespace tovi
