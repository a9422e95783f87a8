#include "engine/prefs/Prefs.hpp"

#include "engine/DataFolder.hpp"
#include "engine/Log.hpp"
#include "engine/prefs/PrefsError.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace tovi {
namespace {

std::unique_ptr<PrefsStore> g_store;
std::filesystem::path g_file;
std::map<std::string, int, std::less<>> g_intOverrides;
std::map<std::string, float, std::less<>> g_floatOverrides;
std::map<std::string, std::string, std::less<>> g_stringOverrides;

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

int Prefs::GetInt(std::string_view key, int defaultValue) {
    if (const auto found = g_intOverrides.find(key); found != g_intOverrides.end()) {
        return found->second;
    }
    return Store().GetInt(key, defaultValue);
}

void Prefs::OverrideInt(std::string_view key, int value) {
    g_intOverrides[std::string(key)] = value;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
    if (const auto found = g_floatOverrides.find(key); found != g_floatOverrides.end()) {
        return found->second;
    }
    return Store().GetFloat(key, defaultValue);
}

void Prefs::OverrideFloat(std::string_view key, float value) {
    g_floatOverrides[std::string(key)] = value;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    if (const auto found = g_stringOverrides.find(key); found != g_stringOverrides.end()) {
        return found->second;
    }
    return Store().GetString(key, defaultValue);
}

void Prefs::OverrideString(std::string_view key, std::string_view value) {
    g_stringOverrides[std::string(key)] = std::string(value);
}

void Prefs::ClearOverrides() {
    g_intOverrides.clear();
    g_floatOverrides.clear();
    g_stringOverrides.clear();
}

std::filesystem::path Prefs::DefaultFile() {
    return DataFolder::Path() / "settings.sqlite";
}

void Prefs::UseFile(std::filesystem::path file) {
    g_store.reset();
    g_file = std::move(file);
}

} // namespace tovi
