/*
 * Gives each audio type a readable name for messages. The names are string literals, so the
 * returned views stay valid for the whole run.
 */
#include "engine/audio/AudioType.hpp"

namespace tovi {

std::string_view AudioTypeName(AudioType type) {
    switch (type) {
    case AudioType::Unknown:
        return "audio";
    case AudioType::WAV:
        return "WAV";
    case AudioType::MPEG:
        return "MPEG";
    case AudioType::OGGVORBIS:
        return "Ogg Vorbis";
    case AudioType::AIFF:
        return "AIFF";
    case AudioType::FLAC:
        return "FLAC";
    case AudioType::VAG:
        return "VAG";
    case AudioType::MOD:
        return "MOD";
    case AudioType::S3M:
        return "S3M";
    case AudioType::IT:
        return "IT";
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return "audio";
}

} // namespace tovi
