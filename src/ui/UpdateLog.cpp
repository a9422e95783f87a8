/*
 * Holds the change logs and credits as constants and joins them into one rich text. BuildUpdateLog
 * cuts the given change log into lines, passes each through MarkLogLine and appends the credits
 * untouched. Its language argument picks only the credits, so the caller must pass a change log in
 * the matching language, as ChangeLogText returns it. The texts are string literals, so the
 * returned views stay valid for the whole run.
 */
#include "ui/UpdateLog.hpp"

namespace tovi {
namespace {

// Written from the project's history, grouped by what a player meets.
constexpr std::string_view kChangeLogEn = R"(ToviPlayer 0.1.0
# Chart readers
+ Reads our own JSON charts and the Orvane, PEC and RPE formats, plain or encrypted
+ A chart's identity for best scores is the MD5 digest of its text
- Big charts are read faster and their buffers let go once read
# Play scene
+ Judgement lines with their moves, turns, fades and speed events; taps, drags, flicks and holds
+ Pause and resume on the audio clock, with a countdown; restart from the pause panel
- Only the notes that can be seen are looked at and drawn each frame
# Judgement and results
+ Touch judgement with early and late counts; autoplay
+ Result screen with rank badges, result sounds and stored best scores
# Hyper mode
+ A health bar that ends the play after too many misses and bads
# Menu and import
+ Level library in natural order, difficulty classes, previews and a search
+ Zip archives and chart folders imported by the folder picker or by dropping them on the window
- A broken archive is reported and kept; nothing is ever written outside the level folder
# Settings
+ Every setting in the settings panel, checked before it is stored; 'toviplayer settings'
# Languages
+ Menus in Chinese or English by the system language, or --lang zh|en
# Desktop
+ Window, fullscreen, screenshots, WAV captures and a headless play command
)";

// Carries the same headings and entries as the English text, so a change to one belongs in the
// other. Each marker must stay the first character of its line, since MarkLogLine colours only
// that position; indenting the raw string would lose the colours.
constexpr std::string_view kChangeLogZh = R"(ToviPlayer 0.1.0
# 谱面读取
+ 支持自有 JSON 谱面以及 Orvane、PEC、RPE 格式，包括加密谱面
+ 最佳成绩以谱面文本的 MD5 摘要区分谱面
- 大型谱面读取更快，读取后释放缓冲区
# 游玩场景
+ 判定线的移动、旋转、淡入淡出与速度事件；Tap、Drag、Flick 与 Hold 音符
+ 以音频时钟暂停与继续，带倒计时；可在暂停面板重新开始
- 每帧只处理和绘制可见的音符
# 判定与结算
+ 触摸判定，统计过早与过晚；自动模式
+ 结算画面：评级徽章、结算音效与最佳成绩保存
# 严格模式
+ 血条：Miss 与 Bad 过多时结束游玩
# 菜单与导入
+ 关卡库自然排序、难度切换、预览与搜索
+ 通过文件夹选择器或拖入窗口导入 Zip 压缩包与谱面文件夹
- 损坏的压缩包会提示并保留；绝不会写到关卡文件夹之外
# 设置
+ 设置面板可修改所有设置，保存前逐项检查；命令 toviplayer settings
# 语言
+ 菜单按系统语言显示中文或英文，也可用 --lang zh|en 指定
# 桌面
+ 窗口、全屏、截图、WAV 录制与无窗口的游玩命令
)";

// The leading line feeds set the credits apart from the last change-log line. This block never
// passes through MarkLogLine, so its size and bold tags are written out here.
constexpr std::string_view kCreditsEn =
    "\n\n<size=60>Production Team (in no particular order)</size>\n\n"
    "<size=55>Programming</size>\n"
    "<size=45>The ToviPlayer contributors</size>\n"
    "<size=45>(every change and its author are in the project's history)</size>\n\n"
    "<size=55>UI</size>\n"
    "<size=45>The ToviPlayer contributors</size>\n\n"
    "<size=50><b>Thank you for supporting ToviPlayer</b></size>\n";

// The credits exist in both Chinese scripts, unlike the change log, which has a single Chinese
// text.
constexpr std::string_view kCreditsZhHans = "\n\n<size=60>制作组(排名不分先后)</size>\n\n"
                                            "<size=55>程序 / Programming</size>\n"
                                            "<size=45>ToviPlayer 的全体贡献者</size>\n"
                                            "<size=45>（每项修改及其作者见项目的提交历史）</size>\n\n"
                                            "<size=55>UI设计 / UI</size>\n"
                                            "<size=45>ToviPlayer 的全体贡献者</size>\n\n"
                                            "<size=50><b>感谢您对ToviPlayer的支持</b></size>\n";

constexpr std::string_view kCreditsZhHant = "\n\n<size=60>製作組(排名不分先後)</size>\n\n"
                                            "<size=55>程序 / Programming</size>\n"
                                            "<size=45>ToviPlayer 的全體貢獻者</size>\n"
                                            "<size=45>（每項修改及其作者見專案的提交歷史）</size>\n\n"
                                            "<size=55>UI設計 / UI</size>\n"
                                            "<size=45>ToviPlayer 的全體貢獻者</size>\n\n"
                                            "<size=50><b>感謝您對ToviPlayer的支持</b></size>\n";

// Looks anywhere in the text, not only at its start, so a hyphen in the middle of a line counts as
// a marker too.
bool Holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace

std::string_view ChangeLogText(UiLanguage language) {
    // Tests for English alone, so Traditional Chinese readers get the log in simplified
    // characters.
    return language == UiLanguage::English ? kChangeLogEn : kChangeLogZh;
}

std::string_view CreditsBlock(UiLanguage language) {
    switch (language) {
    case UiLanguage::SimplifiedChinese:
        return kCreditsZhHans;
    case UiLanguage::TraditionalChinese:
        return kCreditsZhHant;
    case UiLanguage::English:
        // English leaves the switch for the shared return, which also covers a value outside the
        // enumeration. With no default case, compilers can warn when a new language is not
        // handled.
        break;
    }
    return kCreditsEn;
}

std::optional<std::string> MarkLogLine(std::string_view line) {
    const bool marked = Holds(line, "-") || Holds(line, "#") || Holds(line, "x") ||
                        (Holds(line, "+") && !Holds(line, "Version"));
    // An empty line holds no marker and leaves here, so reading the first character below is
    // always in range.
    if (!marked || line.empty()) {
        return std::string(line);
    }
    const auto colour = [&](std::string_view name) {
        // Wraps the first character only: "+ Zip" becomes "<color=cyan>+</color> Zip".
        return "<color=" + std::string(name) + ">" + line[0] + "</color>" + std::string(line.substr(1));
    };
    switch (line[0]) {
    case '+':
        return colour("cyan");
    case '-':
        return colour("orange");
    case '#':
        return colour("yellow");
    // Reached by a marked line whose marker sits further in, such as one starting with a letter
    // and holding a hyphen; it gets no colour.
    default:
        break;
    }
    // Tested only on marked lines: "// fix" holds an "x", gets this far and is dropped.
    if (line.starts_with("//")) {
        return std::nullopt;
    }
    return std::string(line);
}

std::string BuildUpdateLog(std::string_view changeLog, UiLanguage language) {
    std::string log;
    // Room for the colour tags, which lengthen each coloured line. It only saves reallocations and
    // is no limit, as the string still grows when needed.
    log.reserve(changeLog.size() * 2);
    size_t at = 0;
    // Running up to and including the size makes the text after the last line feed a line of its
    // own. "a\n" yields "a" and an empty line, so the result is "a\n\n" before the credits.
    while (at <= changeLog.size()) {
        size_t end = changeLog.find('\n', at);
        if (end == std::string_view::npos) {
            end = changeLog.size();
        }
        // The line feed is added inside this test, so a dropped line leaves no blank one behind.
        if (std::optional<std::string> line = MarkLogLine(changeLog.substr(at, end - at))) {
            log += *line;
            log += '\n';
        }
        // Steps over the line feed. On the last line the end equals the size, so this goes one
        // past it and ends the loop.
        at = end + 1;
    }
    log += CreditsBlock(language);
    return log;
}

} // namespace tovi
