#include "engine/audio/WavWriter.hpp"

#include "engine/Error.hpp"
#include "engine/Log.hpp"

#include <sndfile.h>
#include <string>

namespace tovi {

void WavWriter::Closer::operator()(sf_private_tag* file) const {
    sf_close(file);
}

WavWriter::WavWriter(const std::filesystem::path& file, int sampleRate)
    : path_(file), output_(std::make_unique<OutputFile>(file)) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // The descriptor stays the OutputFile's to close.
    file_.reset(sf_open_fd(output_->descriptor(), SFM_WRITE, &info, SF_FALSE));
    if (!file_) {
        throw FileError("cannot write " + file.string() + ": " + sf_strerror(nullptr));
    }
    sf_command(file_.get(), SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() {
    if (!output_) {
        return;
    }
    try {
        Close();
    } catch (const Error& e) {
        Log::Error(e.what());
    }
}

void WavWriter::Write(const float* interleaved, int frames) {
    if (!file_) {
        throw FileError("cannot write " + path_.string() + ": the file was already closed");
    }
    if (sf_writef_float(file_.get(), interleaved, frames) != frames) {
        throw FileError("cannot write " + path_.string() + ": " + sf_strerror(file_.get()));
    }
}

void WavWriter::Close() {
    const std::unique_ptr<OutputFile> output = std::move(output_);
    if (!output) {
        return;
    }
    file_.reset();
    output->Commit();
}

} // namespace tovi
