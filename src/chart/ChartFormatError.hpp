// Raised by the chart readers and writers for text they cannot read (or values they cannot
// write); the message names the place of the bad value where there is one.
#pragma once

#include "engine/Error.hpp"

namespace tovi {

class ChartFormatError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "ChartFormatError"; }
};

} // namespace tovi
