// The menus' language: which locales read Chinese, where the locale comes from, the table, and a
// label whose key is missing.
#include "util/LanguageDictionary.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace tovi {
namespace {

// Checks the choice of language in three steps: from a locale name, from the environment, and in
// the texts looked up. The last two tests change state that belongs to the whole process, namely
// environment variables, the static dictionary and the language override, so a test added here
// must set what it relies on.
TEST(Language, ChineseLocalesReadChineseAndEveryOtherEnglish) {
    struct Case {
        const char* locale;
        UiLanguage language;
    };
    // The region decides between the two scripts, and plain `zh` counts as Simplified. An ending
    // such as `.UTF-8` or `@euro` is ignored, and `zhx` shows that starting with `zh` is not
    // enough.
    const Case cases[] = {
        {"zh_CN.UTF-8", UiLanguage::SimplifiedChinese},
        {"zh_SG", UiLanguage::SimplifiedChinese},
        {"zh", UiLanguage::SimplifiedChinese},
        {"zh_TW.UTF-8", UiLanguage::TraditionalChinese},
        {"zh_HK", UiLanguage::TraditionalChinese},
        {"zh_TW@euro", UiLanguage::TraditionalChinese},
        {"ja_JP.UTF-8", UiLanguage::English},
        {"en_US", UiLanguage::English},
        {"C", UiLanguage::English},
        {"", UiLanguage::English},
        {"zhx", UiLanguage::English},
        {"\xFF\xFE garbage", UiLanguage::English},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << '"' << c.locale << '"';
    }
}

// `LC_ALL` comes before `LC_MESSAGES`, and that before `LANG`. An empty variable counts as unset.
TEST(Language, TheFirstLocaleVariableSetDecides) {
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    ::setenv("LANG", "zh_CN.UTF-8", 1);
    // The Japanese locale settles the matter, so the Chinese one in `LANG` is not consulted.
    EXPECT_EQ(SystemLanguage(), UiLanguage::English) << "Japanese falls back to English";
    ::unsetenv("LC_MESSAGES");
    EXPECT_EQ(SystemLanguage(), UiLanguage::SimplifiedChinese);
    ::setenv("LC_ALL", "zh_TW", 1);
    EXPECT_EQ(SystemLanguage(), UiLanguage::TraditionalChinese);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("LANG");
}

TEST(Language, TheTableAnswersByTheLanguageInUse) {
    LanguageDictionary::Fill();
    EXPECT_EQ(LanguageDictionary::dictionary.at("PATH_EN"), "Resourse Path");
    EXPECT_EQ(LanguageDictionary::dictionary.at("CHART_ZH"), "已选中谱面：");
    const size_t size = LanguageDictionary::dictionary.size();
    // The dictionary is static, so the changed entry has to be put back by hand below.
    LanguageDictionary::dictionary["LOG_EN"] = "changed";
    LanguageDictionary::Fill();
    EXPECT_EQ(LanguageDictionary::dictionary.size(), size) << "a filled table is not filled again";
    LanguageDictionary::dictionary["LOG_EN"] = "Update Log";

    // Every key has both texts.
    for (const auto& [key, text] : LanguageDictionary::dictionary) {
        // Swaps the three-character ending: `BACK_EN` gives `BACK_ZH`, and the other way round.
        const std::string other = key.substr(0, key.size() - 3) + (key.ends_with("_ZH") ? "_EN" : "_ZH");
        EXPECT_TRUE(LanguageDictionary::dictionary.contains(other)) << key;
        EXPECT_FALSE(text.empty()) << key;
    }

    // The override takes the place of the system's locale, so these checks hold on any machine.
    LanguageDictionary::SetOverride(UiLanguage::TraditionalChinese);
    EXPECT_EQ(Tr("BACK"), "返回") << "the Simplified texts serve Traditional Chinese";
    EXPECT_EQ(TrFormat("LEVEL_COUNT_OF", {"3", "12"}), "3 / 12");
    LanguageDictionary::SetOverride(UiLanguage::English);
    EXPECT_EQ(TrFormat("LEVEL_COUNT_OF", {"3", "12"}), "3 of 12");
    EXPECT_EQ(TrFormat("BEST", {"1,000,000"}), "BEST  1,000,000");
    // `Tr` shows a missing key as its own text, whereas `Lookup` reports it as no value.
    EXPECT_EQ(Tr("NO_SUCH_KEY"), "NO_SUCH_KEY");
    EXPECT_EQ(LanguageDictionary::Lookup("NO_SUCH_ZH", "NO_SUCH_EN"), std::nullopt);
    // Drops the override so that it does not reach tests run later in this process.
    LanguageDictionary::SetOverride(std::nullopt);
}

} // namespace
} // namespace tovi
