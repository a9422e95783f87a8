// The built program run as a process of its own, as a player runs it: its exit code, what it
// printed, and what it wrote to stderr. A run that would hang is stopped after a while, and its
// exit code is then timeout's 124.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tovi {

struct ProgramRun {
    int code{-1};
    std::string out;
    std::string err;
};

inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// `arguments` as the shell reads them (quote paths). Without `errors`, stderr is joined to out.
inline ProgramRun RunProgram(const std::string& arguments, const std::filesystem::path& errors = {},
                             int seconds = 120) {
    const std::string command = "timeout " + std::to_string(seconds) + " '" + TOVI_PLAYER_BINARY + "' " +
                                arguments + (errors.empty() ? " 2>&1" : " 2>'" + errors.string() + "'");
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> chunk{};
    while (size_t n = fread(chunk.data(), 1, chunk.size(), pipe)) {
        run.out.append(chunk.data(), n);
    }
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!errors.empty()) {
        run.err = ReadWholeFile(errors);
    }
    return run;
}

// How often `part` stands in `text`.
inline size_t CountOf(std::string_view text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace tovi
