// The update log's text: the change log of the language in use with its line markers coloured,
// then the credits block, as rich text.
#pragma once

#include "util/LanguageDictionary.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tovi {

// The change log that ships with the program: Chinese for either Chinese, English otherwise.
std::string_view ChangeLogText(UiLanguage language);
// The credits of the language, rich text starting with two line feeds.
std::string_view CreditsBlock(UiLanguage language);

// One change-log line as it goes into the log; nothing when the line is dropped. A line is
// marked when it holds "-", "#" or "x", or "+" without "Version"; a marked line starting with
// "+", "-" or "#" has that character coloured, one starting with "//" is an internal note.
std::optional<std::string> MarkLogLine(std::string_view line);

// Every line of the change log marked, each followed by a line feed, then the credits.
std::string BuildUpdateLog(std::string_view changeLog, UiLanguage language);

} // namespace tovi
