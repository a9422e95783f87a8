// `toviplayer render LEVEL_DIR|--builtin -o OUT`: a play, autoplayed or with a touch script, of
// the whole level or a practice section, made into a video file, with a progress bar on the
// terminal.
#pragma once

#include "app/ExitCode.hpp"
#include "app/RenderOptions.hpp"

#include <iosfwd>
#include <memory>

namespace CLI {
class App;
}

namespace tovi {

class PracticeFlags;

class RenderCommand {
public:
    // Adds the subcommand to the program's command line.
    explicit RenderCommand(CLI::App& app);
    ~RenderCommand();
    // The command line keeps pointers to the options' fields.
    RenderCommand(const RenderCommand&) = delete;
    RenderCommand& operator=(const RenderCommand&) = delete;

    bool Parsed() const;
    ExitCode Run(std::ostream& out, std::ostream& err);

private:
    CLI::App* command_{nullptr};
    RenderOptions options_;
    std::unique_ptr<PracticeFlags> practice_;
};

// Checks the options, then renders into OUT, which appears only once it is whole: Success with
// a line naming it; Interrupted when Ctrl+C stopped it; Unplayable when the level could not be
// played to the end asked for. Raises UsageError for options that are malformed or do not go
// together, FileError for an OUT that cannot be written, VideoError for a missing encoder or a
// failed encoding; all before any work but the last.
ExitCode RunRender(const RenderOptions& options, std::ostream& out, std::ostream& err);

} // namespace tovi
