// Practice plays on the virtual clock: a section of the built-in level's chart at other speeds,
// what is judged, where the hit sounds fall in the stretched music, and the music and the chart
// clock in step through a pause and a loop restart.
#include "../audio/ReadSound.hpp"
#include "PlayFixtures.hpp"
#include "app/PlaySession.hpp"
#include "chart/OrvaneChartReader.hpp"
#include "engine/Files.hpp"
#include "engine/NumberFormat.hpp"
#include "engine/SceneObject.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/ui/Graphic.hpp"
#include "play/LevelController.hpp"
#include "play/OverUI.hpp"
#include "play/PauseGame.hpp"
#include "play/PracticeOptions.hpp"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <vector>

namespace tovi {
namespace {

using namespace fixtures;

constexpr double kFrom = 20;
constexpr double kTo = 30;
constexpr long kBuffer = 480;

Chart BuiltinChart() {
    return OrvaneChartReader::ReadOrvaneChart(ReadAllText(fs::path(TOVI_BUILTIN_DIR) / "chart.json"));
}

// Music as long as the built-in one that says where it is: silent on the right, and on the left
// a level rising over each seven seconds from 0.05, so its first frame is told from silence.
void WritePlaceMusic(const fs::path& file, double seconds) {
    const auto frames = static_cast<long>(seconds * kRate);
    std::vector<float> samples(static_cast<size_t>(frames) * 2, 0.0f);
    for (long f = 0; f < frames; ++f) {
        samples[static_cast<size_t>(f) * 2] =
            0.05f + 0.2f * static_cast<float>(f % (7 * kRate)) / (7 * kRate);
    }
    WavWriter writer(file, kRate);
    writer.Write(samples.data(), frames);
}

fs::path BuiltinChartLevel(const std::string& name) {
    const fs::path folder = TempFolder(name);
    fs::copy_file(fs::path(TOVI_BUILTIN_DIR) / "chart.json", folder / "chart.json");
    SF_INFO info{};
    SNDFILE* music = sf_open((fs::path(TOVI_BUILTIN_DIR) / "music.wav").c_str(), SFM_READ, &info);
    EXPECT_NE(music, nullptr);
    sf_close(music);
    WritePlaceMusic(folder / "music.wav", static_cast<double>(info.frames) / info.samplerate);
    return folder;
}

int RealNotesBetween(const Chart& chart, double from, double to) {
    int count = 0;
    for (const JudgeLineSet& line : chart.judgeLineList) {
        for (const auto* notes : {&line.notesAbove, &line.notesBelow}) {
            for (const NoteData& note : *notes) {
                count += !note.isFake && note.time >= from && note.time <= to ? 1 : 0;
            }
        }
    }
    return count;
}

struct SectionRun {
    PlayResult result;
    // The frame the music started on, and where each hit sound starts.
    long musicStart{-1};
    std::vector<long> hits;
    // What the result screen says of the play.
    std::string label;
};

SectionRun PlaySection(const std::string& name, double speed) {
    const fs::path level = BuiltinChartLevel(name);
    const fs::path data = TempFolder(name + "-data");
    PlayOptions options = Options(data);
    // A frame is a buffer: every hit sound is heard on the buffer after the frame that hit it.
    options.dspBuffer = static_cast<int>(kBuffer);
    options.levelFolder = level.string();
    options.autoplay = true;
    options.fps = 100;
    options.wavOut = (data / "heard.wav").string();
    options.practice = PracticeOptions{kFrom, kTo, 1, speed};
    SectionRun run;
    long resultOpened = 0;
    {
        PlaySession session(options);
        while (!session.finished() && !session.failed()) {
            session.RunFrame();
        }
        resultOpened = std::lround(AudioSettings::DspTime() * kRate);
        EXPECT_TRUE(session.RunToEnd());
        run.result = session.Result();
        const SceneObject* over = SceneObject::Find("OverUI");
        EXPECT_NE(over, nullptr);
        if (over != nullptr) {
            run.label = over->GetComponent<OverUI>()->increaseScore->text;
        }
    }
    const test::Sound sound = test::ReadSound(*options.wavOut);
    EXPECT_GT(sound.channels, 0) << "cannot read " << *options.wavOut;
    const std::vector<float>& samples = sound.samples;
    const long end = std::min<long>(sound.Frames(), resultOpened);
    for (long f = 0; f < end && run.musicStart < 0; ++f) {
        if (std::abs(samples[static_cast<size_t>(f) * 2]) > 0.01f &&
            samples[static_cast<size_t>(f) * 2 + 1] == 0.0f) {
            run.musicStart = f;
        }
    }
    // Hit sounds start on buffer boundaries, alone on the right: a boundary after which the right
    // channel is suddenly louder than just before it starts one (or a chord of them).
    const auto loudest = [&](long from, long to) {
        float peak = 0.0f;
        for (long f = std::max(0L, from); f < std::min(end, to); ++f) {
            peak = std::max(peak, std::abs(samples[static_cast<size_t>(f) * 2 + 1]));
        }
        return peak;
    };
    for (long b = kBuffer; b < end; b += kBuffer) {
        if (loudest(b, b + 48) > 2.0f * loudest(b - 48, b) + 0.01f) {
            run.hits.push_back(b);
        }
    }
    fs::remove_all(level);
    fs::remove_all(data);
    return run;
}

TEST(Practice, ASectionAtAnySpeedIsPlayedWithItsHitSoundsInTheStretchedMusic) {
    const int sectionNotes = RealNotesBetween(BuiltinChart(), kFrom, kTo);
    ASSERT_GT(sectionNotes, 20);
    const SectionRun straight = PlaySection("practice-1x", 1.0);
    ASSERT_GE(straight.musicStart, 0);
    ASSERT_GT(straight.hits.size(), 10u);
    for (const double speed : {0.75, 1.5}) {
        SCOPED_TRACE(speed);
        const SectionRun run = PlaySection("practice-" + std::to_string(speed), speed);
        EXPECT_EQ(run.result.notes, sectionNotes) << "no note outside the section is judged";
        EXPECT_EQ(run.result.perfect, sectionNotes);
        EXPECT_EQ(run.result.score, 1000000);
        ASSERT_TRUE(run.result.practice);
        EXPECT_EQ(run.result.practice->speed, speed);
        EXPECT_EQ(run.label, "PRACTICE  20.00 - 30.00 s  x" + FormatFixed(speed, 2) + "  AUTOPLAY");
        ASSERT_GE(run.musicStart, 0);
        ASSERT_GT(run.hits.size(), 10u);
        // Where a hit falls in the music (frames of music since the section's start), in output
        // frames at the run's speed. Hit sounds start on buffer boundaries at every speed, so each
        // lies within a buffer of where the 1x run heard it; sounds a buffer apart at one speed
        // may share one at another, so every sound of each run is looked for in the other.
        const auto place = [](const SectionRun& r, size_t i, double s) {
            return static_cast<double>(r.hits[i] - r.musicStart) * s;
        };
        const auto nearest = [&](const SectionRun& in, double s, double at) {
            double best = 1e18;
            for (size_t i = 0; i < in.hits.size(); ++i) {
                best = std::min(best, std::abs(place(in, i, s) - at));
            }
            return best;
        };
        for (size_t i = 0; i < run.hits.size(); ++i) {
            EXPECT_LE(nearest(straight, 1.0, place(run, i, speed)) / speed, kBuffer + 1) << "hit " << i;
        }
        for (size_t i = 0; i < straight.hits.size(); ++i) {
            EXPECT_LE(nearest(run, speed, place(straight, i, 1.0)) / speed, kBuffer + 1) << "1x hit " << i;
        }
    }
}

// The music's own time against the chart clock's exact time (not its smoothing), on the DSP time
// of the last buffer: the same to the sample while the section runs.
void ExpectInStep(double speed) {
    const LevelController* controller = LevelController::instance();
    ASSERT_NE(controller, nullptr);
    const ProgressControl& clock = controller->field().progressControl();
    const double exact = kFrom + speed * (AudioSettings::DspTime() - clock.clock().startTime());
    const double heard = controller->musicSource.Time() + LevelController::musicOffset;
    ASSERT_NEAR(heard, exact, speed / kRate) << "at game time " << controller->field().state().nowTime;
}

TEST(Practice, MusicAndChartClockStayInStepThroughAPauseAndALoop) {
    const double speed = 1.5;
    const fs::path level = BuiltinChartLevel("practice-step");
    const fs::path data = TempFolder("practice-step-data");
    Prefs::UseFile(data / "settings.sqlite");
    Prefs::SetFloat("MusicOffset", 0.12f);
    PlayOptions options = Options(data);
    options.levelFolder = level.string();
    options.autoplay = true;
    options.practice = PracticeOptions{kFrom, 23, 2, speed};
    PlaySession session(options);
    int checked = 0;
    int passes = 0;
    bool paused = false;
    int settle = 0;
    while (!session.finished() && !session.failed() && session.frames() < 100000) {
        session.RunFrame();
        const LevelController* controller = LevelController::instance();
        if (controller == nullptr || controller->field().state().phase != PlayPhase::Running) {
            settle = 30;
            continue;
        }
        // The lead before a start or a resume, when the two have not reached their frame yet.
        if (settle > 0 || !controller->musicSource.IsPlaying() || LevelController::nowTime <= kFrom) {
            --settle;
            continue;
        }
        ExpectInStep(speed);
        ++checked;
        if (!paused && LevelController::nowTime > 21.5) {
            paused = true;
            PauseGame* pause = controller->pauseManager.get();
            ASSERT_NE(pause, nullptr);
            pause->Pause();
            session.RunFrames(50);
            // The pause panel's restart is the section's.
            const SceneObject* restart = SceneObject::Find("Restart");
            ASSERT_NE(restart, nullptr);
            const SceneObject* label = restart->FindChild("Label");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->GetComponent<ui::Text>()->text, "Restart Section");
            pause->ClickContinueButton();
        }
        passes = std::max(passes, controller->play().passesDone() + 1);
    }
    ASSERT_TRUE(session.finished());
    EXPECT_TRUE(paused);
    EXPECT_EQ(passes, 2);
    EXPECT_GT(checked, 300);
    fs::remove_all(level);
    fs::remove_all(data);
}

TEST(Practice, APracticeNeverStoresABestScore) {
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    line.notesAbove = {MakeNote(NoteType::Click, 2.0, 0)};
    chart.judgeLineList = {line};
    chart.numOfNotes = 1;
    const fs::path level = MakeLevel("practice-best", chart, 4);
    const fs::path data = TempFolder("practice-best-data");
    std::ofstream(data / "touches.json") << R"({"touches": [
        {"time": 2.0, "slot": 0, "phase": "began", "x": 0, "y": -3},
        {"time": 2.05, "slot": 0, "phase": "ended", "x": 0, "y": -3}]})";
    PlayOptions options = Options(data);
    options.levelFolder = level.string();
    options.touches = (data / "touches.json").string();
    options.practice = PracticeOptions{1.0, std::nullopt, 1, 0.75};
    {
        PlaySession session(options);
        ASSERT_TRUE(session.RunToEnd());
        const PlayResult result = session.Result();
        EXPECT_EQ(result.perfect, 1);
        EXPECT_EQ(result.score, 1000000);
        EXPECT_EQ(result.best, 0);
    }
    // The same taps without practice do store it.
    options.practice.reset();
    PlaySession session(options);
    ASSERT_TRUE(session.RunToEnd());
    EXPECT_EQ(session.Result().best, 1000000);
    fs::remove_all(level);
    fs::remove_all(data);
}

} // namespace
} // namespace tovi
