#include "play/LevelReading.hpp"

#include "chart/ExtraJsonReader.hpp"
#include "chart/FolderPath.hpp"
#include "chart/OrvaneChartReader.hpp"
#include "chart/RPEChartReader.hpp"
#include "engine/Files.hpp"
#include "engine/Log.hpp"
#include "play/ChartFileText.hpp"
#include "play/EncryptChartKey.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/SecurityUtils.hpp"
#include "util/ShortMessage.hpp"
#include "util/TrimWhiteSpace.hpp"
#include "util/Utf8Text.hpp"

#include <algorithm>
#include <filesystem>
#include <future>
#include <system_error>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Changes ASCII letters alone, so the bytes of multi-byte UTF-8 characters pass through untouched
// and the result does not depend on the locale.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

// The comparison is case-sensitive, so callers pass an already lowercased key and lowercase
// endings.
bool EndsWithAny(std::string_view text, std::initializer_list<std::string_view> endings) {
    return std::any_of(endings.begin(), endings.end(), [&](std::string_view e) { return text.ends_with(e); });
}

struct FolderFile {
    // The full path, as the listing gives it.
    std::string path;
    std::string name;
    // Trimmed and lowercased, for the extension tests.
    std::string key;
};

// The files directly in the folder, in the order the file system lists them.
std::vector<FolderFile> ListFiles(const std::string& folder) {
    std::vector<FolderFile> files;
    std::error_code error;
    // The error_code form lets a folder that cannot be opened become a FileError naming it. Errors
    // while advancing through the entries still throw, and the Quietly around the call turns those
    // into quiet failures.
    fs::directory_iterator it(folder, error);
    if (error) {
        throw FileError("cannot list " + folder + ": " + error.message());
    }
    for (const fs::directory_entry& entry : it) {
        std::error_code kind;
        // An entry whose type cannot be determined gives false here and is skipped like a
        // directory, so it does not stop the listing.
        if (!entry.is_regular_file(kind)) {
            continue;
        }
        FolderFile file;
        file.path = entry.path().string();
        file.name = entry.path().filename().string();
        // Only the key is trimmed and lowercased: a file named "Song.JSON " still matches ".json",
        // while path keeps the exact spelling needed to open it.
        file.key = Lower(TrimWhiteSpace(file.path));
        files.push_back(std::move(file));
    }
    return files;
}

// The same size limit covers chart and line files. Exceeding it raises FileTooLargeError, which
// ReadLevelFolder treats differently for the two.
std::string ReadText(const std::string& path, std::string_view what) {
    return ReplaceInvalidUtf8(ReadAllText(path, {kMaxChartTextBytes, what}));
}

// Without a player message the failure shows no toast, yet it still stops the load.
[[noreturn]] void FailQuietly(const std::string& cause, const std::string& detail = {}) {
    throw LevelLoadError(std::nullopt, cause, detail);
}

[[noreturn]] void FailReading(const std::string& description, const std::string& detail = {}) {
    throw LevelLoadError(ChartReadErrorText(description), "Chart read error : " + description, detail);
}

// Runs a step whose failures the player is not told about.
template <class Step>
auto Quietly(Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const LevelLoadError&) {
        // Passed on unchanged, because a nested step may have already chosen a player message
        // through FailReading. Wrapping it again would lose that message.
        throw;
    } catch (const Error& e) {
        FailQuietly(e.Describe(), e.Detail());
    } catch (const std::exception& e) {
        FailQuietly(e.what());
    }
}

// Reads the chart by `read` with the player's messages: a skipped PEC row is shown when asked,
// and a failure becomes the message that names the chart file.
template <class Read>
ChartTextRead ReadWithPlayerMessages(const std::string& chartFile, BadRows badRows, Read read) {
    std::function<void(const PECBadRow&)> show;
    if (badRows == BadRows::Show) {
        show = [](const PECBadRow& row) { Utils::AndroidToastStringShow(row.Describe()); };
    }
    try {
        return read(show);
    } catch (const NotAChartError& e) {
        throw LevelLoadError(Tr("NOT_A_CHART"), e.what(), e.Detail());
    } catch (const ChartTooLargeError& e) {
        // Its reader's message tells the count; which file holds it is said here.
        FailReading(std::string(e.Kind()) + ": " + chartFile + ": " + e.what(), e.Detail());
    } catch (const Error& e) {
        FailReading(e.Describe(), e.Detail());
    } catch (const std::exception& e) {
        FailReading(e.what());
    }
}

// The line-picture names of the line file: the third field of every row that mentions ".pec".
std::vector<std::string> LineTextures(const std::string& lineCsv) {
    std::vector<std::string> textures;
    size_t start = 0;
    // Using <= lets the last row be read without a closing newline. When find returns npos, end
    // becomes the size and start moves one past it, which ends the loop; text ending in a newline
    // just yields one empty row, skipped below.
    while (start <= lineCsv.size()) {
        const size_t end = std::min(lineCsv.find('\n', start), lineCsv.size());
        const std::string_view row(lineCsv.data() + start, end - start);
        start = end + 1;
        if (row.empty() || row.find(".pec") == std::string_view::npos) {
            continue;
        }
        size_t fieldStart = 0;
        // Steps over two commas to reach the third field. For "a.pec,2,tex.png,1" fieldStart goes
        // 0, 6, 8, and the text from there up to the next comma is "tex.png".
        for (int field = 0; field < 2; ++field) {
            const size_t comma = row.find(',', fieldStart);
            if (comma == std::string_view::npos) {
                throw FileError("line file row \"" + std::string(row) + "\" has fewer than three fields");
            }
            fieldStart = comma + 1;
        }
        const std::string_view rest = row.substr(fieldStart);
        textures.emplace_back(rest.substr(0, rest.find(',')));
    }
    return textures;
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// Illustration.png wins over everything else here. Next comes the name given by the chart, and the
// folder is searched for a picture only when the chart names none.
std::optional<std::string> FindIllustration(const std::string& folder, const std::vector<FolderFile>& files,
                                            const std::vector<std::string>& textures,
                                            const std::optional<std::string>& named) {
    const std::string fixed = folder + "//Illustration.png";
    if (FileExists(fixed)) {
        return fixed;
    }
    if (!named) {
        for (const FolderFile& file : files) {
            if (!EndsWithAny(file.key, {".png", ".jpg", ".jpeg", ".bmp"})) {
                continue;
            }
            const bool lineTexture = std::any_of(textures.begin(), textures.end(), [&](const std::string& t) {
                // A substring test on the file name, so the texture "bg.png" also rules out
                // "bigbg.png".
                return file.name.find(t) != std::string::npos;
            });
            if (!lineTexture) {
                return file.path;
            }
        }
        return std::nullopt;
    }
    const std::optional<std::string> path = PathInsideFolder(folder, "//", *named, "Illustration");
    if (path && FileExists(*path)) {
        return path;
    }
    // A named picture that is missing or gives no path means no illustration; the search above is
    // not used as a fallback.
    return std::nullopt;
}

// The folder's pack info, which then also names the level. An info file that cannot be used
// is told to the player: the pack's files cannot be known without it.
std::optional<PackInfo> ReadPackOf(const std::string& folder) {
    try {
        return ReadPackInfo(folder);
    } catch (const PackInfoError& e) {
        FailReading(e.Describe());
    }
}

// The chart file the pack names; nothing when there is no pack or it leaves the choice to the
// folder's files. A chart it names that is not there is told to the player.
std::optional<std::string> PackChartFile(const std::optional<PackInfo>& pack) {
    if (pack && pack->missingChart) {
        FailReading("FileError: " + fs::path(pack->infoFile).filename().string() +
                    " names the chart file \"" + *pack->missingChart +
                    "\", which is not in the level folder");
    }
    // An empty result sends ReadLevelFolder on to its own search by file ending.
    return pack ? pack->chartFile : std::nullopt;
}

void Digest(LevelInfo& info) {
    info.levelMd5 = SecurityUtils::Md5Sum(info.chart.value_or(""));
}

// The chart file of the folder: the one its pack names, else the first file the folder lists
// that ends with ".json", ".pec" or ".bytes".
std::optional<std::string> FindChartFile(const std::vector<FolderFile>& files,
                                         const std::optional<PackInfo>& pack) {
    if (std::optional<std::string> named = PackChartFile(pack)) {
        return named;
    }
    const auto chartFile = std::find_if(files.begin(), files.end(), [](const FolderFile& file) {
        return EndsWithAny(file.key, {".json", ".pec", ".bytes"});
    });
    return chartFile != files.end() ? std::optional<std::string>(chartFile->path) : std::nullopt;
}

} // namespace

std::optional<std::string> ReadLevelChartDigest(const std::string& folder) {
    try {
        const std::optional<std::string> chartPath = FindChartFile(ListFiles(folder), ReadPackInfo(folder));
        if (!chartPath) {
            return std::nullopt;
        }
        return SecurityUtils::Md5Sum(ReadText(*chartPath, "a chart file"));
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::string ChartReadErrorText(std::string_view cause) {
    return TrFormat("CHART_READ_ERROR", {cause});
}

std::shared_ptr<const ChartEffects> ReadEffectsBeside(const std::string& folder, const Chart& chart) {
    // The chart's own tempo stands in for a file without one; every line of the beat-timed
    // formats has the same.
    const std::span<const BpmGroup> tempo = chart.judgeLineList.empty()
                                                ? std::span<const BpmGroup>{}
                                                : std::span<const BpmGroup>(chart.judgeLineList[0].bpm);
    std::optional<ChartEffects> effects = ReadLevelEffects(folder, tempo);
    if (!effects) {
        return nullptr;
    }
    for (const std::string& warning : effects->warnings) {
        Log::Warning(warning);
    }
    return std::make_shared<const ChartEffects>(std::move(*effects));
}

void ReadLevelFolder(LevelInfo& info, LevelReadDetails* details, BadRows badRows) {
    LevelReadDetails local;
    LevelReadDetails& found = details ? *details : local;
    if (!info.ResourcesPath) {
        FailQuietly("the level has no folder");
    }
    const std::string& folder = *info.ResourcesPath;
    const std::vector<FolderFile> files = Quietly([&] { return ListFiles(folder); });
    info.pack = ReadPackOf(folder);

    const std::optional<std::string> chartPath = FindChartFile(files, info.pack);
    // A PEC chart is read from its file in pieces and never held whole: its text can be far larger
    // than its chart, and one of too many notes is refused before the notes take memory.
    std::optional<PECChartFile> pec;
    if (chartPath) {
        Quietly([&] {
            try {
                if (!info.EncryptedChart) {
                    pec = OpenPECChartFile(*chartPath);
                }
                if (!pec) {
                    info.chart = ReadText(*chartPath, "a chart file");
                }
            } catch (const FileTooLargeError& e) {
                // Unlike a file that cannot be read, a chart too large is told to the player.
                FailReading(e.Describe());
            }
        });
        found.chartFile = *chartPath;
        Log::Info("Find chart file : " + *chartPath);
    }

    // Only the file's own name is tested, so a folder path that happens to hold "line.csv" does
    // not make every file the line file.
    std::optional<std::string> lineCsv;
    std::vector<std::string> textures;
    const auto lineFile = std::find_if(files.begin(), files.end(), [](const FolderFile& file) {
        return Lower(TrimWhiteSpace(file.name)).find("line.csv") != std::string::npos;
    });
    if (lineFile != files.end()) {
        lineCsv = Quietly([&] { return ReadText(lineFile->path, "a line file"); });
        textures = Quietly([&] { return LineTextures(*lineCsv); });
        found.lineFile = lineFile->path;
    }

    if (info.EncryptedChart && info.chart) {
        info.chart = Quietly([&] {
            const std::string plain =
                SecurityUtils::AESDecrypt(TrimWhiteSpace(*info.chart), EncryptChartKey());
            return DecodeText(plain);
        });
        info.EncryptedChart = false;
    }

    if (!info.chart && !pec) {
        FailReading("FileError: no chart file (ending .json, .pec or .bytes) in " + folder);
    }
    // The digest of the text is worked out beside the reading of it (a PEC file's, on the way
    // to finding it is PEC).
    std::future<std::string> digest =
        pec ? std::async(std::launch::deferred, [&pec] { return pec->md5; })
            : std::async(std::launch::async, [&text = *info.chart] { return SecurityUtils::Md5Sum(text); });
    ChartTextRead read = ReadWithPlayerMessages(found.chartFile, badRows, [&](const auto& show) {
        return pec ? ReadPECChartText(*pec->text, info.ResourcesPath, lineCsv, show)
                   : ReadChartText(*info.chart, info.ResourcesPath, lineCsv, show);
    });
    found.detected = read.detected;
    found.pecBadRows = std::move(read.pecBadRows);
    found.namedIllustration = read.namedIllustration;

    if (info.pack) {
        ApplyPackInfo(info, *info.pack);
    }
    info.levelMd5 = digest.get();
    info.Chart = std::make_shared<const Chart>(std::move(read.chart));
    info.effects = ReadEffectsBeside(folder, *info.Chart);

    found.illustrationFile = info.pack && info.pack->illustrationFile
                                 ? info.pack->illustrationFile
                                 : FindIllustration(folder, files, textures, read.namedIllustration);
    if (found.illustrationFile) {
        info.illustration = Quietly(
            [&] { return LevelInfo::GetSprite(*found.illustrationFile, LevelInfo::kIllustrationFit); });
        info.illustrationBlur = info.illustration;
    }
}

// The caller supplies music and illustrations, so only the chart and digest are produced here.
// With no text in the record, the reader gets an empty string.
void ReadBuiltinLevel(LevelInfo& info, std::string_view type) {
    const std::string kind = Lower(type);
    static const std::string kNoText;
    const std::string& text = info.chart ? *info.chart : kNoText;
    std::optional<Chart> chart;
    try {
        if (kind == "tovi") {
            chart = OrvaneChartReader::ReadOrvaneChart(text);
        } else if (kind == "pec") {
            PECReadHooks hooks;
            hooks.onBadRow = [](const PECBadRow& row) { Utils::AndroidToastStringShow(row.Describe()); };
            chart = PECChartReader::ReadPECChart(text, std::nullopt, std::nullopt, hooks);
        } else if (kind == "rpe") {
            std::optional<std::string> ignored;
            // The illustration name found by the reader is dropped, since a built-in level has no
            // folder to look in.
            chart = RPEChartReader::ReadRPEChart(text, std::nullopt, ignored);
        }
    } catch (const Error& e) {
        FailReading(e.Describe(), e.Detail());
    } catch (const std::exception& e) {
        FailReading(e.what());
    }
    // Taken after parsing, so a failed read leaves levelMd5 as it was, while an unknown type still
    // gets a digest.
    Digest(info);
    if (chart) {
        info.Chart = std::make_shared<const Chart>(std::move(*chart));
    } else {
        Log::Warning("Built-in level type \"" + std::string(type) + "\" is not tovi, pec or rpe: no chart");
    }
}

} // namespace tovi
