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
    try {
        const std::filesystem::path file = g_file.empty() ? Prefs::DefaultFile() : g_file;
        try {
            return std::make_unique<PrefsStore>(file);
        } catch (const PrefsError&) {
            // Already logged and set aside: the same path now starts a new store.
            return std::make_unique<PrefsStore>(file);
        }
    } catch (const Error& e) {
        Log::Error("Settings are kept in memory for this run only: " + e.Describe());
        return PrefsStore::InMemory();
    }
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
    g_store.reset();
    g_file = std::move(file);
}

} // namespace tovi
