/*
 * Prepares the data folder so that a benchmark can play in any of the three skins. Both packs are
 * exported whichever skin is asked for, and the choice is then made by folder name.
 */
#include "BenchSkin.hpp"

#include "app/SkinExport.hpp"
#include "engine/DataFolder.hpp"
#include "play/RunSettings.hpp"

#include <fstream>
#include <string>

namespace tovi::bench {

void WearBenchSkin(const std::filesystem::path& data, BenchSkin skin) {
    DataFolder::Set(data);
    const std::filesystem::path skins = data / "Skins";
    for (const BenchSkin pack : {BenchSkin::Pack, BenchSkin::TiledPack}) {
        const std::string name = pack == BenchSkin::Pack ? "bench-pack" : "bench-tiled";
        // A pack that has its info.yml is left as it is, so delete its folder to export it again.
        if (std::filesystem::exists(skins / name / "info.yml")) {
            continue;
        }
        std::filesystem::create_directories(skins);
        ExportOwnSkin(skins / name);
        if (pack == BenchSkin::TiledPack) {
            std::ifstream in(skins / name / "info.yml");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            // The exported info.yml must contain this exact text: otherwise find gives npos and
            // replace throws std::out_of_range.
            const std::string from = "holdRepeat: false";
            text.replace(text.find(from), from.size(), "holdRepeat: true");
            std::ofstream(skins / name / "info.yml") << text;
        }
    }
    RunSettings::choices.skin = skin == BenchSkin::Own    ? "Default"
                                : skin == BenchSkin::Pack ? "bench-pack"
                                                          : "bench-tiled";
}

} // namespace tovi::bench
