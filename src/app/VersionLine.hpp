// The program's name, version and platform, as the menu and --version show them.
#pragma once

#include <string>

namespace tovi {

// "ToviPlayer v" + the version + " - Linux".
std::string VersionLine();

} // namespace tovi
