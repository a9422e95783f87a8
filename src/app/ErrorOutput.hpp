// How the command line shows an error: one line with the message, and the finer cause, when there
// is one, indented on the line under it.
#pragma once

#include <iosfwd>
#include <string>

namespace tovi {

void PrintError(std::ostream& err, const std::string& message, const std::string& detail = {});

// A path as a shell reads it back, for the commands a message names: in single quotes unless it
// is plain.
std::string ShellWord(const std::string& path);

} // namespace tovi
