// Runs the program itself, `toviplayer ARGUMENTS` typed in a folder, and catches what it prints.
#pragma once

#include "ZipBuilder.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace tovi::test {

struct ProgramOutcome {
    int code{-1};
    std::string out;
    std::string err;
};

// The arguments are read by the shell: quote what needs it.
inline ProgramOutcome RunProgram(const std::filesystem::path& folder, const std::string& arguments) {
    const std::filesystem::path out = folder / "out.txt";
    const std::filesystem::path err = folder / "err.txt";
    const std::string command = "cd '" + folder.string() + "' && '" + TOVI_PLAYER_BINARY + "' " + arguments +
                                " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ProgramOutcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(out), ReadBytes(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return outcome;
}

} // namespace tovi::test
