/*
 * Carries out the skins command: it either writes the program's own look out as a pack or lists
 * the packs in the skins folder. The constructor ties the options to the object's fields, the
 * parser fills them, and Run acts on them afterwards. A listing compares each pack with the stored
 * setting, marks the one worn, and goes out as JSON or as text.
 */
#include "app/SkinsCommand.hpp"

#include "app/AppAssets.hpp"
#include "app/ChosenSkin.hpp"
#include "app/ErrorOutput.hpp"
#include "app/SkinExport.hpp"
#include "chart/JsonWriter.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/prefs/Prefs.hpp"
#include "ui/SkinLibrary.hpp"
#include "util/SettingTable.hpp"
#include "util/Utf8Text.hpp"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>
#include <vector>

namespace tovi {
namespace {

// The own look comes first with a null file, which tells it from a pack. Texts read from packs
// pass through ReplaceInvalidUtf8, since they may hold bytes that JSON text cannot carry.
void WriteJson(const std::vector<SkinEntry>& skins, const std::string& chosen, std::ostream& out) {
    JsonWriter json;
    json.BeginArray();
    json.BeginObject();
    json.Key("name");
    json.String(kDefaultSkin);
    json.Key("file");
    json.Null();
    json.Key("chosen");
    json.Bool(chosen == kDefaultSkin);
    json.EndObject();
    for (const SkinEntry& skin : skins) {
        json.BeginObject();
        json.Key("name");
        if (skin.info) {
            json.String(ReplaceInvalidUtf8(skin.info->name));
        } else {
            // A pack whose description could not be read still gets its entry: the name is null
            // and the file says which one it is.
            json.Null();
        }
        json.Key("file");
        json.String(ReplaceInvalidUtf8(skin.file));
        json.Key("chosen");
        // usable() is asked before info is read, so this relies on a usable entry having info. A
        // pack that cannot be used is not marked as chosen, even when its name is the stored one.
        json.Bool(skin.usable() && skin.info->name == chosen);
        if (skin.info) {
            json.Key("author");
            json.String(ReplaceInvalidUtf8(skin.info->author));
            json.Key("description");
            json.String(ReplaceInvalidUtf8(skin.info->description));
            json.Key("warnings");
            json.BeginArray();
            for (const std::string& warning : skin.info->warnings) {
                json.String(ReplaceInvalidUtf8(warning));
            }
            json.EndArray();
        }
        // Independent of info: an entry may have a name and credits and still carry a problem.
        if (skin.problem) {
            json.Key("problem");
            json.String(ReplaceInvalidUtf8(*skin.problem));
        }
        json.EndObject();
    }
    json.EndArray();
    out << json.str() << '\n';
}

void WriteText(const std::vector<SkinEntry>& skins, const std::string& chosen,
               const std::filesystem::path& folder, std::ostream& out) {
    out << (chosen == kDefaultSkin ? "* " : "  ") << kDefaultSkin << "  (the program's own look)\n";
    for (const SkinEntry& skin : skins) {
        const bool worn = skin.usable() && skin.info->name == chosen;
        out << (worn ? "* " : "  ") << (skin.info ? skin.info->name : skin.file) << "  (" << skin.file;
        if (skin.info && !skin.info->author.empty()) {
            out << ", by " << skin.info->author;
        }
        out << ")\n";
        if (skin.problem) {
            out << "    cannot be used: " << *skin.problem << '\n';
        } else if (skin.info) {
            for (const std::string& warning : skin.info->warnings) {
                out << "    warning: " << warning << '\n';
            }
        }
    }
    // The own look has already been printed, so an empty library still gives one line of list
    // before this hint.
    if (skins.empty()) {
        out << "No skins in " << folder.string()
            << ": put resource packs (folders or .zip archives) there, or use 'toviplayer import'.\n";
    }
}

} // namespace

SkinsCommand::SkinsCommand(CLI::App& app) {
    command_ = app.add_subcommand("skins", "List the skins (resource packs) the play can wear");
    command_->add_flag("--json", json_,
                       "One JSON array of {name, file, chosen, author, description, warnings, problem}");
    command_->add_option("--data-dir", dataDir_,
                         "Folder of settings and best scores (its Skins folder holds the packs)");
    // Nested under "skins", so an export also counts as the skins command parsed; Run tells the
    // two apart by asking export_.
    export_ =
        command_->add_subcommand("export", "Write the program's own look out as a pack to start a skin from");
    export_->add_option("DIR", exportFolder_, "A new (or empty) folder; its name is the pack's")->required();
}

bool SkinsCommand::Parsed() const {
    return command_->parsed();
}

ExitCode SkinsCommand::Run(std::ostream& out, std::ostream& err) const {
    // The folder is set before the preferences are opened, because the settings live in it.
    if (dataDir_) {
        DataFolder::Set(*dataDir_);
    }
    Prefs::UseFile();
    if (export_->parsed()) {
        // Only the export loads the program's assets; a listing does without them.
        AppAssets::Load();
        try {
            ExportOwnSkin(exportFolder_);
        } catch (const Error& e) {
            PrintError(err, e.what(), e.Detail());
            return ExitCode::Unplayable;
        }
        // The full path without dot steps: "a/../b" given in /home prints /home/b.
        out << std::filesystem::absolute(exportFolder_).lexically_normal().string() << '\n';
        return ExitCode::Success;
    }
    const std::filesystem::path folder = SkinsFolder();
    const std::vector<SkinEntry> skins = ListSkins(folder);
    // An empty setting means that no pack was picked, which both writers expect to see as
    // kDefaultSkin.
    std::string chosen = ReadSetting(&SettingsSnapshot::resourcePack);
    if (chosen.empty()) {
        chosen = std::string(kDefaultSkin);
    }
    if (json_) {
        WriteJson(skins, chosen, out);
    } else {
        WriteText(skins, chosen, folder, out);
    }
    return ExitCode::Success;
}

} // namespace tovi
