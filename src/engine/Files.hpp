// Whole-file reads with the program's error messages.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tovi {

// The file's bytes; raises FileError naming the path when it cannot be read.
std::string ReadAllBytes(const std::filesystem::path& path);

// The file as UTF-8 text: a UTF-8 byte-order mark is dropped and UTF-16 text with a byte-order
// mark is converted, so the text never starts with a mark.
std::string ReadAllText(const std::filesystem::path& path);

// The decoding step of ReadAllText, on bytes already in memory.
std::string DecodeText(std::string bytes);

} // namespace tovi
