#include "app/ImportCommand.hpp"

#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/prefs/Prefs.hpp"
#include "ui/FileManager.hpp"
#include "ui/LevelImport.hpp"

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

int ImportCommand::Run(std::ostream& out, std::ostream& err) const {
    if (paths_.empty()) {
        err << "toviplayer: import needs at least one PATH (a level folder, a .zip or a .pez)\n";
        return 2;
    }
    if (dataDir_) {
        DataFolder::Set(*dataDir_);
    }
    Prefs::UseFile();
    const std::filesystem::path library = std::filesystem::absolute(FileManager::ResourcesPath());
    int code = 0;
    for (const std::string& path : paths_) {
        try {
            out << ImportIntoLibrary(path, library).string() << '\n';
        } catch (const Error& e) {
            err << "toviplayer: " << path << ": " << e.what() << '\n';
            code = 1;
        }
    }
    return code;
}

} // namespace tovi
