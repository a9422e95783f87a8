// The skin a benchmark plays in: the program's own look, or the same look written out as a
// resource pack and worn from the skins library (its holds stretched or tiled), so that the cost
// of wearing a pack can be read against the own look's.
#pragma once

#include <filesystem>

namespace tovi::bench {

enum class BenchSkin { Own = 0, Pack = 1, TiledPack = 2 };

// Makes `data` the data folder, writes the pack there the first time, and makes the run wear
// the skin (a run choice: nothing is stored).
void WearBenchSkin(const std::filesystem::path& data, BenchSkin skin);

} // namespace tovi::bench
