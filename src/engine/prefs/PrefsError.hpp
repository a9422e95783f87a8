// A settings store that cannot be opened, read or written.
#pragma once

#include "engine/Error.hpp"

namespace tovi {

class PrefsError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "PrefsError"; }
};

} // namespace tovi
