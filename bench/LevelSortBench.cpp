// Sorting and filtering a library of 5,000 levels as the menu does on every change of the order
// or the search: each key (and one reversed), a search typed over them, and the whole refilter of
// the menu's catalog. Names, composers and levels vary as real libraries do; a third are packs
// with their own titles and level texts, and half have a best.
#include "ui/LevelCatalog.hpp"
#include "ui/LevelSort.hpp"

#include <benchmark/benchmark.h>
#include <numeric>
#include <string>
#include <vector>

namespace tovi::bench {
namespace {

constexpr int kLevels = 5000;

const char* const kWords[] = {"Aurora", "Nebula", "Crystal", "Eclipse", "Starfall", "Tidal", "Ember",
                              "Velvet", "Quasar", "Lumen",   "Halcyon", "Riptide",  "光年",  "Zephyr"};

std::vector<LevelEntry> Entries() {
    std::vector<LevelEntry> entries;
    for (int i = 0; i < kLevels; ++i) {
        LevelEntry entry;
        entry.name = std::string(kWords[i % 14]) + " " + std::to_string(i * 7919 % 1000) + "." +
                     kWords[(i / 14) % 14] + " " + std::to_string(i % 50) + ".Charter " +
                     std::to_string(i % 37) + "." + std::to_string(i % 17);
        entry.folder = "/library/" + entry.name;
        entry.values = SplitLevelFolderName(entry.name);
        entry.added = 1'700'000'000 + (i * 104729) % 1'000'000;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<LevelSortValues> Values(const std::vector<LevelEntry>& entries) {
    std::vector<LevelSortValues> values;
    for (size_t i = 0; i < entries.size(); ++i) {
        LevelDetails details;
        if (i % 3 == 0) {
            PackInfo pack;
            pack.title = std::string(kWords[(i / 3) % 14]) + " pack " + std::to_string(i);
            pack.levelText = std::string(i % 2 == 0 ? "HD" : "IN") + " Lv." + std::to_string(i % 16);
            pack.level = static_cast<int32_t>(i % 16);
            pack.composer = kWords[(i / 7) % 14];
            pack.tags = {"vocal", "remix"};
            details.pack = std::move(pack);
        }
        LevelPlays plays;
        if (i % 2 == 0) {
            plays.best = static_cast<int32_t>((i * 7919) % 1'000'000);
        }
        values.push_back(SortValuesOf(entries[i], &details, plays, i % 10 == 0));
    }
    return values;
}

void SortBy(benchmark::State& state) {
    const std::vector<LevelSortValues> values = Values(Entries());
    const auto key = static_cast<LevelSortKey>(state.range(0));
    const bool reverse = state.range(1) != 0;
    std::vector<int> order(values.size());
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        SortLevels(order, values, key, reverse);
        benchmark::DoNotOptimize(order.data());
    }
    state.SetLabel(std::string(LevelSortKeyName(key)) + (reverse ? " reversed" : ""));
}
BENCHMARK(SortBy)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(kLevelSortKeyNames.size()) - 1, 1), {0}})
    ->Args({static_cast<int>(LevelSortKey::Best), 1})
    ->Unit(benchmark::kMillisecond);

void Search(benchmark::State& state) {
    const std::vector<LevelSortValues> values = Values(Entries());
    LevelFilter filter;
    filter.text = "crys";
    for (auto _ : state) {
        int found = 0;
        for (const LevelSortValues& level : values) {
            found += LevelMatches(level, filter) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(Search)->Unit(benchmark::kMillisecond);

// The menu's own step when the order changes: filter, sort and find the selection again.
void CatalogOrderChange(benchmark::State& state) {
    LevelCatalog catalog;
    catalog.SetEntries(Entries());
    catalog.SelectRow(2500);
    LevelListChoice choice;
    bool flip = false;
    for (auto _ : state) {
        choice.sort = flip ? LevelSortKey::Composer : LevelSortKey::Added;
        choice.reverse = flip;
        flip = !flip;
        catalog.SetListChoice(choice);
        benchmark::DoNotOptimize(catalog.selectedRow());
    }
}
BENCHMARK(CatalogOrderChange)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();
