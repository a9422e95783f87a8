// Writes stereo float sound to a WAV file as it comes. The sound goes to a new file beside the
// target (an OutputFile), which replaces the target when the writer is closed, so a target that
// is not a regular file is never written through and a capture is never left half-replaced.
#pragma once

#include "engine/OutputFile.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace tovi {

class WavWriter {
public:
    // 32-bit float samples, two channels. Raises FileError when the file cannot be created or
    // the target is not a regular file.
    WavWriter(const std::filesystem::path& file, int sampleRate);
    // Closes the writer if Close was not called; a failure then only reaches the log.
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Raises FileError when the write fails or the file would pass the format's 4 GiB.
    void Write(const float* interleaved, int frames);
    // Writes the header with the final sample count and puts the file in place. Raises
    // FileError when that fails.
    void Close();

private:
    std::filesystem::path path_;
    int sampleRate_;
    std::unique_ptr<OutputFile> output_;
    uint32_t frames_{0};
    // The samples as little-endian bytes; grows to the largest write once.
    std::string bytes_;
};

} // namespace tovi
