#include "engine/audio/WavWriter.hpp"

#include "engine/Error.hpp"

#include <sndfile.h>
#include <string>

namespace tovi {

void WavWriter::Closer::operator()(sf_private_tag* file) const {
    sf_close(file);
}

WavWriter::WavWriter(const std::filesystem::path& file, int sampleRate) : path_(file) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file_.reset(sf_open(file.c_str(), SFM_WRITE, &info));
    if (!file_) {
        throw FileError("cannot write " + file.string() + ": " + sf_strerror(nullptr));
    }
    sf_command(file_.get(), SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() = default;

void WavWriter::Write(const float* interleaved, int frames) {
    if (sf_writef_float(file_.get(), interleaved, frames) != frames) {
        throw FileError("cannot write " + path_.string() + ": " + sf_strerror(file_.get()));
    }
}

} // namespace tovi
