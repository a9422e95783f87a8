// Entry point of the toviplayer program.
#include "app/CommandLine.hpp"

#include <iostream>

int main(int argc, char** argv) {
    return tovi::RunCommandLine(argc, argv, std::cout, std::cerr);
}
