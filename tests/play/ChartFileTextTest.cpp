// Chart files read in pieces: the text, digest and chart are those of the file read whole, and
// only regular files of PEC text are read so.
#include "play/ChartFileText.hpp"

#include "play/ChartFormat.hpp"
#include "util/SecurityUtils.hpp"
#include "util/Utf8Text.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Writes chart files into a temporary folder and checks the reader that hands out their text in
// pieces. For PEC text, the digest and the joined pieces are compared with the text read at once,
// then both are parsed and the detected format, chart and bad rows compared. Files of another kind
// must give an empty result, and one over the size limit must throw. The fixture clears the folder
// before and after a test.
class ChartFiles : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tovi-chart-file-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path dir_;
};

constexpr size_t kMegabyte = size_t{1} << 20;

// PEC rows up to about `size` bytes, with `insert` placed at `at`.
std::string PECText(size_t size, size_t at = 0, const std::string& insert = {}) {
    std::string text = "0\nbp 0 120\n";
    // Whole rounds of four rows are added, so the text ends after a complete row and may pass
    // `size`. For 100, the 11 bytes of the header grow by 30 a round to 41, 71 and 101.
    for (int i = 0; text.size() < size; ++i) {
        text += "n1 0 " + std::to_string(i) + " 0 1 0\n# 1\n& 1\ncv 0 " + std::to_string(i) + " 1\n";
    }
    if (!insert.empty()) {
        text.insert(at, insert);
    }
    return text;
}

std::string AllOf(TextPieces& text) {
    text.Rewind();
    std::string all;
    char piece[4096];
    for (size_t got = 0; (got = text.Read(piece, sizeof piece)) > 0;) {
        all.append(piece, got);
    }
    return all;
}

TEST_F(ChartFiles, PECFilesReadAsTheirWholeText) {
    // A megabyte is 1048576 bytes, so the sequence in cut.pec starts at offset 1048575, with one
    // byte before the boundary and two after it. broken-cut.pec has two before and one after, and
    // its four-byte sequence lacks the last byte.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain.pec", PECText(100)},
        {"marked.pec", "\xEF\xBB\xBF" + PECText(100)},
        // Sequences cut where the first piece of the file ends, good and broken, and broken
        // bytes in rows that are reported.
        {"cut.pec", PECText(3 * kMegabyte, kMegabyte - 1, "\xE2\x82\xAC")},
        {"broken-cut.pec", PECText(3 * kMegabyte, kMegabyte - 2, "\xF0\x9F\x8E")},
        {"continuations.pec", PECText(3 * kMegabyte, kMegabyte - 1, "\xFF\x80\x80\x80")},
        {"broken-end.pec", PECText(100) + "\xE2\x82"},
        {"bad-row.pec", PECText(100) + "cv 0 \xC3 1\n"},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.name, c.bytes);
        const std::string whole = ReplaceInvalidUtf8(ReadAllText(path));
        std::optional<PECChartFile> file = OpenPECChartFile(path);
        ASSERT_TRUE(file) << c.name;
        EXPECT_EQ(file->md5, SecurityUtils::Md5Sum(whole)) << c.name;
        EXPECT_EQ(AllOf(*file->text), whole) << c.name;

        const ChartTextRead expected = ReadChartText(whole, dir_.string(), std::nullopt);
        // AllOf has left the text at its end, so equal results also need this call to start again
        // from the beginning.
        const ChartTextRead read = ReadPECChartText(*file->text, dir_.string(), std::nullopt);
        EXPECT_EQ(read.detected, expected.detected) << c.name;
        EXPECT_EQ(read.chart, expected.chart) << c.name;
        EXPECT_EQ(read.pecBadRows, expected.pecBadRows) << c.name;
    }
}

TEST_F(ChartFiles, OtherFilesAreLeftToTheWholeRead) {
    std::string wide = "\xFF\xFE";
    for (const char c : PECText(100)) {
        wide += c;
        wide += '\0';
    }
    const std::string fifo = (dir_ / "fifo.pec").string();
    // Opening a fifo for plain reading blocks until a writer comes, and none does here, so it has
    // to be turned away before such an open or the test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.pec");
    const std::string cases[] = {
        Write("wide.pec", wide),
        Write("own.json", "  {\"alphaEvents\":[], \"bp\":\"#&\"}"),
        Write("rpe.json", "x{\"BPMList\":[],\"META\":{}}"),
        Write("none.txt", "hello"),
        Write("empty.pec", ""),
        fifo,
        (dir_ / "folder.pec").string(),
        (dir_ / "absent.pec").string(),
    };
    for (const std::string& path : cases) {
        EXPECT_FALSE(OpenPECChartFile(path)) << path;
    }
}

TEST_F(ChartFiles, AFileTooLargeIsRefusedUnread) {
    const std::string path = Write("big.pec", "");
    // Growing the empty file sets its length without writing the data. One byte over 256 MB is
    // reported as 257 MB, since the size in the message is rounded up.
    fs::resize_file(path, (uintmax_t{256} << 20) + 1);
    try {
        OpenPECChartFile(path);
        ADD_FAILURE();
    } catch (const FileTooLargeError& e) {
        EXPECT_EQ(std::string(e.what()), path + " is 257 MB, more than the 256 MB a chart file may have");
    }
}

} // namespace
} // namespace tovi
