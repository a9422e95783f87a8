#include "app/PlayCommand.hpp"

#include "app/PlaySession.hpp"
#include "app/PlaySettings.hpp"
#include "engine/Error.hpp"

#include <ostream>

namespace tovi {

int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    err << PlaySettingsNotice(options);
    if (!options.headless) {
        return RunWindowPlay(options, err);
    }
    if (options.builtin == options.levelFolder.has_value()) {
        err << "toviplayer: give a level folder or --builtin\n";
        return 2;
    }
    if (options.fps <= 0 || options.fps > 10000) {
        err << "toviplayer: --fps must be between 1 and 10000\n";
        return 2;
    }
    std::unique_ptr<PlaySession> session;
    try {
        session = std::make_unique<PlaySession>(options);
    } catch (const Error& e) {
        err << "toviplayer: " << (options.touches ? *options.touches + ": " : std::string()) << e.what()
            << '\n';
        return 1;
    }
    if (!session->RunToEnd()) {
        err << "toviplayer: the level did not reach its result screen\n";
        return 1;
    }
    if (session->failed()) {
        if (session->messages().empty()) {
            err << "toviplayer: the level could not be played\n";
        }
        for (const std::string& message : session->messages()) {
            err << message << '\n';
        }
        return 1;
    }
    const PlayResult result = session->Result();
    out << (options.json ? FormatPlayResultJson(result) + "\n" : FormatPlayResultText(result));
    return 0;
}

} // namespace tovi
