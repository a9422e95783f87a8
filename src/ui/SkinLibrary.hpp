// The library of skins: resource packs kept in the data folder's Skins folder, each a folder or a
// .zip archive, known by the name their info.yml gives. The program's own look is the skin
// "Default" and needs no pack. Nothing here ever deletes a file: a pack that cannot be used is
// listed with the reason.
#pragma once

#include "engine/Error.hpp"
#include "ui/ResourcePackInfo.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

inline constexpr std::string_view kDefaultSkin = "Default";

// The library already holds a skin of that folder name or pack name; nothing was changed.
class SkinExistsError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "SkinExistsError"; }
};

struct SkinEntry {
    // The pack's folder or archive, and its file name.
    std::filesystem::path path;
    std::string file;
    // What its info.yml says, when it could be read.
    std::optional<ResourcePackInfo> info;
    // Why the pack cannot be used; nothing when it can.
    std::optional<std::string> problem;

    bool usable() const { return info && !problem; }
};

// <data folder>/Skins (named, not made: an import makes it).
std::filesystem::path SkinsFolder();

// Every folder and .zip archive in the folder, in natural order of their file names (none when
// the folder is not there). Each is checked as play would use it (its pictures by their
// headers). Names are claimed in that order: a pack whose name an earlier pack or the program's
// own look has is listed as unusable.
std::vector<SkinEntry> ListSkins(const std::filesystem::path& folder);

// The entry that claims `name` (usable or not), or nothing. Reads only the packs' info files up to
// the one found, then checks that one.
std::optional<SkinEntry> FindSkin(const std::filesystem::path& folder, std::string_view name);

// The skin called `name` that play can wear. Raises ResourcePackError ("ResourcePack: ...") when
// the library has no skin of that name or it cannot be used.
SkinEntry UsableSkin(const std::filesystem::path& folder, std::string_view name);

// Whether the folder or .zip archive holds a resource pack rather than a chart pack: its
// info.yml has the keys of a skin.
bool IsResourcePack(const std::filesystem::path& source);

// Copies the pack (a folder, or a .zip archive kept as it is) into the skins folder under its
// own file name and returns where it went. The original stays; the copy appears whole or not at
// all. Raises ResourcePackError for a pack that cannot be used, SkinExistsError when its file
// name or its pack name is taken, and FileError when it cannot be copied.
std::filesystem::path ImportSkin(const std::filesystem::path& source,
                                 const std::filesystem::path& skinsFolder);

} // namespace tovi
