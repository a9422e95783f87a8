/*
 * Makes a folder name out of a pack's title, or gives nothing so that the caller falls back on
 * another name. PackFolderName reads the title from the unpacked folder and passes it through
 * SafeFolderName.
 */
#include "ui/PackFolderName.hpp"

#include "engine/Log.hpp"
#include "play/PackInfo.hpp"
#include "util/TrimWhiteSpace.hpp"
#include "util/Utf8Text.hpp"

namespace tovi {

std::optional<std::string> SafeFolderName(std::string_view title) {
    // Repaired first, because the cut below finds character boundaries by their UTF-8 bytes.
    std::string name = ReplaceInvalidUtf8(std::string(title));
    for (char& c : name) {
        // Compared unsigned: where char is signed, bytes of non-ASCII letters would be below 0x20
        // and turn into "_".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F ||
            std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    std::string_view kept = TrimWhiteSpace(name);
    while (!kept.empty() && (kept.front() == '.' || kept.front() == ' ')) {
        kept.remove_prefix(1);
    }
    if (kept.size() > kMaxFolderNameBytes) {
        size_t end = kMaxFolderNameBytes;
        // Back to the first byte of a character.
        while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0) == 0x80) {
            --end;
        }
        kept = kept.substr(0, end);
    }
    // Done after the cut, which can leave a dot or space at the end.
    while (!kept.empty() && (kept.back() == '.' || kept.back() == ' ')) {
        kept.remove_suffix(1);
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    return std::string(kept);
}

std::optional<std::string> PackFolderName(const std::filesystem::path& folder,
                                          const std::filesystem::path& archive) {
    try {
        const std::optional<PackInfo> pack = ReadPackInfo(folder.string());
        return pack && pack->title ? SafeFolderName(*pack->title) : std::nullopt;
    } catch (const PackInfoError& e) {
        // The level still comes in, named by its archive; the menu tells what is wrong with it.
        std::string message = e.what();
        const std::string temporary = folder.string();
        // The search goes on behind the inserted text, so an archive path that contains the
        // temporary one is not replaced again without end.
        for (size_t at = message.find(temporary); at != std::string::npos;
             at = message.find(temporary, at + archive.string().size())) {
            message.replace(at, temporary.size(), archive.string());
        }
        Log::Warning(archive.string() + ": " + message);
        return std::nullopt;
    }
}

} // namespace tovi
