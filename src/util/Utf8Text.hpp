// Text read from files and decrypted bytes is used as UTF-8; malformed sequences are replaced
// rather than refused, the way a text decoder reads a file with a stray byte.
#pragma once

#include <string>

namespace tovi {

// Replaces each malformed run of bytes (a bad lead byte and the continuation bytes after it) by
// one U+FFFD; well-formed text comes back unchanged.
std::string ReplaceInvalidUtf8(std::string text);

} // namespace tovi
