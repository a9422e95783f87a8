// Sorting and finding levels over a small generated library: every key either way round, levels
// the key ranks equal in the library's natural order, levels without a value last; the search,
// the filters, the stored choice and the catalog that keeps its selection through them.
#include "ui/LevelSort.hpp"

#include "TempFolder.hpp"
#include "engine/prefs/Prefs.hpp"
#include "ui/LevelCatalog.hpp"
#include "ui/LevelListChoice.hpp"
#include "util/SettingTable.hpp"

#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace tovi {
namespace {

using Titles = std::vector<std::string>;

// Checks sorting, filtering and the stored choice on eight levels that exist only in memory.
// Library gives the levels, Entries and Values turn them into what the catalog and the sort work
// on, and the tests sort or filter indices into those values and compare the titles they lead to.
// The stored choice goes through a settings file in a temporary folder. The last test feeds the
// same levels to a catalog and follows its selection.
struct GeneratedLevel {
    std::string folder;
    // Only the order of these numbers matters to the tests.
    int64_t added;
    // In Library the three numbers are, as the expected orders show, the best score, the time last
    // played and the number of plays. {} is a level not played yet.
    LevelPlays plays;
    bool favourite{false};
    // A pack's info, when the level is one.
    std::optional<PackInfo> pack{};
};

// levelText and level are separate here and nothing derives one from the other, so a caller must
// keep "HD Lv.13" and 13 in step. nullopt for the charter means the pack names none, and such a
// level goes last under that key.
PackInfo Pack(std::string title, std::string levelText, int32_t level, std::optional<std::string> composer,
              std::optional<std::string> charter, std::vector<std::string> tags = {}) {
    PackInfo pack;
    pack.title = std::move(title);
    pack.levelText = std::move(levelText);
    pack.level = level;
    pack.composer = std::move(composer);
    pack.charter = std::move(charter);
    pack.tags = std::move(tags);
    return pack;
}

// In the library's natural order, as ListLevelFolders gives it.
std::vector<GeneratedLevel> Library() {
    // The positions matter: levels a key ranks equal must come out in this order, and the catalog
    // test names Cascade by its index 5. A level inserted here changes the expected lists below.
    return {
        {"1234567",
         400,
         {700000, 60, 3},
         false,
         Pack("Dawn", "HD Lv.13", 13, "Kai", "Bea", {"vocal", "remix"})},
        {"2345678", 600, {}, true, Pack("Echo", "in Lv.13", 13, "Mio", std::nullopt)},
        {"Aurora.Kai.Mio.12", 500, {900000, 50, 3}},
        {"aurora.Zed.Ann.3", 100, {}},
        {"Bright.7", 300, {950000, 70, 1}},
        {"Cascade", 200, {}, true},
        {"Song 2.Ann.Kai.13", 250, {}},
        {"Song 10.Ann.Kai.9", 260, {}},
    };
}

// Keeps the order, so entry i belongs to level i; Values relies on that. The paths are only
// labels, as no such folder is made.
std::vector<LevelEntry> Entries(const std::vector<GeneratedLevel>& levels) {
    std::vector<LevelEntry> entries;
    for (const GeneratedLevel& level : levels) {
        LevelEntry entry;
        entry.folder = "/library/" + level.folder;
        entry.name = level.folder;
        // Aurora.Kai.Mio.12 gives the title Aurora, the composer Kai, the charter Mio and the
        // level 12. Bright.7 has only a title and a level, and Cascade only a title.
        entry.values = SplitLevelFolderName(level.folder);
        entry.added = level.added;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<LevelSortValues> Values(const std::vector<GeneratedLevel>& levels) {
    const std::vector<LevelEntry> entries = Entries(levels);
    std::vector<LevelSortValues> values;
    for (size_t i = 0; i < levels.size(); ++i) {
        // Only the pack is filled in. For a level without one the title, the people and the level
        // have to come from the folder's name.
        LevelDetails details;
        details.pack = levels[i].pack;
        values.push_back(SortValuesOf(entries[i], &details, levels[i].plays, levels[i].favourite));
    }
    return values;
}

// Makes a failure readable as names and not as numbers. The eight titles are distinct, Aurora and
// aurora by their first letter, so a list of them fixes the order.
Titles TitlesIn(const std::vector<int>& order, const std::vector<LevelSortValues>& values) {
    Titles titles;
    for (const int index : order) {
        titles.push_back(values[static_cast<size_t>(index)].title);
    }
    return titles;
}

// The indices from 0 up to count - 1, which is the natural order of Library.
std::vector<int> Everything(size_t count) {
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// Reversing is not the same as reading the list backwards. By level downwards, Dawn, Echo and Song
// 2 all have 13 and keep their natural order, and Cascade, which has no level, stays last both
// ways.
TEST(LevelSort, EveryKeyEitherWayRound) {
    struct Case {
        LevelSortKey key;
        bool reverse;
        Titles expected;
    };
    // Under Difficulty only the two packs have a class, HD before IN, so the other six follow in
    // natural order in both directions. Under Plays, Bright has 1 and Dawn and Aurora have 3 each:
    // reversed, Bright moves behind them while Dawn stays before Aurora. The five levels not
    // played come after the three that were, whichever way round.
    const std::vector<Case> cases = {
        // By the folder's name, as the library lists them: a pack named by a number stays there.
        {LevelSortKey::Title,
         false,
         {"Dawn", "Echo", "Aurora", "aurora", "Bright", "Cascade", "Song 2", "Song 10"}},
        {LevelSortKey::Title,
         true,
         {"Song 10", "Song 2", "Cascade", "Bright", "aurora", "Aurora", "Echo", "Dawn"}},
        {LevelSortKey::Level,
         false,
         {"aurora", "Bright", "Song 10", "Aurora", "Dawn", "Echo", "Song 2", "Cascade"}},
        {LevelSortKey::Level,
         true,
         {"Dawn", "Echo", "Song 2", "Aurora", "Song 10", "Bright", "aurora", "Cascade"}},
        {LevelSortKey::Difficulty,
         false,
         {"Dawn", "Echo", "Aurora", "aurora", "Bright", "Cascade", "Song 2", "Song 10"}},
        {LevelSortKey::Difficulty,
         true,
         {"Echo", "Dawn", "Aurora", "aurora", "Bright", "Cascade", "Song 2", "Song 10"}},
        {LevelSortKey::Composer,
         false,
         {"Song 2", "Song 10", "Dawn", "Aurora", "Echo", "aurora", "Bright", "Cascade"}},
        {LevelSortKey::Composer,
         true,
         {"aurora", "Echo", "Dawn", "Aurora", "Song 2", "Song 10", "Bright", "Cascade"}},
        {LevelSortKey::Charter,
         false,
         {"aurora", "Dawn", "Song 2", "Song 10", "Aurora", "Echo", "Bright", "Cascade"}},
        {LevelSortKey::Charter,
         true,
         {"Aurora", "Song 2", "Song 10", "Dawn", "aurora", "Echo", "Bright", "Cascade"}},
        {LevelSortKey::Added,
         false,
         {"aurora", "Cascade", "Song 2", "Song 10", "Bright", "Dawn", "Aurora", "Echo"}},
        {LevelSortKey::Added,
         true,
         {"Echo", "Aurora", "Dawn", "Bright", "Song 10", "Song 2", "Cascade", "aurora"}},
        {LevelSortKey::Played,
         false,
         {"Aurora", "Dawn", "Bright", "Echo", "aurora", "Cascade", "Song 2", "Song 10"}},
        {LevelSortKey::Played,
         true,
         {"Bright", "Dawn", "Aurora", "Echo", "aurora", "Cascade", "Song 2", "Song 10"}},
        {LevelSortKey::Best,
         false,
         {"Dawn", "Aurora", "Bright", "Echo", "aurora", "Cascade", "Song 2", "Song 10"}},
        {LevelSortKey::Best,
         true,
         {"Bright", "Aurora", "Dawn", "Echo", "aurora", "Cascade", "Song 2", "Song 10"}},
        {LevelSortKey::Plays,
         false,
         {"Bright", "Dawn", "Aurora", "Echo", "aurora", "Cascade", "Song 2", "Song 10"}},
        {LevelSortKey::Plays,
         true,
         {"Dawn", "Aurora", "Bright", "Echo", "aurora", "Cascade", "Song 2", "Song 10"}},
    };
    const std::vector<LevelSortValues> values = Values(Library());
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(LevelSortKeyName(test.key)) + (test.reverse ? " reversed" : ""));
        // Each case starts from the natural order again, so an order left by the case before
        // cannot decide a tie.
        std::vector<int> order = Everything(values.size());
        // Only the indices move; the values stay in place and serve all the cases.
        SortLevels(order, values, test.key, test.reverse);
        EXPECT_EQ(TitlesIn(order, values), test.expected);
    }
}

TEST(LevelSort, KeysAreNamedAsTheCommandLineAndTheStoreName) {
    for (size_t key = 0; key < kLevelSortKeyNames.size(); ++key) {
        // The table of names must be in the order of the enum, because a name's position is taken
        // as the key's value.
        EXPECT_EQ(LevelSortKeyNamed(kLevelSortKeyNames[key]), static_cast<LevelSortKey>(key));
        EXPECT_EQ(LevelSortKeyName(static_cast<LevelSortKey>(key)), kLevelSortKeyNames[key]);
    }
    // Names are matched with their case, so the capital T finds nothing.
    EXPECT_EQ(LevelSortKeyNamed("Title"), std::nullopt);
}

TEST(LevelFilter, TheSearchAndEachFilterFindTheirLevels) {
    struct Case {
        const char* what;
        LevelFilter filter;
        Titles expected;
    };
    const auto text = [](const char* words) {
        LevelFilter filter;
        filter.text = words;
        return filter;
    };
    // Takes a function that sets the fields, so that a case with two conditions still fits on one
    // line.
    const auto with = [](auto&& set) {
        LevelFilter filter;
        set(filter);
        return filter;
    };
    // The ends of a range belong to it: 9 to 12 finds Song 10 with 9 and Aurora with 12. Cascade
    // has no level, so it is missing from "at most" as well as from "at least". Classes are
    // counted from 0 in the filter, with HD as 1 and IN as 2, and Echo's "in" is found in small
    // letters. "12345" finds Dawn through its folder 1234567, which its title does not show.
    const std::vector<Case> cases = {
        {"nothing", {}, {"Dawn", "Echo", "Aurora", "aurora", "Bright", "Cascade", "Song 2", "Song 10"}},
        {"a composer or charter", text("KAI"), {"Dawn", "Aurora", "Song 2", "Song 10"}},
        {"a pack's tag", text("remix"), {"Dawn"}},
        {"a title, any case", text("aur"), {"Aurora", "aurora"}},
        {"a pack by its folder's own name", text("12345"), {"Dawn"}},
        {"nothing matches", text("zzz"), {}},
        {"a class", with([](LevelFilter& f) { f.difficulty = 1; }), {"Dawn"}},
        {"another class, named in any case", with([](LevelFilter& f) { f.difficulty = 2; }), {"Echo"}},
        {"a range", with([](LevelFilter& f) { f.minLevel = 9, f.maxLevel = 12; }), {"Aurora", "Song 10"}},
        {"at least", with([](LevelFilter& f) { f.minLevel = 13; }), {"Dawn", "Echo", "Song 2"}},
        {"at most", with([](LevelFilter& f) { f.maxLevel = 7; }), {"aurora", "Bright"}},
        {"played",
         with([](LevelFilter& f) { f.played = PlayedFilter::Played; }),
         {"Dawn", "Aurora", "Bright"}},
        {"not played",
         with([](LevelFilter& f) { f.played = PlayedFilter::NotPlayed; }),
         {"Echo", "aurora", "Cascade", "Song 2", "Song 10"}},
        {"favourites", with([](LevelFilter& f) { f.favouritesOnly = true; }), {"Echo", "Cascade"}},
        {"a search within a range",
         with([](LevelFilter& f) { f.text = "song", f.minLevel = 10; }),
         {"Song 2"}},
    };
    const std::vector<LevelSortValues> values = Values(Library());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<int> order;
        for (size_t i = 0; i < values.size(); ++i) {
            // Matching only chooses indices; ordering them is left to the sort that follows.
            if (LevelMatches(values[i], test.filter)) {
                order.push_back(static_cast<int>(i));
            }
        }
        SortLevels(order, values, LevelSortKey::Title, false);
        EXPECT_EQ(TitlesIn(order, values), test.expected);
    }
}

TEST(LevelListChoice, LevelRangesAreReadAsTheyAreTyped) {
    struct Case {
        const char* text;
        std::optional<int32_t> min;
        std::optional<int32_t> max;
        // What the range looks like when written back. Spaces are gone, equal ends become one
        // number, so 12 to 12 is "12", and text that could not be read becomes empty.
        const char* shown;
    };
    // A leading minus with one number means "at most": "-14" is up to 14, not level minus 14.
    // "-3--1" is still read as minus 3 to minus 1. In "1-x" the unreadable half drops the whole
    // range, and the 1 is not kept as a lower end.
    const std::vector<Case> cases = {
        {"10-14", 10, 14, "10-14"},
        {" 10 - 14 ", 10, 14, "10-14"},
        {"10-", 10, std::nullopt, "10-"},
        {"-14", std::nullopt, 14, "-14"},
        {"12", 12, 12, "12"},
        {"", std::nullopt, std::nullopt, ""},
        {"abc", std::nullopt, std::nullopt, ""},
        {"1-x", std::nullopt, std::nullopt, ""},
        {"-3--1", -3, -1, "-3--1"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        const auto [min, max] = ParseLevelRange(test.text);
        EXPECT_EQ(min, test.min);
        EXPECT_EQ(max, test.max);
        EXPECT_EQ(LevelRangeText(min, max), test.shown);
    }
}

// Prefs is shared by the whole process, so each test points it at a file of its own and points it
// back afterwards.
class StoredChoice : public testing::Test {
protected:
    void SetUp() override { Prefs::UseFile(folder_.Path() / "settings.sqlite"); }
    // Runs before the fixture's members are destroyed, so the settings file is let go before its
    // folder is removed.
    void TearDown() override { Prefs::UseFile(); }

    TempFolder folder_;
};

TEST_F(StoredChoice, TheOrderTheFiltersAndTheFavouritesAreKept) {
    // With nothing stored yet, reading must give the same as a default choice.
    EXPECT_EQ(ReadLevelListChoice(), LevelListChoice{});
    EXPECT_TRUE(ReadFavouriteLevels().empty());

    LevelListChoice choice;
    choice.sort = LevelSortKey::Best;
    choice.reverse = true;
    // Set so that the comparison below can show that the search text is left out of the store.
    choice.filter.text = "not kept";
    choice.filter.difficulty = 3;
    choice.filter.minLevel = 10;
    choice.filter.played = PlayedFilter::NotPlayed;
    choice.filter.favouritesOnly = true;
    StoreLevelListChoice(choice);
    // Letters outside ASCII, quotes and a line break: names that would be damaged if the list were
    // stored without escaping them.
    StoreFavouriteLevels({"Song.12", "歌.3", "with \"quotes\"\nand a line"});
    // The file is chosen anew between storing and reading, as it would be at the next start.
    Prefs::UseFile(folder_.Path() / "settings.sqlite");

    // What is expected back is the stored choice without its search text; the other fields must be
    // equal.
    choice.filter.text.clear();
    EXPECT_EQ(ReadLevelListChoice(), choice);
    EXPECT_EQ(ReadFavouriteLevels(),
              (std::set<std::string>{"Song.12", "歌.3", "with \"quotes\"\nand a line"}));
    // The key is stored by its name and not by its number. The range is stored as it is typed, so
    // a lower end of 10 without an upper end is "10-".
    EXPECT_EQ(StoredSettingText(*FindSetting("LevelSort")), "best");
    EXPECT_EQ(StoredSettingText(*FindSetting("LevelFilterLevels")), "10-");

    // What the store holds that is no choice reads as the default.
    Prefs::SetString("LevelSort", "loudness");
    Prefs::SetString("LevelFilterClass", "XX");
    // Text that is not a list must give no favourites and must not throw.
    Prefs::SetString("FavouriteLevels", "{not a list");
    const LevelListChoice read = ReadLevelListChoice();
    EXPECT_EQ(read.sort, LevelSortKey::Title);
    EXPECT_EQ(read.filter.difficulty, std::nullopt);
    EXPECT_TRUE(ReadFavouriteLevels().empty());
}

TEST(LevelCatalogOrder, TheSelectionStaysOnItsLevelThroughSortsFiltersAndFavourites) {
    const std::vector<GeneratedLevel> levels = Library();
    LevelCatalog catalog;
    // Only the entries are handed over. The favourite marks in Library do not reach the catalog,
    // which starts without any.
    catalog.SetEntries(Entries(levels));
    // Follows the pointer without a check, so it may be called only while a level is shown.
    const auto selectedName = [&] { return catalog.selectedEntry()->name; };
    ASSERT_TRUE(catalog.SelectFolder("/library/Bright.7"));

    LevelListChoice choice;
    choice.sort = LevelSortKey::Added;
    choice.reverse = true;
    catalog.SetListChoice(choice);
    EXPECT_EQ(selectedName(), "Bright.7");
    // shown() holds indices into entries(), not entries. The pack 2345678 was added last, at 600,
    // and so comes first in the reversed order.
    EXPECT_EQ(catalog.entries()[static_cast<size_t>(catalog.shown().front())].name, "2345678");

    // Favourites only: the selection goes to a level still shown.
    EXPECT_TRUE(catalog.ToggleFavourite(catalog.selected()));
    // Takes an index into the entries, where 5 is Cascade. In the order shown now, row 5 would be
    // Song 2.
    EXPECT_TRUE(catalog.ToggleFavourite(5));
    choice.filter.favouritesOnly = true;
    catalog.SetListChoice(choice);
    // Bright and Cascade, the two just marked. Bright is among them, so the selection stays.
    EXPECT_EQ(catalog.shown().size(), 2u);
    EXPECT_EQ(selectedName(), "Bright.7");
    // Gives back the new state, here no longer a favourite. The level leaves the filtered list at
    // once and the selection goes to Cascade, the one still shown.
    EXPECT_FALSE(catalog.ToggleFavourite(catalog.selected()));
    EXPECT_EQ(catalog.shown().size(), 1u);
    EXPECT_EQ(selectedName(), "Cascade");
    EXPECT_EQ(catalog.favourites(), std::set<std::string>{"Cascade"});
    // The search stays when the order changes.
    catalog.SetFilter("cas");
    choice.filter.favouritesOnly = false;
    // The text in choice is empty, yet the search typed before must survive: the catalog takes the
    // order and the filters from the choice and keeps its own text.
    catalog.SetListChoice(choice);
    EXPECT_EQ(catalog.filter(), "cas");
    // Without the favourites filter the eight levels are open to the search again, and "cas" finds
    // only Cascade.
    EXPECT_EQ(catalog.shown().size(), 1u);
}

} // namespace
} // namespace tovi
