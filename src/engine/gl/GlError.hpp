// A GL context that cannot be made or lacks what drawing needs, with the driver's words.
#pragma once

#include "engine/Error.hpp"

namespace tovi {

class GlError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "GlError"; }
};

} // namespace tovi
