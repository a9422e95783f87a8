// The program's settings store, reached statically: the file "settings.sqlite" in the data
// folder, opened on first use. A damaged file is set aside (see PrefsStore) and a new store is
// started so the program keeps working; when no file can be used at all the settings live in
// memory for this run, and the log says so. Main thread only.
#pragma once

#include "engine/prefs/PrefsStore.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace tovi {

class Prefs {
public:
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static int GetInt(std::string_view key, int defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Store().GetString(key, defaultValue);
    }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static std::optional<PrefsValue> Find(std::string_view key) { return Store().Find(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void Save() { Store().Save(); }
    static PlayHistory& History() { return Store().History(); }

    // The store in use, opened on first use.
    static PrefsStore& Store();

    // Where the store is opened from when nothing else was chosen: <data folder>/settings.sqlite.
    static std::filesystem::path DefaultFile();

    // Closes the store in use; the next access opens file (the default file when empty).
    static void UseFile(std::filesystem::path file = {});
};

} // namespace tovi
