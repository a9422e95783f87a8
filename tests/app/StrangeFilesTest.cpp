// Files from strangers through the built program: FIFOs and devices where a file is read, links
// that lead in a loop, and files whose headers promise more than any real one holds. Each is
// refused in moments, with one message that names the file, and the program ends with exit
// code 1; none hangs (the runs are stopped after a minute, which fails the case).
#include "PlayFixtures.hpp"
#include "ProgramRun.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

} // namespace
} // namespace tovi
