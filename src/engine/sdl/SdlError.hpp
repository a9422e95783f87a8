// A failure of the platform layer (no display, no audio device, a renderer that cannot be made),
// carrying SDL's own description of what went wrong.
#pragma once

#include "engine/Error.hpp"

#include <string>

namespace tovi {

class SdlError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "SdlError"; }

    // "what: " + SDL's last error text.
    static SdlError Last(const std::string& what);
};

} // namespace tovi
