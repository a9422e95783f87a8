/*
 * Picks a decoder for a sound's bytes, by the declared type or, when that is Unknown, by the look
 * of the bytes, and builds a clip from the result. DecodeAudioClip is the full path: Decode yields
 * samples, which AudioClip::Create brings to the wanted rate. CheckAudioFileLength is the cheap
 * test made beforehand on an open file's header. Both put the same context in front of an
 * AudioLoadError from below.
 */
#include "engine/audio/AudioDecoder.hpp"

#include "engine/audio/AudioLoadError.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "engine/audio/ModuleDecoder.hpp"
#include "engine/audio/SndfileDecoder.hpp"
#include "engine/audio/VagDecoder.hpp"
#include "engine/audio/VorbisDecoder.hpp"

#include <new>
#include <unistd.h>
#include <utility>

namespace tovi {
namespace {

// Vorbis through its own library; Ogg of another codec through libsndfile.
DecodedAudio DecodeOgg(std::string_view bytes, int targetRate) {
    try {
        return DecodeVorbis(bytes, targetRate);
    } catch (const NotVorbisError&) {
        return DecodeWithSndfile(bytes);
    }
}

DecodedAudio Decode(std::string_view bytes, AudioType type, int targetRate) {
    if (bytes.empty()) {
        throw AudioLoadError("the file is empty");
    }
    switch (type) {
    case AudioType::VAG:
        return DecodeVag(bytes);
    case AudioType::MOD:
    case AudioType::S3M:
    case AudioType::IT:
        return DecodeModule(bytes, targetRate);
    case AudioType::OGGVORBIS:
        return DecodeOgg(bytes, targetRate);
    case AudioType::WAV:
    case AudioType::MPEG:
    case AudioType::AIFF:
    case AudioType::FLAC:
        return DecodeWithSndfile(bytes, targetRate);
    case AudioType::Unknown:
        break;
    }
    // Only an Unknown type gets here. The formats that can be told by their first bytes are tested
    // first, then libsndfile is tried, and the module decoder comes last.
    if (LooksLikeVag(bytes)) {
        return DecodeVag(bytes);
    }
    if (LooksLikeOgg(bytes)) {
        return DecodeOgg(bytes, targetRate);
    }
    try {
        return DecodeWithSndfile(bytes, targetRate);
    } catch (const AudioLoadError& sndfileFailure) {
        try {
            return DecodeModule(bytes, targetRate);
        } catch (const AudioLoadError&) {
            // When both decoders fail, the libsndfile reason is the one reported.
            throw sndfileFailure;
        }
    }
}

std::string LoadContext(const std::string& name, AudioType type) {
    return "Cannot load " + name + " as " + std::string(AudioTypeName(type)) + ": ";
}

} // namespace

void CheckAudioFileLength(const std::string& name, const InputFile& file, AudioType type) {
    try {
        std::string header(48, '\0');
        // Reading at offset 0 with pread leaves the descriptor's own position where it was for the
        // check below.
        const ssize_t got = ::pread(file.descriptor(), header.data(), header.size(), 0);
        // A failed read gives -1 and a short file fewer than 48 bytes; cutting the string keeps
        // its zero padding from being taken for file content.
        header.resize(got > 0 ? static_cast<size_t>(got) : 0);
        const bool module = type == AudioType::MOD || type == AudioType::S3M || type == AudioType::IT;
        if (LooksLikeVag(header)) {
            CheckVagHeaderLength(header);
        } else if (!module && !LooksLikeOgg(header)) {
            // Modules tell no length: they are played to learn it, under the same bound. Ogg
            // Vorbis is read by its own decoder, which checks the length before it decodes, and
            // its files are small beside the sound they hold.
            CheckSndfileHeaderLength(file.descriptor(), file.size());
        }
    } catch (const AudioLoadError& e) {
        throw AudioLoadError(LoadContext(name, type) + e.what());
    }
}

AudioClipPtr DecodeAudioClip(std::string name, std::string_view bytes, AudioType type, int targetRate) {
    // Built first because name is moved into the clip below, while the catch blocks still need it.
    const std::string context = LoadContext(name, type);
    try {
        DecodedAudio decoded = Decode(bytes, type, targetRate > 0 ? targetRate : AudioSettings::SampleRate());
        return AudioClip::Create(std::move(name), std::move(decoded.samples), decoded.channels,
                                 decoded.sampleRate, targetRate);
    } catch (const AudioLoadError& e) {
        throw AudioLoadError(context + e.what());
    } catch (const std::bad_alloc&) {
        throw AudioLoadError(context + "not enough memory to hold the decoded sound");
    }
}

} // namespace tovi
