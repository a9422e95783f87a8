/*
 * Holds the level list, what has been read about each level, and the filtered, sorted view with
 * its selection. entries_ and values_ run in parallel, known_ and previews_ are looked up by
 * folder, and shown_ holds entry indexes in display order, with selectedRow_ a position in shown_.
 * Requests says what still has to be read and Apply takes the results in. UpdateValues then
 * refreshes an entry's sort values and Refilter rebuilds the view, which must happen after
 * entries_ is replaced, since shown_ would hold stale indexes.
 */
#include "ui/LevelCatalog.hpp"

#include <algorithm>

namespace tovi {

void LevelCatalog::SetEntries(std::vector<LevelEntry> entries) {
    const LevelEntry* before = selectedEntry();
    // Copied, because the selected entry goes away when entries_ is replaced.
    const std::filesystem::path keep = before != nullptr ? before->folder : std::filesystem::path();
    const int row = selectedRow_;
    entries_ = std::move(entries);
    // Details of folders that are gone or changed are read again.
    std::map<std::filesystem::path, Known> still;
    // Details survive only if the folder is still listed with the same modification time; previews
    // of folders that drop out go with them.
    for (const LevelEntry& entry : entries_) {
        const auto found = known_.find(entry.folder);
        if (found != known_.end() && found->second.modified == entry.modified) {
            still.insert(known_.extract(found));
        }
    }
    known_ = std::move(still);
    std::erase_if(previews_, [this](const auto& preview) { return !known_.contains(preview.first); });
    // Sized before the loop, since UpdateValues writes by index. Its result can be ignored here
    // because Refilter follows anyway.
    values_.assign(entries_.size(), {});
    for (size_t entry = 0; entry < entries_.size(); ++entry) {
        UpdateValues(entry);
    }
    Refilter(keep.empty() ? nullptr : &keep, row);
}

// Returns whether the change could move or hide a row, so that callers can skip a needless
// Refilter. The new values are stored either way.
bool LevelCatalog::UpdateValues(size_t entry) {
    const Known* known = Find(static_cast<int>(entry));
    const LevelEntry& level = entries_[entry];
    LevelSortValues values =
        SortValuesOf(level, known != nullptr ? &known->details : nullptr,
                     known != nullptr ? known->plays : LevelPlays{}, favourites_.contains(level.name));
    // A best read while the list neither sorts nor filters by plays moves nothing.
    const LevelSortKey sort = choice_.sort;
    const bool playsCount = sort == LevelSortKey::Played || sort == LevelSortKey::Best ||
                            sort == LevelSortKey::Plays || choice_.filter.played != PlayedFilter::All;
    LevelSortValues& kept = values_[entry];
    // While plays do not count, the old plays are put into a copy before comparing. A change in
    // plays alone then reports false, but a new title still reports true.
    const bool moved = playsCount ? kept != values : [&] {
        LevelSortValues same = values;
        same.plays = kept.plays;
        return kept != same;
    }();
    kept = std::move(values);
    return moved;
}

// Keeps the same folder selected wherever it moves. If it is filtered out, the old row number is
// used, clamped: row 5 in a list cut to 3 becomes row 2.
void LevelCatalog::RefilterKeepingSelection() {
    const LevelEntry* before = selectedEntry();
    const std::filesystem::path keep = before != nullptr ? before->folder : std::filesystem::path();
    Refilter(keep.empty() ? nullptr : &keep, selectedRow_);
}

void LevelCatalog::SetListChoice(LevelListChoice choice) {
    // The search text belongs to SetFilter; whatever text the caller passes here is overwritten
    // before the comparison.
    choice.filter.text = choice_.filter.text;
    if (choice == choice_) {
        return;
    }
    choice_ = std::move(choice);
    RefilterKeepingSelection();
}

void LevelCatalog::SetFavourites(std::set<std::string> favourites) {
    favourites_ = std::move(favourites);
    for (size_t entry = 0; entry < entries_.size(); ++entry) {
        UpdateValues(entry);
    }
    RefilterKeepingSelection();
}

bool LevelCatalog::IsFavourite(int entry) const {
    return entry >= 0 && entry < static_cast<int>(entries_.size()) &&
           favourites_.contains(entries_[static_cast<size_t>(entry)].name);
}

// Returns the new state; an index outside the list changes nothing and gives false.
bool LevelCatalog::ToggleFavourite(int entry) {
    if (entry < 0 || entry >= static_cast<int>(entries_.size())) {
        return false;
    }
    const std::string& name = entries_[static_cast<size_t>(entry)].name;
    const bool now = !favourites_.contains(name);
    if (now) {
        favourites_.insert(name);
    } else {
        favourites_.erase(name);
    }
    UpdateValues(static_cast<size_t>(entry));
    // With this filter on, an entry just unmarked leaves the list, and if it was selected, the
    // selection goes to the row that takes its place.
    if (choice_.filter.favouritesOnly) {
        RefilterKeepingSelection();
    }
    return now;
}

void LevelCatalog::RefreshPlays() {
    if (facts_ == nullptr) {
        return;
    }
    bool moved = false;
    for (size_t entry = 0; entry < entries_.size(); ++entry) {
        const auto found = known_.find(entries_[entry].folder);
        if (found != known_.end()) {
            found->second.plays = facts_->PlaysOf(found->second.details);
            // UpdateValues has to stand first: with moved on the left, the || would skip the
            // remaining updates after the first change.
            moved = UpdateValues(entry) || moved;
        }
    }
    if (moved) {
        RefilterKeepingSelection();
    }
}

// An empty list means forget everything. values_ is not touched, so the rows keep their places for
// now, while Requests asks for these folders again because their details are missing.
void LevelCatalog::Forget(const std::vector<std::filesystem::path>& folders) {
    if (folders.empty()) {
        known_.clear();
        previews_.clear();
        return;
    }
    for (const std::filesystem::path& folder : folders) {
        known_.erase(folder);
        std::erase_if(previews_, [&](const auto& preview) { return preview.first == folder; });
    }
}

void LevelCatalog::SetFilter(std::string filter) {
    if (filter == choice_.filter.text) {
        return;
    }
    const LevelEntry* before = selectedEntry();
    const std::filesystem::path keep = before != nullptr ? before->folder : std::filesystem::path();
    choice_.filter.text = std::move(filter);
    // A new search falls back to the top row, not to the old row number, when the selected folder
    // no longer matches.
    Refilter(keep.empty() ? nullptr : &keep, 0);
}

// Relies on values_ being up to date for every entry. Afterwards selectedRow_ is -1 only if shown_
// is empty, because a fallback of -1 is clamped to row 0.
void LevelCatalog::Refilter(const std::filesystem::path* keep, int fallbackRow) {
    shown_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (LevelMatches(values_[i], choice_.filter)) {
            shown_.push_back(static_cast<int>(i));
        }
    }
    SortLevels(shown_, values_, choice_.sort, choice_.reverse);
    int kept = -1;
    for (size_t row = 0; keep != nullptr && row < shown_.size(); ++row) {
        if (entries_[static_cast<size_t>(shown_[row])].folder == *keep) {
            kept = static_cast<int>(row);
            break;
        }
    }
    if (kept >= 0) {
        selectedRow_ = kept;
    } else {
        selectedRow_ = -1;
        SelectRow(fallbackRow);
    }
}

// Translates a row into an entry index: with shown_ as 4, 0, 2, row 1 is entry 0.
int LevelCatalog::selected() const {
    return selectedRow_ >= 0 ? shown_[static_cast<size_t>(selectedRow_)] : -1;
}

// The pointer leads into entries_ and must not be kept across SetEntries.
const LevelEntry* LevelCatalog::selectedEntry() const {
    const int entry = selected();
    return entry >= 0 ? &entries_[static_cast<size_t>(entry)] : nullptr;
}

void LevelCatalog::SelectRow(int row) {
    if (shown_.empty()) {
        selectedRow_ = -1;
        return;
    }
    selectedRow_ = std::clamp(row, 0, static_cast<int>(shown_.size()) - 1);
}

// A folder hidden by the filter is not found, and the selection stays where it was.
bool LevelCatalog::SelectFolder(const std::filesystem::path& folder) {
    for (size_t row = 0; row < shown_.size(); ++row) {
        if (entries_[static_cast<size_t>(shown_[row])].folder == folder) {
            selectedRow_ = static_cast<int>(row);
            return true;
        }
    }
    return false;
}

// Null stands both for an index out of range and for details not read yet.
const LevelCatalog::Known* LevelCatalog::Find(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(entries_.size())) {
        return nullptr;
    }
    const auto found = known_.find(entries_[static_cast<size_t>(entry)].folder);
    return found != known_.end() ? &found->second : nullptr;
}

const LevelDetails* LevelCatalog::Details(int entry) const {
    const Known* known = Find(entry);
    return known != nullptr ? &known->details : nullptr;
}

std::shared_ptr<const Image> LevelCatalog::Preview(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(entries_.size())) {
        return nullptr;
    }
    const std::filesystem::path& folder = entries_[static_cast<size_t>(entry)].folder;
    for (const auto& [path, image] : previews_) {
        if (path == folder) {
            return image;
        }
    }
    return nullptr;
}

// Orders the work by urgency: the selected entry with its preview, the visible rows, the other
// shown rows, then the filtered-out entries. With five unread entries, shown_ as 4, 0, 2, entry 2
// selected and only row 0 visible, the order is 2, 4, 0, 1, 3. The asked flags keep an entry from
// being requested twice.
std::vector<LevelDetailsLoader::Request> LevelCatalog::Requests(int firstRow, int rowCount) const {
    std::vector<LevelDetailsLoader::Request> requests;
    std::vector<bool> asked(entries_.size(), false);
    const int chosen = selected();
    if (chosen >= 0) {
        asked[static_cast<size_t>(chosen)] = true;
        const LevelEntry& entry = entries_[static_cast<size_t>(chosen)];
        const LevelDetails* details = Details(chosen);
        // Looks for the folder, not for an image, so a preview that was read without yielding one
        // is not requested over and over.
        const bool previewKnown = std::any_of(previews_.begin(), previews_.end(), [&](const auto& preview) {
            return preview.first == entry.folder;
        });
        if (details == nullptr) {
            requests.push_back({entry.folder, true, true, std::nullopt});
        } else if (!previewKnown && details->illustrationFile) {
            requests.push_back({entry.folder, false, true, details->illustrationFile});
        }
    }
    const auto ask = [&](int entry) {
        if (!asked[static_cast<size_t>(entry)] && Details(entry) == nullptr) {
            requests.push_back({entries_[static_cast<size_t>(entry)].folder, true, false, std::nullopt});
        }
        asked[static_cast<size_t>(entry)] = true;
    };
    // Negative arguments count as zero, and the end is cut to the list's length.
    const int last = std::min(static_cast<int>(shown_.size()), std::max(firstRow, 0) + std::max(rowCount, 0));
    for (int row = std::max(firstRow, 0); row < last; ++row) {
        ask(shown_[static_cast<size_t>(row)]);
    }
    for (const int entry : shown_) {
        ask(entry);
    }
    for (size_t entry = 0; entry < entries_.size(); ++entry) {
        ask(static_cast<int>(entry));
    }
    return requests;
}

bool LevelCatalog::Apply(std::vector<LevelDetailsLoader::Result>& results) {
    bool changed = false;
    bool moved = false;
    for (LevelDetailsLoader::Result& result : results) {
        const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                        [&](const LevelEntry& e) { return e.folder == result.folder; });
        // A result can arrive after its folder has left the list; it is dropped.
        if (entry == entries_.end()) {
            continue;
        }
        changed = true;
        if (result.details) {
            // The plays must be looked up first, because the next statement moves the details
            // away.
            LevelPlays plays = facts_ != nullptr ? facts_->PlaysOf(*result.details) : LevelPlays{};
            known_[entry->folder] = Known{entry->modified, std::move(*result.details), std::move(plays)};
            moved = UpdateValues(static_cast<size_t>(entry - entries_.begin())) || moved;
        }
        if (result.previewRead) {
            // Each folder has one preview, the newest at the front. Past the limit the one read
            // longest ago goes, and selecting its level requests it again.
            std::erase_if(previews_, [&](const auto& preview) { return preview.first == entry->folder; });
            previews_.emplace_front(entry->folder, std::move(result.preview));
            if (previews_.size() > kPreviewsKept) {
                previews_.pop_back();
            }
        }
    }
    // Empties the caller's vector, whose contents have been moved from.
    results.clear();
    if (moved) {
        // A pack's title, composer or level, now known, may move it or match the search.
        RefilterKeepingSelection();
    }
    return changed;
}

} // namespace tovi
