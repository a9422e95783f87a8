// Writes stereo float sound to a WAV file as it comes. The sound goes to a new file beside the
// target (an OutputFile), which replaces the target when the writer is closed, so a target that
// is not a regular file is never written through and a capture is never left half-replaced.
#pragma once

#include "engine/OutputFile.hpp"

#include <filesystem>
#include <memory>

struct sf_private_tag;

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

    // Raises FileError when the write fails.
    void Write(const float* interleaved, int frames);
    // Finishes the header and puts the file in place. Raises FileError when that fails.
    void Close();

private:
    struct Closer {
        void operator()(sf_private_tag* file) const;
    };
    std::filesystem::path path_;
    std::unique_ptr<OutputFile> output_;
    std::unique_ptr<sf_private_tag, Closer> file_;
};

} // namespace tovi
