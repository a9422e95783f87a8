// The menus' texts in Chinese and English, chosen once from the system language: any Chinese
// locale takes the Chinese texts (Simplified, used for Traditional too), every other language
// the English ones. Keys come in pairs, KEY_ZH and KEY_EN.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

enum class UiLanguage { English, SimplifiedChinese, TraditionalChinese };

// The language a locale name asks for ("zh_CN.UTF-8", "zh_TW", "zh", "ja_JP", "C", ...).
UiLanguage LanguageOfLocale(std::string_view locale);
// From the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
UiLanguage SystemLanguage();

class LanguageDictionary {
public:
    static inline std::map<std::string, std::string, std::less<>> dictionary;

    // Adds every entry; a table already filled is not changed.
    static void Fill();
    // The language in use: the one chosen on the command line, else the system's.
    static UiLanguage Current();
    static bool IsChinese() { return Current() != UiLanguage::English; }
    static void SetOverride(std::optional<UiLanguage> language);
    // The entry of key + "_ZH" or key + "_EN" by the language in use; the key itself when the
    // table has no such entry.
    static std::string Text(std::string_view key);
    // The entry of key + "_ZH" or key + "_EN" in the given language; the key when there is none.
    static std::string TextIn(std::string_view key, UiLanguage language);
    // The entry of one of two full keys by the language in use; nothing when it is missing.
    static std::optional<std::string> Lookup(std::string_view keyZh, std::string_view keyEn);

private:
    static inline std::optional<UiLanguage> override_;
};

// Shorthand for the menus' own texts.
inline std::string Tr(std::string_view key) {
    return LanguageDictionary::Text(key);
}
// The text with each "{}" replaced by the next of args.
std::string FillIn(std::string text, std::initializer_list<std::string_view> args);
// The key's text with each "{}" replaced by the next of args.
std::string TrFormat(std::string_view key, std::initializer_list<std::string_view> args);

} // namespace tovi
