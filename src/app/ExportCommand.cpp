/*
 * Adds the export subcommand and carries it out. CLI11 fills the bound fields while the program
 * parses its arguments, so Run relies on a parse that chose this command.
 */
#include "app/ExportCommand.hpp"

#include "app/ErrorOutput.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/prefs/Prefs.hpp"
#include "ui/LevelExport.hpp"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>

namespace tovi {

ExportCommand::ExportCommand(CLI::App& app) {
    command_ =
        app.add_subcommand("export", "Write a level folder to one .pez archive, which 'toviplayer import' "
                                     "reads back as the same level");
    command_->add_option("LEVEL_DIR", level_, "The level folder")->required();
    command_->add_option("-o,--output", output_, "The archive to write (FILE.pez)")->required();
    command_->add_option("--data-dir", dataDir_, "Folder of settings and best scores");
}

bool ExportCommand::Parsed() const {
    return command_->parsed();
}

ExitCode ExportCommand::Run(std::ostream& out, std::ostream& err) const {
    // Comes before UseFile, so a folder given with --data-dir is already in force when the
    // preferences turn to their file.
    if (dataDir_) {
        DataFolder::Set(*dataDir_);
    }
    Prefs::UseFile();
    try {
        ExportLevel(level_, output_);
    } catch (const Error& e) {
        PrintError(err, e.what(), e.Detail());
        return ExitCode::Unplayable;
    }
    // Reached only if nothing was thrown; run in /a/b, an output of ../x.pez prints as /a/x.pez.
    out << std::filesystem::absolute(output_).lexically_normal().string() << '\n';
    return ExitCode::Success;
}

} // namespace tovi
