// What the result screen says of a practice play: "PRACTICE", the section and the speed.
#pragma once

#include "play/PracticeOptions.hpp"
#include "util/LanguageDictionary.hpp"

#include <string>

namespace tovi {

// "PRACTICE  20.00 - 30.00 s  x0.75", or "PRACTICE  20.00 s - end  x1.50" for a section that runs
// to the music's end, in the menus' language (or the one asked for: the command line's is English).
std::string PracticeLabel(const PracticeOptions& practice,
                          UiLanguage language = LanguageDictionary::Current());

} // namespace tovi
