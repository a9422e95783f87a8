// Text read from files and decrypted bytes is used as UTF-8; malformed sequences are replaced
// rather than refused, the way a text decoder reads a file with a stray byte.
#pragma once

#include <string>
#include <string_view>

namespace tovi {

// Replaces each malformed run of bytes (a bad lead byte and the continuation bytes after it) by
// one U+FFFD; well-formed text comes back unchanged.
std::string ReplaceInvalidUtf8(std::string text);

// ReplaceInvalidUtf8 over a text handed in pieces: the pieces it gives back, joined, are
// ReplaceInvalidUtf8 of the pieces handed in, joined. A sequence cut by the end of a piece
// waits for the next one.
class Utf8Repair {
public:
    // The repaired text of `bytes` so far: `bytes` itself (less a cut sequence at its end) when
    // it needs no repair, otherwise `scratch`.
    std::string_view Add(std::string_view bytes, std::string& scratch);
    // What is left at the end of the text.
    std::string_view Finish(std::string& scratch);

private:
    // Repairs `text` onto `out` up to a sequence that may go on past it (unless `last`);
    // returns how much of `text` it used.
    size_t Repair(std::string_view text, bool last, std::string& out);

    // The start of a sequence cut by the end of the last piece.
    std::string pending_;
    // After a malformed lead byte, its continuation bytes are dropped with it.
    bool skipping_{false};
};

} // namespace tovi
