/*
 * Brings the paths given on the command line into the level library one after another. The
 * constructor binds the options to the fields, and Run settles the data folder, clears leftovers
 * of earlier imports and then imports each path. Folders made go to the output, errors to the
 * error stream.
 */
#include "app/ImportCommand.hpp"

#include "app/ErrorOutput.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/Log.hpp"
#include "engine/prefs/Prefs.hpp"
#include "ui/FileManager.hpp"
#include "ui/LevelImport.hpp"
#include "ui/SkinLibrary.hpp"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>

namespace tovi {

ImportCommand::ImportCommand(CLI::App& app) {
    command_ =
        app.add_subcommand("import", "Bring level folders and .zip / .pez chart archives into the library; "
                                     "the originals stay where they are");
    command_->add_option("PATH", paths_, "A level folder, or an archive holding one");
    command_->add_option("--data-dir", dataDir_,
                         "Folder of settings and best scores (its Tracks folder is the library)");
}

bool ImportCommand::Parsed() const {
    return command_->parsed();
}

ExitCode ImportCommand::Run(std::ostream& out, std::ostream& err) const {
    // Checked before the data folder is touched; the error leaves Run for the caller to handle.
    if (paths_.empty()) {
        throw UsageError("import needs at least one PATH (a level folder, a .zip or a .pez)");
    }
    // Has to come before the preferences and the library path, which are looked up in the data
    // folder.
    if (dataDir_) {
        DataFolder::Set(*dataDir_);
    }
    Prefs::UseFile();
    const std::filesystem::path library = std::filesystem::absolute(FileManager::ResourcesPath());
    RemoveLeftoverImports(library);
    RemoveLeftoverImports(SkinsFolder());
    ExitCode code = ExitCode::Success;
    for (const std::string& path : paths_) {
        // Caught per path, so one failure does not stop the rest. If the first of two paths fails,
        // the second is still imported and printed, but the result stays Unplayable.
        try {
            const std::filesystem::path level = ImportIntoLibrary(path, library);
            out << level.string() << '\n';
            for (const std::string& notice : CheckImportedLevel(level, library)) {
                Log::Warning(notice);
            }
        } catch (const Error& e) {
            PrintError(err, path + ": " + e.what(), e.Detail());
            code = ExitCode::Unplayable;
        }
    }
    return code;
}

} // namespace tovi
