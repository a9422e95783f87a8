/*
 * Writes the message to the given stream; an empty detail leaves out the second line.
 */
#include "app/ErrorOutput.hpp"

#include <ostream>

namespace tovi {

void PrintError(std::ostream& err, const std::string& message, const std::string& detail) {
    err << "toviplayer: " << message << '\n';
    if (!detail.empty()) {
        err << "  " << detail << '\n';
    }
}

} // namespace tovi
