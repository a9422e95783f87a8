// The skin a play wears: the run's own choice (--skin) or the "ResourcePack" setting, found by
// its pack name in the skins library. A pack is read the first time it is worn and kept while
// its files are unchanged. A skin that cannot be used leaves play on the program's own look,
// and the log and a short message say why.
#pragma once

#include "app/SkinLook.hpp"

#include <string>
#include <string_view>

namespace tovi {

// The setting's key and the name of the program's own look, which an empty setting also means.
inline constexpr std::string_view kSkinSetting = "ResourcePack";

// The skin chosen now, read (or taken from the last read) for a play about to begin.
SkinLookPtr ChosenSkinLook();

// What the last ChosenSkinLook gave (the program's own look before any): the skin of the play
// under way, for the screens after it.
SkinLookPtr WornSkinLook();

// The look of the usable pack called `name`, or the program's own for kDefaultSkin. Raises
// ResourcePackError when there is no such skin or it cannot be used.
SkinLookPtr LoadSkinLook(std::string_view name);

} // namespace tovi
