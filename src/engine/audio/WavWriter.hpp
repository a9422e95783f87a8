// Writes stereo float sound to a WAV file as it comes. The header is brought up to date after
// every write, so the file stays readable even if the program never gets to close it.
#pragma once

#include <filesystem>
#include <memory>

struct sf_private_tag;

namespace tovi {

class WavWriter {
public:
    // 32-bit float samples, two channels. Raises FileError when the file cannot be created.
    WavWriter(const std::filesystem::path& file, int sampleRate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Raises FileError when the write fails.
    void Write(const float* interleaved, int frames);

private:
    struct Closer {
        void operator()(sf_private_tag* file) const;
    };
    std::filesystem::path path_;
    std::unique_ptr<sf_private_tag, Closer> file_;
};

} // namespace tovi
