// Writes stereo float sound to a WAV file as it comes. The header is brought up to date after
// every write, so the file stays readable even if the program never gets to close it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tovi {

class WavWriter {
public:
    // 32-bit float samples, two channels. Raises FileError when the file cannot be created.
    WavWriter(const std::filesystem::path& file, int sampleRate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Raises FileError when the write fails or the file would pass the format's 4 GiB.
    void Write(const float* interleaved, int frames);

private:
    void WriteHeader();

    std::filesystem::path path_;
    int sampleRate_;
    std::ofstream file_;
    uint32_t frames_{0};
    // The samples as little-endian bytes; grows to the largest write once.
    std::vector<unsigned char> bytes_;
};

} // namespace tovi
