// A resource pack (a skin) read whole: its info, its pictures decoded through the picture door
// and its sounds decoded and resampled to the output's rate. The pack's checks (every required
// picture there and within the picture bounds, the hold atlases and the hit-effect sheet fitting
// their pictures) need only the pictures' headers, so a list of packs costs no decoding.
#pragma once

#include "engine/Image.hpp"
#include "engine/audio/AudioClip.hpp"
#include "ui/ResourcePackFiles.hpp"
#include "ui/ResourcePackInfo.hpp"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tovi {

namespace packfiles {
// The note pictures by note kind (click, drag, hold, flick), plain and for simultaneous notes.
inline constexpr std::array<std::string_view, 4> kNotes = {"click.png", "drag.png", "hold.png", "flick.png"};
inline constexpr std::array<std::string_view, 4> kNotesMH = {"click_mh.png", "drag_mh.png", "hold_mh.png",
                                                             "flick_mh.png"};
inline constexpr std::string_view kHitFx = "hit_fx.png";
// Hit sounds by sound id 1, 2, 3: tap (and a hold's tap), drag, flick.
inline constexpr std::array<std::string_view, 3> kHitSounds = {"click.ogg", "drag.ogg", "flick.ogg"};
// The result screen's music under either of its names; the content decides the codec.
inline constexpr std::array<std::string_view, 2> kEnding = {"ending.ogg", "ending.mp3"};
inline constexpr std::string_view kInfo = "info.yml";
} // namespace packfiles

struct ResourcePack {
    ResourcePackInfo info;
    std::filesystem::path path;
    // By note kind: click, drag, hold (its atlas), flick.
    std::array<std::shared_ptr<const Image>, 4> notes;
    std::array<std::shared_ptr<const Image>, 4> notesMH;
    std::shared_ptr<const Image> hitFx;
    // By sound id 1, 2, 3; empty where the pack brings none (or one that cannot be decoded).
    std::array<AudioClipPtr, 3> hitSounds;
    // The result music's file as it came, decoded when the result screen needs it; empty when
    // the pack has none.
    std::string endingName;
    std::shared_ptr<const std::string> endingBytes;
};

// Reads info.yml and checks the pictures by their headers. Raises ResourcePackError naming the
// pack and the field or file at fault.
ResourcePackInfo CheckResourcePack(const ResourcePackFiles& files);

// Checks the pack, then decodes its pictures and (withSounds) its sounds. A sound that cannot be
// decoded is left out with a warning; any other fault raises ResourcePackError.
ResourcePack LoadResourcePack(const std::filesystem::path& path, bool withSounds = true);

} // namespace tovi
