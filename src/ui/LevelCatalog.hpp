// The menu's model of the level library: the level folders, the search typed over them, the
// order and filters chosen, the favourites, the selected level, and what has been read of each
// level so far. No scene objects; the menu panel draws from it.
#pragma once

#include "ui/LevelDetailsLoader.hpp"
#include "ui/LevelLibrary.hpp"
#include "ui/LevelListChoice.hpp"
#include "ui/LevelPlays.hpp"
#include "ui/LevelSort.hpp"

#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tovi {

class LevelCatalog {
public:
    // A refresh: details read before are kept for folders that have not changed, and the
    // selection stays on the same folder while it is still there (else on the same row).
    void SetEntries(std::vector<LevelEntry> entries);
    const std::vector<LevelEntry>& entries() const { return entries_; }
    // What was read of these folders is read again (their files changed, which their folder's
    // own time need not show); all of it when `folders` is empty.
    void Forget(const std::vector<std::filesystem::path>& folders);

    // Only levels whose title (or pack title, once read), composer, charter or tags hold the
    // search (ignoring case) are shown; an empty search shows all. The selection stays on its
    // level when it is still shown, else on the first shown.
    void SetFilter(std::string filter);
    const std::string& filter() const { return choice_.filter.text; }
    // The order and the other filters; the search stays as it is.
    void SetListChoice(LevelListChoice choice);
    const LevelListChoice& listChoice() const { return choice_; }

    // Favourites by folder name.
    void SetFavourites(std::set<std::string> favourites);
    const std::set<std::string>& favourites() const { return favourites_; }
    bool IsFavourite(int entry) const;
    // Makes the level a favourite, or no longer one; answers which it now is.
    bool ToggleFavourite(int entry);

    // Where the best scores and plays come from; none until set.
    void SetPlayFacts(const LevelPlayFacts* facts) { facts_ = facts; }
    // Asks again for what is known of the plays of every level read (after a play).
    void RefreshPlays();
    // What the list sorts and filters the level by.
    const LevelSortValues& SortValues(int entry) const { return values_[static_cast<size_t>(entry)]; }
    // Indices into entries() of the levels shown, in order.
    const std::vector<int>& shown() const { return shown_; }

    // The selected level's index in entries(), or -1 when nothing is shown.
    int selected() const;
    const LevelEntry* selectedEntry() const;
    // The selection's place in shown(), or -1.
    int selectedRow() const { return selectedRow_; }
    // Clamped to the rows shown.
    void SelectRow(int row);
    void MoveSelection(int rows) { SelectRow(selectedRow_ + rows); }
    // Selects the folder when it is shown; false when it is not.
    bool SelectFolder(const std::filesystem::path& folder);

    // What was read of the level, or nullptr while it has not been read.
    const LevelDetails* Details(int entry) const;
    // The selected level's large picture; nullptr until read or when it has none.
    std::shared_ptr<const Image> Preview(int entry) const;

    // What to read, most wanted first: the selected level (with its preview), the rows from
    // firstRow on, then every other level not read yet.
    std::vector<LevelDetailsLoader::Request> Requests(int firstRow, int rowCount) const;
    // Files the loader's results; true when any belongs to a listed level.
    bool Apply(std::vector<LevelDetailsLoader::Result>& results);

    // Large pictures kept at once (the selected one and the last few).
    static constexpr size_t kPreviewsKept = 6;

private:
    struct Known {
        std::filesystem::file_time_type modified{};
        LevelDetails details;
        LevelPlays plays;
    };
    void Refilter(const std::filesystem::path* keep, int fallbackRow);
    // Refilters keeping the selection on its level, else on its row.
    void RefilterKeepingSelection();
    // Whether the values of the entry changed; they are then taken anew.
    bool UpdateValues(size_t entry);
    const Known* Find(int entry) const;

    std::vector<LevelEntry> entries_;
    // One per entry.
    std::vector<LevelSortValues> values_;
    LevelListChoice choice_;
    std::set<std::string> favourites_;
    const LevelPlayFacts* facts_{nullptr};
    std::vector<int> shown_;
    int selectedRow_{-1};
    std::map<std::filesystem::path, Known> known_;
    // Most recent first.
    std::list<std::pair<std::filesystem::path, std::shared_ptr<const Image>>> previews_;
};

} // namespace tovi
