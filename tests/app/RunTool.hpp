// Runs the program's command line in the test's own process, as `toviplayer ARGS...` would.
#pragma once

#include "app/CommandLine.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace tovi {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

inline Outcome RunTool(std::vector<std::string> args) {
    args.insert(args.begin(), "toviplayer");
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

} // namespace tovi
