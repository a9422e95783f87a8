// The language table lives with the low helpers (util/), so that the play flow's panels can take
// their texts from it too; this name stays for the menus that include it here.
#pragma once

#include "util/LanguageDictionary.hpp"
