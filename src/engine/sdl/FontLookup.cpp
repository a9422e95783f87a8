/*
 * Asks fontconfig for a font file and face index, first by family name and then by language, and
 * keeps the answer for the life of the process. Find tries both patterns through Match, which
 * turns down a face known to lack either of two test characters.
 */
#include "engine/sdl/FontLookup.hpp"

#include "engine/Log.hpp"

#include <fontconfig/fontconfig.h>
#include <memory>

namespace tovi {
namespace {

// The face fontconfig matches best for the pattern, if it covers Chinese text ("中文").
std::optional<FontFile> Match(FcConfig* config, const char* description) {
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>(description)), FcPatternDestroy);
    if (!pattern) {
        return std::nullopt;
    }
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(config, pattern.get(), &result),
                                                                  FcPatternDestroy);
    if (!match) {
        return std::nullopt;
    }
    FcChar8* file = nullptr;
    int index = 0;
    FcCharSet* charset = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return std::nullopt;
    }
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    // fontconfig answers with its closest face even when the named family is absent, so coverage
    // is tested here, not the name. A match without a charset entry is accepted.
    if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &charset) == FcResultMatch &&
        (!FcCharSetHasChar(charset, 0x4E2D) || !FcCharSetHasChar(charset, 0x6587))) {
        return std::nullopt;
    }
    // The path is copied here, because file points into match, which is freed on return.
    return FontFile{reinterpret_cast<const char*>(file), index};
}

std::optional<FontFile> Find() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return std::nullopt;
    }
    std::optional<FontFile> found = Match(config, "WenQuanYi Micro Hei");
    if (!found) {
        found = Match(config, ":lang=zh-cn");
    }
    FcConfigDestroy(config);
    if (!found) {
        Log::Warning("No font covering Chinese was found through fontconfig; texts are not drawn");
    }
    return found;
}

} // namespace

const std::optional<FontFile>& DefaultFont() {
    // A failed lookup is kept as well, so a font installed later is found only after a restart.
    static const std::optional<FontFile> font = Find();
    return font;
}

} // namespace tovi
