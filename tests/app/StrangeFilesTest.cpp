// Files from strangers through the built program: FIFOs and devices where a file is read, links
// that lead in a loop, and files whose headers promise more than any real one holds. Each is
// refused in moments, with one message that names the file, and the program ends with exit
// code 1; none hangs (the runs are stopped after a minute, which fails the case).
#include "PlayFixtures.hpp"
#include "ProgramRun.hpp"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovi {
namespace {

using namespace fixtures;

class StrangeFiles : public testing::Test {
protected:
    void SetUp() override {
        dir_ = TempFolder("strange-files");
        data_ = dir_ / "data";
        Chart chart;
        JudgeLineSet line = StillLine(-3);
        line.notesAbove.push_back(MakeNote(NoteType::Click, 1.0, 0));
        chart.judgeLineList = {line};
        chart.numOfNotes = 1;
        chartText_ = ChartWriter::WriteChart(chart);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A level folder holding `files` (name, text) and a FIFO for each name in `fifos`.
    fs::path Level(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
                   const std::vector<std::string>& fifos) {
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        for (const auto& [file, text] : files) {
            std::ofstream(folder / file, std::ios::binary) << text;
        }
        for (const std::string& fifo : fifos) {
            EXPECT_EQ(::mkfifo((folder / fifo).c_str(), 0600), 0);
        }
        return folder;
    }
    std::string MusicText() {
        WriteMarkerMusic(dir_ / "music.wav", 2);
        return ReadWholeFile(dir_ / "music.wav");
    }

    fs::path dir_;
    fs::path data_;
    std::string chartText_;
};

TEST_F(StrangeFiles, AreRefusedAtOnceWithOneMessageNamingTheFile) {
    const std::string music = MusicText();
    const std::string play = " --headless --autoplay --fps 30 --data-dir '" + data_.string() + "'";
    const fs::path musicFifo = Level("music-fifo", {{"chart.json", chartText_}}, {"music.ogg"});
    const fs::path pictureFifo =
        Level("picture-fifo", {{"chart.json", chartText_}, {"music.wav", music}}, {"Illustration.png"});
    const fs::path chartFifo = Level("chart-fifo", {}, {"chart.json"});
    const fs::path scriptFifo = Level("script-fifo", {}, {"touches.json"});
    fs::create_directory_symlink("loop", dir_ / "loop");
    fs::create_symlink("b", dir_ / "a");
    fs::create_symlink("a", dir_ / "b");

    struct Case {
        std::string name;
        std::string arguments;
        std::string file;
        // The one line that names the file and says what is wrong with it.
        std::string what;
    };
    const std::string fifo = ": it is a FIFO (named pipe)";
    const std::string script = (scriptFifo / "touches.json").string();
    const std::string loop = ": Too many levels of symbolic links";
    const Case cases[] = {
        {"music", "play '" + musicFifo.string() + "'" + play, (musicFifo / "music.ogg").string(),
         "cannot read {}" + fifo},
        {"picture", "play '" + pictureFifo.string() + "'" + play, pictureFifo.string() + "//Illustration.png",
         "cannot read {}" + fifo},
        {"chart", "chart info '" + (chartFifo / "chart.json").string() + "'",
         (chartFifo / "chart.json").string(), "cannot read {}" + fifo},
        {"touch script", "play --builtin" + play + " --touches '" + script + "'", script,
         "cannot read {}" + fifo},
        {"replay", "play --builtin --headless --data-dir '" + data_.string() + "' --replay '" + script + "'",
         script, "cannot read {}" + fifo},
        {"device", "chart info /dev/zero", "/dev/zero", "cannot read {}: it is a character device"},
        {"level that is a link to itself", "play '" + (dir_ / "loop").string() + "'" + play,
         (dir_ / "loop").string(), "cannot open {}" + loop},
        {"level in a loop of two links", "play '" + (dir_ / "a").string() + "'" + play, (dir_ / "a").string(),
         "cannot open {}" + loop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunProgram(c.arguments, dir_ / "errors.txt", 60);
        EXPECT_EQ(run.code, 1) << run.err;
        std::string message = c.what;
        message.replace(message.find("{}"), 2, c.file);
        EXPECT_EQ(CountOf(run.err, message), 1u) << run.err;
        // Said once: no other line names the file again.
        EXPECT_EQ(CountOf(run.err, c.file), 1u) << run.err;
        EXPECT_EQ(run.err.find("unexpected error"), std::string::npos) << run.err;
    }
}

// A data folder the player may not search hides the library: that is said, not "no levels".
// Root may search anything, so the program runs as the user nobody.
TEST_F(StrangeFiles, ALibraryThatCannotBeSearchedIsNotCalledEmpty) {
    if (::geteuid() != 0 || std::system("command -v runuser >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "needs root and runuser to run the program as another user";
    }
    const fs::path data = dir_ / "closed-data";
    fs::create_directories(data / "Tracks" / "Song");
    std::ofstream(data / "Tracks" / "Song" / "chart.json") << chartText_;
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(data, fs::perms::owner_all);
    const std::string program = std::string("runuser -u nobody -- '") + TOVI_PLAYER_BINARY + "'";
    const std::string command = program + " levels --data-dir '" + data.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char chunk[1024];
    while (const size_t n = fread(chunk, 1, sizeof chunk, pipe)) {
        out.append(chunk, n);
    }
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("cannot open " + (data / "Tracks").string() + ": Permission denied"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("No levels"), std::string::npos) << out;
}

// Sparse files, so that a file the program must not read whole costs the test no disk.
void WriteSparse(const fs::path& file, const std::string& start, uintmax_t size) {
    std::ofstream(file, std::ios::binary) << start;
    fs::resize_file(file, size);
}

std::string Big32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string Little32(uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

std::string Little16(uint16_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8)};
}

// A 16-bit stereo WAV header for `seconds` at `rate`; the file is as long as it says.
std::string WavHeader(uint32_t rate, uint32_t seconds) {
    const uint32_t data = rate * 4 * seconds;
    return "RIFF" + Little32(36 + data) + "WAVEfmt " + Little32(16) + Little16(1) + Little16(2) +
           Little32(rate) + Little32(rate * 4) + Little16(4) + Little16(16) + "data" + Little32(data);
}

// A PNG of `side` x `side` pixels as far as its header goes, then the start of its pixels.
std::string PngHeader(uint32_t side) {
    const std::string ihdr = "IHDR" + Big32(side) + Big32(side) + std::string("\x08\x06\0\0\0", 5);
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : ihdr) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return "\x89PNG\r\n\x1a\n" + Big32(13) + ihdr + Big32(~crc) + Big32(200u << 20) + "IDAT";
}

TEST_F(StrangeFiles, WhatTheirHeadersOrCountsPromiseIsRefusedBeforeTheFileIsRead) {
    const std::string music = MusicText();
    const std::string play = " --headless --autoplay --fps 30 --data-dir '" + data_.string() + "'";
    // 90 minutes at 41,666 Hz: a 900 MB file.
    const fs::path longSong = Level("long-song", {{"chart.json", chartText_}}, {});
    WriteSparse(longSong / "music.wav", WavHeader(41666, 90 * 60), 44 + uintmax_t{41666} * 4 * 90 * 60);
    const fs::path hugePicture =
        Level("huge-picture", {{"chart.json", chartText_}, {"music.wav", music}}, {});
    WriteSparse(hugePicture / "Illustration.png", PngHeader(100000), uintmax_t{200} << 20);
    // One note more than a chart may hold, in the fewest bytes PEC writes a note in.
    const fs::path manyNotes = Level("many-notes", {{"music.wav", music}}, {});
    {
        std::ofstream pec(manyNotes / "chart.pec", std::ios::binary);
        pec << "0\nbp 0 120\n";
        const std::string note = "n1 0 1 0 1 0\n#1\n&1\n";
        std::string block;
        for (int i = 0; i < 1000; ++i) {
            block += note;
        }
        for (int i = 0; i < 2000; ++i) {
            pec << block;
        }
        pec << note;
    }
    struct Case {
        std::string name;
        std::string arguments;
        std::string message;
    };
    const std::string tooManyNotes =
        "ChartTooLargeError: " + (manyNotes / "chart.pec").string() +
        ": the chart holds 2000001 notes, more than the 2000000 a chart may have";
    const Case cases[] = {
        {"a song of 90 minutes", "play '" + longSong.string() + "'" + play,
         "Cannot load music.wav as WAV: the sound lasts 90 minutes, more than the 60 minutes a song may "
         "have"},
        {"a picture of 100,000 pixels a side", "play '" + hugePicture.string() + "'" + play,
         (hugePicture / "").string() +
             "/Illustration.png: the picture is 100000 x 100000 pixels, more than a "
             "picture may have"},
        {"a chart of too many notes", "play '" + manyNotes.string() + "'" + play, tooManyNotes},
        {"the same chart's information", "chart info '" + (manyNotes / "chart.pec").string() + "'",
         "the chart holds 2000001 notes, more than the 2000000 a chart may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunProgram(c.arguments, dir_ / "errors.txt", 60);
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_EQ(CountOf(run.err, c.message), 1u) << run.err;
    }
}

} // namespace
} // namespace tovi
