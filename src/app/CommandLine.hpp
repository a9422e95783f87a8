// The `toviplayer` command line: parses the arguments, runs the chosen command and returns the
// process exit code. Errors end here: they are printed to stderr, never thrown further.
#pragma once

#include <iosfwd>

namespace tovi {

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace tovi
