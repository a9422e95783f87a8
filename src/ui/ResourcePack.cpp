/*
 * Builds a pack's assets in two stages over one ResourcePackFiles. The check parses info.yml and
 * looks at image headers, so cutting values that do not fit their pictures fail before a pixel is
 * decoded; the loader runs that check first, then decodes the pictures and, if asked, the hit
 * sounds. Picture faults end the load as ResourcePackError, while a failing sound leaves its slot
 * empty and adds a warning to the returned info.
 */
#include "ui/ResourcePack.hpp"

#include "engine/ImageFile.hpp"
#include "engine/Log.hpp"
#include "engine/audio/AudioDecoder.hpp"
#include "engine/audio/AudioLoadError.hpp"

namespace tovi {
namespace {

// Byte limits passed to Read: 1 MiB for info.yml, 64 MiB for one hit sound, 256 MiB for the result
// music.
constexpr uintmax_t kMaxInfoBytes = uintmax_t{1} << 20;
constexpr uintmax_t kMaxHitSoundBytes = uintmax_t{64} << 20;
constexpr uintmax_t kMaxEndingBytes = uintmax_t{256} << 20;

std::string AtlasText(const std::array<int, 2>& pair) {
    return "[" + std::to_string(pair[0]) + ", " + std::to_string(pair[1]) + "]";
}

// The whole file is read although its header is enough, so a missing or oversized picture already
// fails in Read with a full message. Only ImageError lacks the pack and file name, which are added
// here.
ImageSize PictureSize(const ResourcePackFiles& files, std::string_view name) {
    const std::string bytes = files.Read(name, kMaxImageFileBytes);
    try {
        return ReadImageSize(bytes);
    } catch (const ImageError& e) {
        throw ResourcePackError(files.packName() + ": " + std::string(name) + ": " + e.what());
    }
}

void CheckAtlas(const ResourcePackFiles& files, std::string_view key, std::string_view picture,
                const std::array<int, 2>& heights, ImageSize size) {
    // At least one row must remain for the body, so a sum equal to the height is refused: [50, 50]
    // fails on a picture 100 px tall and passes on one of 101.
    if (heights[0] + heights[1] >= size.height) {
        throw ResourcePackError(files.packName() + ": " + std::string(key) + " " + AtlasText(heights) +
                                " leaves no body in " + std::string(picture) + ", which is " +
                                std::to_string(size.height) + " px tall");
    }
}

} // namespace

ResourcePackInfo CheckResourcePack(const ResourcePackFiles& files) {
    ResourcePackInfo info =
        ParseResourcePackInfo(files.Read(packfiles::kInfo, kMaxInfoBytes), files.packName());
    for (size_t kind = 0; kind < 4; ++kind) {
        const ImageSize plain = PictureSize(files, packfiles::kNotes[kind]);
        const ImageSize highlight = PictureSize(files, packfiles::kNotesMH[kind]);
        // Kind 2 is the hold, the one note whose pictures are cut by an atlas.
        if (kind == 2) {
            CheckAtlas(files, "holdAtlas", packfiles::kNotes[kind], info.holdAtlas, plain);
            CheckAtlas(files, "holdAtlasMH", packfiles::kNotesMH[kind], info.holdAtlasMH, highlight);
        }
    }
    const ImageSize sheet = PictureSize(files, packfiles::kHitFx);
    // One pixel per frame is the least accepted, so [5, 6] needs a sheet of 5 x 6 px or more. The
    // size need not divide evenly.
    if (info.hitFx[0] > sheet.width || info.hitFx[1] > sheet.height) {
        throw ResourcePackError(files.packName() + ": hitFx " + AtlasText(info.hitFx) + " cuts " +
                                std::string(packfiles::kHitFx) + " (" + std::to_string(sheet.width) + " x " +
                                std::to_string(sheet.height) + " px) into frames smaller than a pixel");
    }
    return info;
}

ResourcePack LoadResourcePack(const std::filesystem::path& path, bool withSounds) {
    const ResourcePackFiles files(path);
    ResourcePack pack;
    pack.info = CheckResourcePack(files);
    pack.path = path;
    // Errors are translated again here because a picture with a readable header can still fail
    // when its pixels are decoded.
    const auto picture = [&](std::string_view name) {
        try {
            return std::make_shared<const Image>(DecodeImage(files.Read(name, kMaxImageFileBytes)));
        } catch (const ImageError& e) {
            throw ResourcePackError(files.packName() + ": " + std::string(name) + ": " + e.what());
        }
    };
    for (size_t kind = 0; kind < 4; ++kind) {
        pack.notes[kind] = picture(packfiles::kNotes[kind]);
        pack.notesMH[kind] = picture(packfiles::kNotesMH[kind]);
    }
    pack.hitFx = picture(packfiles::kHitFx);
    if (!withSounds) {
        return pack;
    }
    for (size_t id = 0; id < 3; ++id) {
        const std::string_view name = packfiles::kHitSounds[id];
        if (!files.Has(name)) {
            continue;
        }
        // The handler takes the base Error, so a ResourcePackError from Read, such as for a file
        // over the limit, also costs just this sound. Slot 0 belongs to sound id 1.
        try {
            pack.hitSounds[id] = DecodeAudioClip(files.packName() + "/" + std::string(name),
                                                 files.Read(name, kMaxHitSoundBytes), AudioType::Unknown, 0);
        } catch (const Error& e) {
            pack.info.warnings.push_back(std::string(name) +
                                         " cannot be played, the program's own sound is used: " + e.what());
        }
    }
    // The first name present is used and the loop ends even if reading it failed. The bytes are
    // read before either field is set, so a failure leaves both empty.
    for (const std::string_view name : packfiles::kEnding) {
        if (files.Has(name)) {
            try {
                pack.endingBytes = std::make_shared<const std::string>(files.Read(name, kMaxEndingBytes));
                pack.endingName = files.packName() + "/" + std::string(name);
            } catch (const ResourcePackError& e) {
                pack.info.warnings.push_back(e.what());
            }
            break;
        }
    }
    return pack;
}

} // namespace tovi
