/*
 * Registers the settings subcommand and carries it out: CLI11 fills the members while parsing,
 * Parsed tells whether the subcommand was given, and Run then lists the table or stores one value.
 * Because the parser keeps references to the members, the object must stay alive and in place
 * until parsing is over.
 */
#include "app/SettingsCommand.hpp"

#include "app/ChosenSkin.hpp"
#include "app/ErrorOutput.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/prefs/Prefs.hpp"
#include "ui/SkinLibrary.hpp"
#include "util/SettingTable.hpp"
#include "util/TrimWhiteSpace.hpp"

#include <CLI/CLI.hpp>
#include <ostream>
#include <stdexcept>

namespace tovi {

SettingsCommand::SettingsCommand(CLI::App& app) {
    command_ = app.add_subcommand("settings", "Show every setting, or store one as the settings panel would");
    // No values list the settings and two store one; a single value gets past the parser and is
    // refused in Run.
    command_->add_option("KEY_VALUE", keyAndValue_, "A setting to store, then its value")->expected(0, 2);
    command_->add_option("--data-dir", dataDir_, "Folder of settings and best scores");
}

bool SettingsCommand::Parsed() const {
    return command_->parsed();
}

ExitCode SettingsCommand::Run(std::ostream& out, std::ostream& err) const {
    if (keyAndValue_.size() == 1) {
        throw UsageError("settings " + keyAndValue_[0] + " needs a VALUE");
    }
    // The folder is set before the preferences turn to their file, so that --data-dir is in force
    // by then.
    if (dataDir_) {
        DataFolder::Set(*dataDir_);
    }
    Prefs::UseFile();
    if (keyAndValue_.empty()) {
        for (const SettingRow& row : SettingTable()) {
            if (row.listed == Listed::No) {
                continue;
            }
            const std::string shownDefault = DefaultSettingText(row);
            const std::optional<std::string> stored = StoredSettingText(row);
            out << row.key << " = " << stored.value_or(shownDefault)
                << (stored ? " (default " + shownDefault + ")" : std::string(" (default)")) << '\n';
        }
        return ExitCode::Success;
    }
    try {
        // A skin is known by the library of skins, above the settings table.
        if (keyAndValue_[0] == kSkinSetting) {
            const std::string name(TrimWhiteSpace(keyAndValue_[1]));
            if (name != kDefaultSkin) {
                // Called only for what it raises on a skin that cannot be used, before anything is
                // stored. The default skin skips it.
                UsableSkin(SkinsFolder(), name);
            }
        }
        const std::string stored = StoreSetting(keyAndValue_[0], keyAndValue_[1]);
        out << keyAndValue_[0] << " = " << stored << '\n';
        // get_if gives null for a setting whose rule is not a toggle, so those print one line
        // only.
        const auto* toggle = std::get_if<ToggleRule>(&FindSetting(keyAndValue_[0])->rule);
        if (toggle != nullptr && toggle->excludes != nullptr) {
            // The other toggle may have changed with it.
            const SettingRow& other = SettingRowOf(toggle->excludes);
            out << other.key << " = " << StoredSettingText(other).value_or(DefaultSettingText(other)) << '\n';
        }
        return ExitCode::Success;
    } catch (const std::invalid_argument& e) {
        // A throw from this handler is not caught by the one below it, so the UsageError leaves
        // Run, while an Error is printed and becomes an exit code.
        throw UsageError(std::string(e.what()) + " (see 'toviplayer settings')");
    } catch (const Error& e) {
        PrintError(err, e.what(), e.Detail());
        return ExitCode::Unplayable;
    }
}

} // namespace tovi
