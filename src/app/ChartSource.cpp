/*
 * Loads a chart from a folder or a single file into one ChartSource. LoadChartSource picks the
 * way: a folder goes through the level reader, while a file is first checked for being an archive,
 * then tried as PEC and otherwise read whole as text. Both file ways pass through ReadInto, which
 * fills the chart and gives reading errors the path in front. The effects beside a file are read
 * after that, as they need the finished chart.
 */
#include "app/ChartSource.hpp"

#include "app/ErrorOutput.hpp"
#include "engine/Files.hpp"
#include "engine/InputFile.hpp"
#include "play/ChartFileText.hpp"
#include "play/EncryptChartKey.hpp"
#include "play/LevelReading.hpp"
#include "util/SecurityUtils.hpp"
#include "util/Utf8Text.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// A lone "/" is kept, so the root folder does not become an empty path; "songs//" becomes "songs".
std::string StripTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

ChartSource LoadFolder(const std::string& path, bool encrypted) {
    LevelInfo info;
    info.ResourcesPath = StripTrailingSeparators(path);
    info.EncryptedChart = encrypted;
    LevelReadDetails details;
    try {
        ReadLevelFolder(info, &details);
    } catch (const LevelLoadError& e) {
        // The message meant for players is preferred; the technical one stands in only when there
        // is none.
        throw ChartSourceError(
            path + ": " + e.PlayerMessage().value_or(std::string("cannot load the level: ") + e.what()),
            e.Detail());
    }
    ChartSource source;
    source.path = path;
    source.folder = true;
    source.chartFile = details.chartFile;
    source.detected = details.detected;
    source.chart = info.Chart;
    source.md5 = info.levelMd5;
    source.pecBadRows = std::move(details.pecBadRows);
    source.namedIllustration = details.namedIllustration;
    source.illustrationFile = details.illustrationFile;
    source.pack = info.pack;
    source.effects = info.effects;
    return source;
}

// The chart of a text, with the messages of the chart tool.
template <class Read>
void ReadInto(ChartSource& source, const std::string& path, Read read) {
    try {
        ChartTextRead text = read();
        source.detected = text.detected;
        source.chart = std::make_shared<const Chart>(std::move(text.chart));
        source.pecBadRows = std::move(text.pecBadRows);
        source.namedIllustration = std::move(text.namedIllustration);
    } catch (const NotAChartError& e) {
        // Caught ahead of the general handler below, so this message goes out without the words
        // "Chart read error".
        throw ChartSourceError(path + ": " + e.what(), e.Detail());
    } catch (const Error& e) {
        throw ChartSourceError(path + ": Chart read error : " + e.Describe(), e.Detail());
    }
}

// A zip archive (a .pez is one) by its name or by its first bytes, "PK" and an entry or an
// empty archive's end record.
bool IsArchive(const std::string& path) {
    // Lower-cased so that "Song.PEZ" counts too. The cast to unsigned char matters, since tolower
    // is undefined for negative values.
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".zip" || extension == ".pez") {
        return true;
    }
    char head[4] = {};
    try {
        // A FIFO or a device is no archive, and the read of the chart says what it is.
        InputFile file(path);
        // A file of fewer than four bytes cannot hold the mark and goes on to be read as a chart.
        if (file.Read(head, sizeof head) != sizeof head) {
            return false;
        }
    } catch (const FileError&) {
        return false;
    }
    return head[0] == 'P' && head[1] == 'K' &&
           ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

ChartSource LoadFile(const std::string& path, bool encrypted) {
    // Checked before any chart reader runs, so that the player is told about the import command
    // and not about a broken chart.
    if (IsArchive(path)) {
        throw ChartSourceError(
            path + ": a chart archive, not a chart: `toviplayer import " + ShellWord(path) +
            "` brings it into the library as a level folder, which the chart commands read");
    }
    // A bare name such as "chart.json" has no parent path; its pictures are then looked for in the
    // current folder.
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty()) {
        folder = ".";
    }
    ChartSource source;
    source.path = path;
    source.chartFile = path;
    // A PEC chart is read from the file in pieces, as its text can be larger than its chart.
    if (!encrypted) {
        // Nothing comes back when the file is not taken as PEC, and the reading goes on below.
        // Encrypted files skip this, as their format can only be seen after decryption.
        if (std::optional<PECChartFile> pec = OpenPECChartFile(path)) {
            ReadInto(source, path, [&] { return ReadPECChartText(*pec->text, folder, std::nullopt); });
            source.md5 = std::move(pec->md5);
            source.effects = ReadEffectsBeside(folder, *source.chart);
            return source;
        }
    }
    // Invalid UTF-8 is replaced before decryption or format detection sees the text, and the size
    // limit keeps a huge file from being read whole.
    std::string text = ReplaceInvalidUtf8(ReadAllText(path, {kMaxChartTextBytes, "a chart file"}));
    if (encrypted) {
        try {
            text = DecodeText(SecurityUtils::AESDecrypt(text, EncryptChartKey()));
        } catch (const CryptoError& e) {
            throw ChartSourceError(path + ": cannot decrypt: " + e.what());
        }
    }
    ReadInto(source, path, [&] { return ReadChartText(text, folder, std::nullopt); });
    // Taken from the text as it was parsed, so for an encrypted chart it is the sum of the
    // decrypted text, not of the file's bytes.
    source.md5 = SecurityUtils::Md5Sum(text);
    source.effects = ReadEffectsBeside(folder, *source.chart);
    return source;
}

} // namespace

ChartSource LoadChartSource(const std::string& path, bool encrypted) {
    // With an error code is_directory answers false where it would otherwise throw, so a missing
    // path goes on to LoadFile.
    std::error_code error;
    if (fs::is_directory(path, error)) {
        return LoadFolder(path, encrypted);
    }
    return LoadFile(path, encrypted);
}

} // namespace tovi
