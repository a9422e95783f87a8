// An audio file that could not be turned into a clip: unreadable, not audio, truncated, empty.
#pragma once

#include "engine/Error.hpp"

namespace tovi {

class AudioLoadError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "AudioLoadError"; }
};

} // namespace tovi
