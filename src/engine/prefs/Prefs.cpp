/*
 * Holds the one store the settings go through and decides what it is opened on. OpenStore tries
 * the chosen file, tries again if the path is empty after a failure, and otherwise falls back to
 * memory with the reason kept. Store keeps the result until UseFile drops it.
 */
#include "engine/prefs/Prefs.hpp"

#include "engine/DataFolder.hpp"
#include "engine/Log.hpp"
#include "engine/prefs/PrefsError.hpp"

#include <memory>
#include <string>
#include <utility>

namespace tovi {
namespace {

std::unique_ptr<PrefsStore> g_store;
std::filesystem::path g_file;

std::unique_ptr<PrefsStore> OpenStore() {
    const std::filesystem::path file = g_file.empty() ? Prefs::DefaultFile() : g_file;
    std::unique_ptr<PrefsStore> store;
    try {
        try {
            store = std::make_unique<PrefsStore>(file);
        } catch (const PrefsError&) {
            std::error_code ec;
            // Something still at the path was not moved aside, so no new store may be started
            // there. A link with no target counts as something too.
            if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
                throw;
            }
            // Set aside (and logged): the same path now starts a new store.
            store = std::make_unique<PrefsStore>(file);
        }
    } catch (const Error& e) {
        // Said once: the store is opened once a run.
        const std::string why = e.what();
        Log::Error("Settings are kept in memory for this run only: " + why);
        return PrefsStore::InMemory(why);
    }
    if (!store->NotStored().empty()) {
        Log::Warning(store->NotStored() + ": settings and best scores are read from it, and changes are kept "
                                          "for this run only");
    }
    return store;
}

} // namespace

PrefsStore& Prefs::Store() {
    if (!g_store) {
        g_store = OpenStore();
    }
    return *g_store;
}

std::filesystem::path Prefs::DefaultFile() {
    return DataFolder::Path() / "settings.sqlite";
}

void Prefs::UseFile(std::filesystem::path file) {
    // References handed out by Store and History end here.
    g_store.reset();
    g_file = std::move(file);
}

} // namespace tovi
