/*
 * Holds the interface texts as a constant table and finds them by key and language. The first
 * lookup copies the table into a shared map under suffixed keys, so each lookup starts by making
 * sure the map is filled. The language comes from an override when one is set, otherwise from the
 * environment's locale variables, and is worked out anew for each lookup that is not told which
 * one to use. Simplified and Traditional Chinese share one set of texts. Placeholders are filled
 * in after the text has been found.
 */
#include "util/LanguageDictionary.hpp"

#include "util/TrimWhiteSpace.hpp"

#include <cstdlib>
#include <utility>

namespace tovi {
namespace {

// One text in both languages. The key is written without a suffix: Fill adds "_ZH" and "_EN" to
// make the two map keys. Arguments go into "{}" by position, so both texts of an entry need their
// placeholders in the same order, as in TAP_RESULT_LATE, where count, delay, spread and offset
// follow each other in both.
struct Entry {
    const char* key;
    const char* zh;
    const char* en;
};

// The labels' pairs, then the menus' own texts.
constexpr Entry kEntries[] = {
    {"LOG", "更新日志", "Update Log"},
    {"SETTING", "设置", "Settings"},
    {"CHART", "已选中谱面：", "Selected Chart :"},
    {"ENTER", "开始", "Enter"},
    {"PRACTICE", "练习", "Practice"},
    {"NAME", "玩家名称", "Player Name"},
    {"OFFSET", "音频延迟（秒）", "Offset (s)"},
    {"AUTO", "自动模式", "Auto Play"},
    {"HYPER", "严格模式", "Hyper Mode"},
    {"KEYBOARD", "键盘游玩", "Keyboard Play"},
    {"HIT_OFFSET", "显示击打偏差", "Hit Offset"},
    {"DIM", "背景亮度", "Background Dim"},
    {"HITSOUND", "打击音量", "Hitsound Volume"},
    {"DSP", "Dsp缓冲区", "Dsp Buffer"},
    {"NOTESIZE", "音符大小（标准0.055）", "Note Size"},
    {"NOTEHEIGHT", "音符最大显示高度", "Note Maximum Display Height"},
    {"PATH", "谱面资源路径", "Resourse Path"},
    {"BACK", "返回", "Back"},

    {"IMPORT", "导入", "Import"},
    {"SEARCH_HINT", "输入以搜索", "Type to search"},
    {"SEARCH", "搜索：{}", "Search: {}"},
    {"LEVEL_COUNT_ONE", "{} 个关卡", "{} level"},
    {"LEVEL_COUNT", "{} 个关卡", "{} levels"},
    {"LEVEL_COUNT_OF", "{} / {}", "{} of {}"},
    {"NO_LEVELS", "还没有关卡", "No levels yet"},
    {"EMPTY_HOW",
     "把谱面文件夹、.zip 或 .pez 拖到此窗口，或放进资源文件夹：\n{}\n\n按住 A 再按开始，可游玩内置关卡。",
     "Drop a chart folder, a .zip or a .pez on this window, or put it in the resources folder:\n{}\n\nHold A "
     "and "
     "press Enter to play the built-in level."},
    {"IMPORT_FOLDER", "导入文件夹", "Import a folder"},
    {"BUILTIN", "内置关卡", "Built-in level"},
    {"MENU_KEYS",
     "↑↓ 选择     ←→ 难度     Enter 开始     输入即搜索     Esc 清除     Ctrl+D 收藏     按住 A + "
     "开始：内置关卡     "
     "拖入文件夹、.zip 或 .pez 即可导入",
     "↑↓ choose     ←→ difficulty     Enter start     type to search     Esc clear     Ctrl+D favourite     "
     "hold A + Start: built-in level     drop a folder, .zip or .pez to import"},
    {"NO_MATCH", "没有符合搜索的关卡", "No level matches the search"},
    {"SORT_title", "按标题", "By title"},
    {"SORT_level", "按等级", "By level"},
    {"SORT_difficulty", "按难度", "By difficulty"},
    {"SORT_composer", "按曲师", "By composer"},
    {"SORT_charter", "按谱师", "By charter"},
    {"SORT_added", "按加入时间", "By date added"},
    {"SORT_played", "按最近游玩", "By last played"},
    {"SORT_best", "按最佳成绩", "By best score"},
    {"SORT_plays", "按游玩次数", "By play count"},
    {"PLAYED_all", "全部关卡", "All levels"},
    {"PLAYED_played", "玩过的", "Played"},
    {"PLAYED_unplayed", "没玩过的", "Not played"},
    {"CLASS_ALL", "全部难度", "All classes"},
    {"LEVEL_RANGE", "Lv.", "Lv."},
    {"EXPORT", "导出", "Export"},
    {"EXPORT_TO", "导出到", "Export to"},
    {"EXPORTING", "正在导出 {}…", "Exporting {}…"},
    {"EXPORTED", "已导出到 {}", "Exported to {}"},
    {"NOTHING_TO_START", "还没有可以开始的关卡", "There is no level to start yet"},
    {"READING", "正在读取关卡…", "Reading the level…"},
    {"FORMAT_OWN", "自有", "own"},
    {"CHART_LINE_ONE", "{} 谱面  ·  {} 个音符", "{} chart  ·  {} note"},
    {"CHART_LINE", "{} 谱面  ·  {} 个音符", "{} chart  ·  {} notes"},
    {"BEST", "最佳  {}", "BEST  {}"},
    {"NO_BEST", "暂无最佳成绩", "No best score yet"},
    {"KEYBOARD_BEST", "键盘  {}", "KEYBOARD  {}"},
    {"MOVING", "正在把 {} 移入资源库…", "Moving {} into the library…"},
    {"IMPORTING", "正在导入 {}…", "Importing {}…"},
    {"IMPORTED", "已导入 {}", "Imported {}"},
    {"IMPORTED_UNPLAYABLE", "{} 已导入，但还不能游玩：{}",
     "{} is in the library but cannot be played yet: {}"},
    {"IMPORTED_SAME_CHART", "{}：资源库里已有同一谱面的关卡 {}",
     "{}: the library already holds a level with the same chart: {}"},

    {"BROWSER_TITLE", "载入", "Load"},
    {"BROWSER_SELECT", "选定", "Select"},
    {"BROWSER_SELECTED", "已选择：", "Selected:"},
    {"BROWSER_PARENT", "上一级文件夹", "Parent folder"},
    {"BROWSER_CANCEL", "取消", "Cancel"},
    {"BROWSER_KEYS", "↑↓ 选择   → 打开   ← 上一级   Enter 选定   Esc 取消",
     "↑↓ choose   → open   ← up   Enter select   Esc cancel"},

    {"HINT_SECONDS", "秒", "seconds"},
    {"PLAY", "开始游玩", "Play"},
    {"PRACTICE_START", "开始时间", "Start"},
    {"PRACTICE_END", "结束时间", "End"},
    {"PRACTICE_END_HINT", "秒，留空：到结尾", "seconds, empty: the end"},
    {"PRACTICE_SPEED", "速度", "Speed"},
    {"PRACTICE_LOOP", "循环", "Loop"},
    {"PRACTICE_LOOP_HINT", "直到离开", "until you leave it"},
    {"PRACTICE_BAD_START", "开始时间须为不小于 0 的秒数", "The start is not a time of at least 0 seconds"},
    {"PRACTICE_BAD_END", "结束时间须晚于开始时间", "The end is not a time later than the start"},
    {"SECTION_EMPTY", "{} 到 {} 秒之间没有音符", "no notes between {} and {} s"},
    {"SECTION_EMPTY_TO_END", "{} 秒之后没有音符", "no notes after {} s"},
    {"HINT_ZERO_ONE", "0 到 1", "0 to 1"},
    {"HINT_NOTESIZE", "通常为 0.055", "0.055 is usual"},
    {"HINT_HEIGHT", "至少 20", "20 or more"},
    {"HINT_DSP", "128 到 2048", "128 to 2048"},
    {"CHOOSE", "选择…", "Choose…"},
    {"SETTINGS_KEYS", "Tab / Shift+Tab 切换输入框     Enter 保存     Esc 返回",
     "Tab / Shift+Tab next field     Enter save     Esc back"},
    {"LOG_KEYS", "滚轮 / ↑↓ 滚动     Esc 返回", "Wheel / ↑↓ scroll     Esc back"},
    {"SAVED", "已保存", "Saved"},
    {"SAVED_ON_CONFIRM", "确认修改后立即保存", "Changes are saved as soon as they are confirmed"},
    {"NOT_ON_DISK", "设置无法写入磁盘：只在本次运行中有效",
     "Settings cannot be saved to disk: they last until the program closes"},
    {"NOT_A_NUMBER", "{}不是数字：它之后的设置没有保存",
     "{} is not a number: the settings after it were not saved"},
    {"PATH_INVALID", "资源路径无效", "Resources path is invalid"},
    {"SAVE_FAILED", "设置无法保存：{}", "The settings could not be saved: {}"},
    {"HITS_LATE", "击打平均晚 {} 毫秒", "hits are {} ms late on average"},
    {"HITS_EARLY", "击打平均早 {} 毫秒", "hits are {} ms early on average"},
    {"SHIFT_OFFSET", "调整延迟 {} 秒", "Shift offset {} s"},
    {"OFFSET_NOW", "音频延迟现为 {} 秒", "MusicOffset is now {} s"},
    {"OFFSET_NOT_STORED", "音频延迟本次运行为 {} 秒，未能保存：{}",
     "MusicOffset is {} s for this run only: {}"},
    {"BEST_NOT_STORED", "最佳成绩未能保存：{}", "The best score was not stored: {}"},
    {"HISTORY", "游玩记录", "History"},
    {"HISTORY_BUTTON", "记录", "History"},
    {"NOT_PLAYED", "还没有玩过", "Not played yet"},
    {"PLAYED_ONCE", "玩过 1 次 · {}", "Played once · {}"},
    {"PLAYED_TIMES", "玩过 {} 次 · 上次 {}", "Played {} times · last {}"},
    {"HISTORY_WHEN", "时间", "When"},
    {"HISTORY_SCORE", "分数", "Score"},
    {"HISTORY_RANK", "评级", "Rank"},
    {"HISTORY_ACCURACY", "准确率", "Accuracy"},
    {"HISTORY_HOW", "方式", "Played with"},
    {"HISTORY_TOUCH", "触屏", "Touch"},
    {"HISTORY_KEYBOARD", "键盘", "Keyboard"},
    {"HISTORY_HYPER", "严格模式", "Hyper mode"},
    {"HISTORY_HYPER_FAILED", "严格模式 · 失败", "Hyper mode · failed"},
    {"HISTORY_AND", "{} · {}", "{} · {}"},
    {"HISTORY_PLOT", "分数，从早到晚", "Score, oldest to newest"},
    {"HISTORY_UNREADABLE", "无法读取游玩记录：{}", "The play history cannot be read: {}"},
    {"PLAY_NOT_KEPT", "这次游玩未能记入游玩记录：{}", "This play was not kept in the history: {}"},
    {"BEST_AND_PLAY_NOT_KEPT", "最佳成绩和这次游玩都未能保存：{}",
     "Neither the best score nor this play was stored: {}"},
    {"TAP_TEST", "测试延迟", "Tap test"},
    {"SKIN", "皮肤", "Skin"},
    {"SKINS", "皮肤", "Skins"},
    {"SKIN_DEFAULT", "默认", "Default"},
    {"SKIN_OWN", "程序自带的外观", "The program's own look"},
    {"SKIN_UNUSABLE", "无法使用：{}", "Cannot be used: {}"},
    {"SKINS_KEYS", "↑↓ 选择并保存     Esc 返回", "↑↓ choose and keep     Esc back"},
    {"TAP_USE", "使用", "Use it"},
    {"TAP_ALONG", "跟着 16 下节拍按空格或点击", "Press Space or tap along with the 16 beats"},
    {"TAP_TOO_FEW", "按下的次数太少，请再试一次", "Too few taps to tell; try again"},
    {"TAP_RESULT_LATE", "{} 次：平均晚 {} 毫秒，波动 {} 毫秒；建议延迟 {} 秒",
     "{} taps: {} ms late on average, spread {} ms; suggested offset {} s"},
    {"TAP_RESULT_EARLY", "{} 次：平均早 {} 毫秒，波动 {} 毫秒；建议延迟 {} 秒",
     "{} taps: {} ms early on average, spread {} ms; suggested offset {} s"},

    // What the player is told of a level that cannot be played.
    {"CHART_READ_ERROR", "谱面读取错误：{}", "Chart read error : {}"},
    {"NOT_A_CHART", "载入的谱面格式不正确。", "Loaded chart is not in a correct format."},
    {"CHART_NONE", "关卡没有谱面", "the level has no chart"},
    {"CHART_LINE_NO_TEMPO", "判定线 {} 有音符但没有 BPM", "line {} has notes but no tempo"},
    {"CHART_LINE_NO_SPEED", "判定线 {} 有音符但没有速度事件", "line {} has notes but no speed events"},
    {"CHART_NOTE_COUNT", "音符数量错误", "Note count error"},
    {"MUSIC_NOT_FOUND", "找不到音乐文件", "Music file not found"},
    {"REPLAY_OTHER_CHART", "这份回放属于另一张谱面（回放 {}，关卡 {}）",
     "This replay is of another chart (replay {}, level {})"},
    {"UNKNOWN", "未知", "unknown"},

    // Play, the pause panel and the result screen. The judgement's grades and the combo keep the
    // game's own words in every language.
    {"PERFECT", "PERFECT", "PERFECT"},
    {"GOOD", "GOOD", "GOOD"},
    {"BAD", "BAD", "BAD"},
    {"MISS", "MISS", "MISS"},
    {"COMBO", "COMBO", "COMBO"},
    {"COMBO_COUNT", "{} COMBO", "{} COMBO"},
    {"AUTOPLAY", "自动模式", "AUTOPLAY"},
    {"REPLAY", "回放", "REPLAY"},
    {"KEYBOARD_PLAY", "键盘", "KEYBOARD"},
    {"KEYBOARD_PLAY_GAIN", "键盘  {}", "KEYBOARD  {}"},
    {"HYPER_MODE", "严格模式", "HYPER MODE"},
    {"HYPER_BAR", "严格", "HYPER"},
    {"OFF", "关", "OFF"},
    {"EARLY", "早", "EARLY"},
    {"LATE", "晚", "LATE"},
    {"EARLY_COUNT", "早 {}", "EARLY {}"},
    {"LATE_COUNT", "晚 {}", "LATE {}"},
    {"PAUSED", "已暂停", "PAUSED"},
    {"CONTINUE", "继续", "Continue"},
    {"RESTART", "重新开始", "Restart"},
    {"RESTART_SECTION", "重新开始片段", "Restart Section"},
    {"ILLUSTRATION", "曲绘", "Illustration"},
    {"RETRY", "重试", "Retry"},
    {"KEEP_REPLAY", "保存回放", "Keep replay"},
    {"KEPT_AS", "已保存为 {}", "Kept as {}"},
    {"REPLAY_NAME_BAD", "回放名称须为 1 到 100 字节，不含 / 或 \\",
     "a replay's name must be 1 to 100 bytes, without / or \\"},
    {"REPLAY_NAME_TAKEN", "已有名为 {} 的回放", "a replay named {} is already kept"},
    {"NO_TIMED_HITS", "没有计时的击打", "no timed hits"},
    {"HIT_STATS_ONE", "平均 {} 毫秒   标准差 {} 毫秒   {} 次击打", "mean {} ms   sd {} ms   {} hit"},
    {"HIT_STATS", "平均 {} 毫秒   标准差 {} 毫秒   {} 次击打", "mean {} ms   sd {} ms   {} hits"},
    {"PRACTICE_LABEL", "练习  {} - {} 秒  x{}", "PRACTICE  {} - {} s  x{}"},
    {"PRACTICE_LABEL_TO_END", "练习  {} 秒 - 结尾  x{}", "PRACTICE  {} s - end  x{}"},
    {"PREVIEW", "预览", "PREVIEW"},
    {"PREVIEW_TIME", "{} / {} 秒", "{} / {} s"},
    {"PREVIEW_SPEED", "速度 x{}", "Speed x{}"},
    {"PREVIEW_LOOP", "循环 {} - {} 秒", "Loop {} - {} s"},
    {"PREVIEW_LOOP_FROM", "循环自 {} 秒", "Loop from {} s"},
    {"PREVIEW_KEYS", "空格 暂停  ← → 1 秒（Shift 5 秒）  [ ] 循环段\n, . 逐帧  ↑ ↓ 速度  L 线号  Esc 退出",
     "Space pause  ← → 1 s (Shift 5 s)  [ ] loop\n, . frame  ↑ ↓ speed  L line numbers  Esc leave"},
    {"PREVIEW_NOT_READ", "这次保存未能读入，仍在播放上次读入的谱面",
     "This save could not be read: the last one read plays on"},
    {"PREVIEW_WARNINGS", "已读入，略过了：", "Read, passing over:"},
    {"PREVIEW_READ", "已读入改动", "Changes read"},
    {"PREVIEW_NOT_WATCHED", "无法监视关卡文件夹，保存不会被读入",
     "The level folder cannot be watched: saves are not read"},
    {"PREVIEW_AT_COLUMN", "{}，第 {} 行第 {} 列：{}", "{}, line {}, column {}: {}"},
    {"PREVIEW_AT_LINE", "{}，第 {} 行：{}", "{}, line {}: {}"},
    {"PREVIEW_IN_FILE", "{}：{}", "{}: {}"},
};

} // namespace

// Compares exact, case-sensitive text after trimming and cutting, with an underscore between
// language and territory. "zh_TW.UTF-8" is cut to "zh_TW" and gives Traditional; "zh_CN" and
// "zh_SG" give Simplified; "C", "ja_JP" and an empty name give English.
UiLanguage LanguageOfLocale(std::string_view locale) {
    locale = TrimWhiteSpace(locale);
    // "zh_TW.UTF-8@variant": the language and territory come before any dot or at sign.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Tested before the general "zh_" prefix below, which would otherwise take these three as
    // Simplified.
    if (locale == "zh_TW" || locale == "zh_HK" || locale == "zh_MO") {
        return UiLanguage::TraditionalChinese;
    }
    // The underscore in the prefix keeps out longer language codes that merely begin with the same
    // letters, such as "zha".
    if (locale == "zh" || locale.starts_with("zh_")) {
        return UiLanguage::SimplifiedChinese;
    }
    return UiLanguage::English;
}

UiLanguage SystemLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable with a value settles the language, even when it names no Chinese
        // locale: with LC_ALL=C and LANG=zh_CN.UTF-8 the result is English and LANG is not looked
        // at. An empty variable counts as unset, and the next one is tried.
        if (value != nullptr && *value != '\0') {
            return LanguageOfLocale(value);
        }
    }
    return UiLanguage::English;
}

void LanguageDictionary::Fill() {
    // A map with anything in it counts as filled, so nothing may be put into the public map before
    // the first call, or the table would be left out.
    if (!dictionary.empty()) {
        return;
    }
    for (const Entry& entry : kEntries) {
        // "SAVED" becomes "SAVED_ZH" and "SAVED_EN". emplace keeps an entry that is already there,
        // so if a key stood twice in the table, the first would win and the later text would be
        // dropped silently.
        dictionary.emplace(std::string(entry.key) + "_ZH", entry.zh);
        dictionary.emplace(std::string(entry.key) + "_EN", entry.en);
    }
}

// The answer is not cached: without an override the environment is read on each call. A text asked
// for again after SetOverride therefore comes in the new language, while strings fetched earlier
// are copies and stay as they were.
UiLanguage LanguageDictionary::Current() {
    return override_ ? *override_ : SystemLanguage();
}

// Passing nullopt takes the override away and returns to the system's language. The map holds both
// languages, so it does not have to be filled again.
void LanguageDictionary::SetOverride(std::optional<UiLanguage> language) {
    override_ = language;
}

// Takes the full keys, suffix included, and serves callers that must tell a missing entry from a
// text. The result is a copy, so the caller may change it without touching the map.
std::optional<std::string> LanguageDictionary::Lookup(std::string_view keyZh, std::string_view keyEn) {
    Fill();
    // The map's transparent comparator (std::less<>) lets find take a string_view without building
    // a std::string.
    const auto found = dictionary.find(IsChinese() ? keyZh : keyEn);
    if (found == dictionary.end()) {
        return std::nullopt;
    }
    return found->second;
}

// A missing entry comes back as the key without its suffix: "NO_SUCH" gives "NO_SUCH", so a
// forgotten text shows as its key and not as an empty label.
std::string LanguageDictionary::Text(std::string_view key) {
    const std::string base(key);
    return Lookup(base + "_ZH", base + "_EN").value_or(base);
}

// Goes by the language passed in; neither the override nor the environment has a say here.
std::string LanguageDictionary::TextIn(std::string_view key, UiLanguage language) {
    Fill();
    // Only English is tested for, so both Chinese values end up at the "_ZH" texts.
    const std::string full = std::string(key) + (language == UiLanguage::English ? "_EN" : "_ZH");
    const auto found = dictionary.find(full);
    return found != dictionary.end() ? found->second : std::string(key);
}

// When the key has no entry, the key itself is the text to fill; having no "{}" in it, it comes
// back unchanged and the arguments are dropped.
std::string TrFormat(std::string_view key, std::initializer_list<std::string_view> args) {
    return FillIn(Tr(key), args);
}

// Works on its own copy of the text and fills it from left to right in one pass. With "{} / {} s"
// and the arguments "3" and "10", the first search finds position 0 and moves on to 1, the second
// finds 4, and the result is "3 / 10 s".
std::string FillIn(std::string text, std::initializer_list<std::string_view> args) {
    size_t at = 0;
    for (const std::string_view arg : args) {
        at = text.find("{}", at);
        // Surplus arguments are dropped. With too few arguments the loop simply ends, and the
        // remaining "{}" stay in the text.
        if (at == std::string::npos) {
            break;
        }
        text.replace(at, 2, arg);
        // Stepping over the inserted text keeps a "{}" inside an argument, such as a file name,
        // from being taken for the next placeholder.
        at += arg.size();
    }
    return text;
}

} // namespace tovi
