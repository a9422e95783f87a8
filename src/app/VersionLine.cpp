/*
 * Assembles the line around TOVI_VERSION, a macro fixed at compile time.
 */
#include "app/VersionLine.hpp"

namespace tovi {

std::string VersionLine() {
    return std::string("ToviPlayer v") + TOVI_VERSION + " - Linux";
}

} // namespace tovi
