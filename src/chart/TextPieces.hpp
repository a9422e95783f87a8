// A chart text too large to hold whole, read in pieces from its start as often as a reader
// needs to go over it.
#pragma once

#include <cstddef>

namespace tovi {

class TextPieces {
public:
    virtual ~TextPieces() = default;

    // Back to the start of the text.
    virtual void Rewind() = 0;
    // The next bytes of the text into `into`, at most `room` (at least 1); 0 once it has ended.
    virtual size_t Read(char* into, size_t room) = 0;
};

} // namespace tovi
