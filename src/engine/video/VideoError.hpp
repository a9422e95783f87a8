// A video file that could not be made: an encoder that would not open or refused a frame, or
// the file that would not take the bytes.
#pragma once

#include "engine/Error.hpp"

namespace tovi {

class VideoError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "VideoError"; }
};

} // namespace tovi
