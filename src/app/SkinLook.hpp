// What a skin changes of play: the note pictures and how holds are put together, the hit
// effects, the hit sounds, the judgement lines' colours and the result screen's music. Made from
// a resource pack, or the program's own look. A skin changes which pictures and sounds the
// scene's sprites and players use, never how they are drawn or played.
#pragma once

#include "app/HitEffectLook.hpp"
#include "app/NoteDrawing.hpp"
#include "engine/Color.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioClipRequest.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

struct ResourcePack;

struct SkinLook {
    // The pack's name; kDefaultSkin for the program's own look.
    std::string name;
    NoteLook notes;
    HitEffectTemplates effects;
    // Sound ids 1, 2, 3; an empty one keeps the program's own.
    std::array<AudioClipPtr, 3> hitSounds;
    // The line's colour while every judgement is Perfect, and while the combo is still full.
    Color perfectLine{1.0f, 0.93f, 0.55f, 1};
    Color goodLine{0.62f, 0.85f, 1.0f, 1};
    // The result screen's music, looped: decoded on the loading worker the first time it is asked
    // for. Empty for the program's own result sounds.
    std::string endingName;
    std::shared_ptr<const std::string> endingBytes;
    // What the pack's reading noticed that looks wrong.
    std::vector<std::string> warnings;

    // The result music's request, started on the first call (nothing without music).
    const std::optional<AudioClipRequest>& Ending() const;

private:
    mutable std::optional<AudioClipRequest> ending_;
};

using SkinLookPtr = std::shared_ptr<const SkinLook>;

// The program's own look, made once.
SkinLookPtr OwnSkinLook();

// The pack's pictures cut and scaled so that each note picture is a note wide (its simultaneous
// form at the same pixel size, so a glow around it shows), the hold atlases cut into tail, body
// and head, and the hit-effect sheet into its frames at the note pictures' pixel size.
SkinLookPtr MakeSkinLook(const ResourcePack& pack);

// 0xAARRGGBB as a colour.
Color ColorFromArgb(uint32_t argb);

} // namespace tovi
