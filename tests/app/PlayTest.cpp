// Whole plays on the virtual clock: autoplay scores, the music offset, pauses, and what the audio
// device heard.
#include "../prefs/PlantEntry.hpp"
#include "PlayFixtures.hpp"
#include "RunTool.hpp"
#include "app/AppAssets.hpp"
#include "app/CommandLine.hpp"
#include "app/PlaySession.hpp"
#include "chart/ChartReader.hpp"
#include "chart/ChartWriter.hpp"
#include "chart/OrvaneChartReader.hpp"
#include "engine/Files.hpp"
#include "engine/Log.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "engine/audio/WavWriter.hpp"
#include "engine/prefs/Prefs.hpp"
#include "play/LevelController.hpp"
#include "play/OverUI.hpp"
#include "play/PauseGame.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sndfile.h>
#include <sstream>
#include <string>
#include <vector>

namespace tovi {
namespace {

using namespace fixtures;

// Notes every half second from 1 s: every kind, holds on both sides, a chord across the two
// lines, and two fake notes.
Chart EveryKindChart() {
    Chart chart;
    chart.chartVersion = "every kind";
    JudgeLineSet low = StillLine(-3);
    JudgeLineSet high = StillLine(3);
    low.notesAbove = {MakeNote(NoteType::Click, 1.0, -3), MakeNote(NoteType::Drag, 1.5, 0),
                      MakeNote(NoteType::Flick, 2.0, 3),  MakeNote(NoteType::Hold, 2.5, -2, 0.75),
                      MakeNote(NoteType::Click, 4.0, 1),  MakeNote(NoteType::Drag, 4.5, 2, 0, true)};
    low.notesBelow = {MakeNote(NoteType::Hold, 3.5, 4, 0.3)};
    high.notesAbove = {MakeNote(NoteType::Click, 4.0, -1), MakeNote(NoteType::Flick, 5.0, 0),
                       MakeNote(NoteType::Click, 5.5, 2, 0, true)};
    high.notesBelow = {MakeNote(NoteType::Hold, 6.0, -3, 0.5), MakeNote(NoteType::Click, 7.0, 0)};
    chart.judgeLineList = {low, high};
    chart.numOfNotes = 12;
    return chart;
}

struct Heard {
    // Frames where a hit sound starts (right channel), and where the music's markers are.
    std::vector<long> hits;
    std::vector<long> markers;
};

// Plays to the end and returns the DSP frame at which the result screen opened: the capture goes
// on through the result sound, which is no hit.
long PlayToEnd(PlaySession& session) {
    while (!session.finished() && !session.failed()) {
        session.RunFrame();
    }
    const long opened = std::lround(AudioSettings::DspTime() * kRate);
    EXPECT_TRUE(session.RunToEnd());
    return opened;
}

// What the capture holds up to frame `until`.
Heard Listen(const fs::path& wav, long until) {
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << wav;
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    Heard heard;
    long quiet = 1000;
    for (long f = 0; f < std::min<long>(info.frames, until); ++f) {
        const float left = samples[static_cast<size_t>(f) * 2];
        const float right = samples[static_cast<size_t>(f) * 2 + 1];
        if (std::abs(left - right) > 0.1f) {
            heard.markers.push_back(f);
        }
        if (std::abs(right) > 1e-4f) {
            if (quiet > 2400) {
                heard.hits.push_back(f);
            }
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return heard;
}

TEST(Play, AutoplayOfTheBuiltInLevelIsPerfect) {
    const fs::path data = TempFolder("builtin");
    PlayOptions options = Options(data);
    options.builtin = true;
    options.autoplay = true;
    PlaySession session(options);
    ASSERT_TRUE(session.RunToEnd());
    ASSERT_TRUE(session.finished()) << (session.messages().empty() ? "" : session.messages().back());
    const PlayResult result = session.Result();
    EXPECT_EQ(result.score, 1000000);
    EXPECT_GT(result.perfect, 150);
    EXPECT_EQ(result.perfect, result.notes);
    EXPECT_EQ(result.miss + result.good + result.bad, 0);
    EXPECT_TRUE(result.autoPlay);
    EXPECT_EQ(result.maxCombo, result.notes);
    fs::remove_all(data);
}

TEST(Play, AutoplayScoresEveryRealNotePerfectAndNoFakeNote) {
    const fs::path level = MakeLevel("every-kind", EveryKindChart(), 9);
    PlayOptions options = Options(level / "data");
    options.levelFolder = level.string();
    options.autoplay = true;
    PlaySession session(options);
    ASSERT_TRUE(session.RunToEnd());
    ASSERT_TRUE(session.finished());
    const PlayResult result = session.Result();
    EXPECT_EQ(result.notes, 10) << "two of the twelve notes are fake";
    EXPECT_EQ(result.perfect, 10);
    EXPECT_EQ(result.score, 1000000);
    EXPECT_EQ(result.early + result.late, 0);
    fs::remove_all(level);
}

TEST(Play, WithoutTouchesEveryNoteIsMissed) {
    const fs::path level = MakeLevel("no-touch", EveryKindChart(), 9);
    PlayOptions options = Options(level / "data");
    options.levelFolder = level.string();
    PlaySession session(options);
    ASSERT_TRUE(session.RunToEnd());
    const PlayResult result = session.Result();
    EXPECT_EQ(result.miss, 10);
    EXPECT_EQ(result.score, 0);
    fs::remove_all(level);
}

// One note at 2 s; music markers tell where the music was when its hit sound began.
struct OffsetRun {
    long musicStart;
    long hit;
    // The title the result screen showed.
    std::string title;
};

// `prepare` changes the level folder before the play.
OffsetRun RunWithOffset(float offset, const std::string& name,
                        const std::function<void(const fs::path&)>& prepare = {}) {
    const fs::path level = MakeLevel(name, OneNoteChart(2.0), 5);
    if (prepare) {
        prepare(level);
    }
    // Settings and the recording stay outside the level folder, where the music is looked for.
    const fs::path data = TempFolder(name + "-data");
    Prefs::UseFile(data / "settings.sqlite");
    Prefs::SetFloat("MusicOffset", offset);
    PlayOptions options = Options(data);
    options.levelFolder = level.string();
    options.autoplay = true;
    options.wavOut = (data / "heard.wav").string();
    long resultOpened = 0;
    std::string title;
    {
        PlaySession session(options);
        resultOpened = PlayToEnd(session);
        EXPECT_TRUE(session.finished());
        if (const OverUI* over = session.resultScreen()) {
            title = over->Level();
        }
    }
    const Heard heard = Listen(data / "heard.wav", resultOpened);
    fs::remove_all(level);
    fs::remove_all(data);
    EXPECT_FALSE(heard.markers.empty());
    EXPECT_EQ(heard.hits.size(), 1u);
    return {heard.markers.empty() ? -1 : heard.markers.front(), heard.hits.empty() ? -1 : heard.hits.front(),
            title};
}

// Stored settings their rules refuse (a hand edit, an older build, a damaged disk) are played
// as the defaults: the play reaches its result, and the log names each key once.
TEST(Play, StoredSettingsTheirRulesRefuseArePlayedAsTheDefaults) {
    struct Case {
        const char* key;
        int kind;
        const char* value;
    };
    const Case cases[] = {
        {"MusicOffset", 1, "1e308"},  {"MusicOffset", 1, "-9e999"},     {"MusicOffset", 1, "NULL"},
        {"NoteSize", 1, "9e999"},     {"HitSoundsVolume", 3, "'loud'"}, {"BackgroundBrightness", 1, "NULL"},
        {"DspBuffer", 2, "0"},        {"DspBuffer", 2, "-256"},         {"DspBuffer", 2, "99999999"},
        {"ShowNoteHeight", 1, "-50"}, {"KeyboardPlay", 3, "'yes'"},
    };
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    line.notesAbove = {MakeNote(NoteType::Click, 1.0, 0), MakeNote(NoteType::Click, 1.5, 1)};
    chart.judgeLineList = {line};
    chart.numOfNotes = 2;
    const fs::path level = MakeLevel("bad-settings", chart, 3);
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        // A store of its own: the warning comes once per key and store.
        const fs::path data = TempFolder("bad-settings-data-" + std::to_string(run++));
        Prefs::UseFile(data / "settings.sqlite");
        Prefs::SetString("PlayerName", "Ann");
        PlantEntry(data / "settings.sqlite", c.key, c.kind, c.value);
        int warnings = 0;
        const LogSubscription log([&](LogLevel level, std::string_view message) {
            warnings += level == LogLevel::Warning && message.find(c.key) != std::string_view::npos;
        });
        PlayOptions options = Options(data);
        options.levelFolder = level.string();
        options.autoplay = true;
        {
            PlaySession session(options);
            EXPECT_TRUE(session.RunToEnd());
            EXPECT_TRUE(session.finished());
            EXPECT_EQ(session.Result().perfect, 2);
        }
        EXPECT_EQ(warnings, 1);
        EXPECT_FLOAT_EQ(LevelController::noteSize, 0.055f);
        EXPECT_FLOAT_EQ(LevelController::hitSoundsVolume, 0.6f);
        EXPECT_EQ(LevelController::musicOffset, 0.0);
        EXPECT_EQ(LevelController::dspBuffer, 256);
        fs::remove_all(data);
    }
    fs::remove_all(level);
}

TEST(Play, MusicOffsetDelaysTheMusicOrTheChartClock) {
    // A frame and a buffer: the hit sound starts on the first frame after the note's time, at
    // the next buffer the device mixes.
    const long slack = kRate / 120 + 256;
    const OffsetRun later = RunWithOffset(0.2f, "offset-plus");
    // Positive: the music starts 0.2 s after the chart clock, so the note at 2 s is heard 1.8 s
    // into the music.
    EXPECT_GE(later.hit - later.musicStart, static_cast<long>(1.8 * kRate));
    EXPECT_LE(later.hit - later.musicStart, static_cast<long>(1.8 * kRate) + slack);
    const OffsetRun earlier = RunWithOffset(-0.3f, "offset-minus");
    // Negative: the music is scheduled a second ahead and the chart clock starts 0.3 s after it.
    EXPECT_GE(earlier.hit - earlier.musicStart, static_cast<long>(2.3 * kRate));
    EXPECT_LE(earlier.hit - earlier.musicStart, static_cast<long>(2.3 * kRate) + slack);
    // The music is scheduled 1.0 s rather than 0.2 s after the start timer.
    EXPECT_NEAR(static_cast<double>(earlier.musicStart - later.musicStart) / kRate, 0.8, 1.0 / 120 + 0.006);
}

TEST(Play, APackPlaysTheSongItNamesWithItsOwnOffset) {
    const long slack = kRate / 120 + 256;
    const OffsetRun run = RunWithOffset(0.0f, "pack-offset", [](const fs::path& level) {
        // The pack's song has a name no music file has; a silent decoy is what the folder's own
        // rules would pick.
        fs::create_directories(level / "audio");
        fs::rename(level / "music.wav", level / "audio" / "track.dat");
        WavWriter decoy(level / "decoy.wav", kRate);
        const std::vector<float> silence(static_cast<size_t>(kRate) * 2 * 5, 0.0f);
        decoy.Write(silence.data(), kRate * 5);
        std::ofstream(level / "info.yml") << "name: Pack Song\nmusic: audio/track.dat\noffset: 0.3\n";
    });
    // Positive puts the chart later against the music: the note at 2 s is heard 2.3 s in.
    EXPECT_GE(run.hit - run.musicStart, static_cast<long>(2.3 * kRate));
    EXPECT_LE(run.hit - run.musicStart, static_cast<long>(2.3 * kRate) + slack);
    EXPECT_EQ(run.title, "Pack Song") << "the result screen shows the pack's title";
}

PauseGame* Pauser() {
    LevelController* controller = LevelController::instance();
    return controller != nullptr ? controller->pauseManager.get() : nullptr;
}

// The game time of a play that has started (the clock of an earlier play still reads until the
// new one starts).
void RunUntilGameTime(PlaySession& session, double time) {
    for (int i = 0; i < 100000 && !(PauseGame::IsStart && LevelController::nowTime >= time); ++i) {
        session.RunFrame();
    }
    ASSERT_TRUE(PauseGame::IsStart);
}

TEST(Play, APauseOfTenSecondsLeavesTheGameTimeWhereItStopped) {
    const fs::path level = MakeLevel("pause", EveryKindChart(), 9);
    PlayOptions options = Options(level / "data");
    options.levelFolder = level.string();
    options.autoplay = true;
    PlaySession session(options);
    RunUntilGameTime(session, 3.0);
    ASSERT_GE(LevelController::nowTime, 3.0);
    PauseGame* pause = Pauser();
    ASSERT_NE(pause, nullptr);
    pause->ClickPauseButton();
    pause->ClickPauseButton();
    ASSERT_TRUE(PauseGame::IsPause);
    const double stopped = LevelController::nowTime;
    session.RunFrames(1200); // ten seconds
    EXPECT_EQ(LevelController::nowTime, stopped);
    pause->ClickContinueButton();
    session.RunFrames(300); // the countdown is still running
    EXPECT_TRUE(PauseGame::IsPause);
    EXPECT_EQ(LevelController::nowTime, stopped);
    for (int i = 0; i < 200 && PauseGame::IsPause; ++i) {
        session.RunFrame();
    }
    ASSERT_FALSE(PauseGame::IsPause);
    session.RunFrame();
    EXPECT_GE(LevelController::nowTime, stopped);
    EXPECT_LT(LevelController::nowTime, stopped + 0.05);
    ASSERT_TRUE(session.RunToEnd());
    EXPECT_EQ(session.Result().score, 1000000);
    fs::remove_all(level);
}

// Where each hit sound starts in the music, in frames of the music: markers counted up to it
// plus the distance from the last one.
std::vector<long> HitsInMusic(const Heard& heard) {
    std::vector<long> places;
    for (const long hit : heard.hits) {
        long markers = 0;
        long last = -1;
        for (const long marker : heard.markers) {
            if (marker <= hit) {
                ++markers;
                last = marker;
            }
        }
        places.push_back(last < 0 ? -1 : (markers - 1) * (kRate / 4) + hit - last);
    }
    return places;
}

// A click every half second from 1 s, a quarter frame after the frame grid (as above), played
// by autoplay at 100 frames a second with a buffer of one frame; `during` drives the play
// (pauses, continues, keys) frame by frame. What was heard, with every sound and its place.
struct PauseRun {
    std::vector<long> places;
    size_t sounds{0};
    int perfect{0};
};

Chart HalfSecondClicks() {
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    for (int i = 0; i < 24; ++i) {
        line.notesAbove.push_back(MakeNote(NoteType::Click, 1.0025 + 0.5 * i, static_cast<float>(i % 5) - 2));
    }
    chart.judgeLineList = {line};
    chart.numOfNotes = 24;
    return chart;
}

PauseRun PlayWithPauses(const std::string& name, const std::function<void(PlaySession&)>& during) {
    const fs::path level = MakeLevel(name, HalfSecondClicks(), 15);
    const fs::path data = TempFolder(name + "-data");
    PlayOptions options = Options(data);
    options.dspBuffer = 480;
    options.levelFolder = level.string();
    options.autoplay = true;
    options.fps = 100;
    options.wavOut = (data / "heard.wav").string();
    PauseRun run;
    long resultOpened = 0;
    {
        PlaySession session(options);
        during(session);
        resultOpened = PlayToEnd(session);
        run.perfect = session.Result().perfect;
    }
    const Heard heard = Listen(data / "heard.wav", resultOpened);
    run.places = HitsInMusic(heard);
    run.sounds = heard.hits.size();
    fs::remove_all(level);
    fs::remove_all(data);
    return run;
}

// Presses `key` on the next frame and lets it go on the one after.
void PressKey(PlaySession& session, KeyCode key) {
    InputFrame down;
    down.SetKey(key, true);
    session.app().backend().QueueInput(down);
    session.app().backend().QueueInput(InputFrame{});
    session.RunFrames(2);
}

void ExpectHitsInPlace(const PauseRun& run, const PauseRun& straight) {
    EXPECT_EQ(run.perfect, 24);
    ASSERT_EQ(run.places.size(), straight.places.size());
    for (size_t i = 0; i < straight.places.size(); ++i) {
        EXPECT_NEAR(run.places[i], straight.places[i], kRate / 1000) << "hit " << i;
    }
}

TEST(Play, HitSoundsKeepTheirPlaceInTheMusicThroughFivePauses) {
    const PauseRun straight = PlayWithPauses("straight", [](PlaySession&) {});
    ASSERT_EQ(straight.places.size(), 24u);
    const PauseRun paused = PlayWithPauses("paused", [](PlaySession& session) {
        for (const double at : {1.6, 3.1, 5.6, 7.1, 9.6}) {
            RunUntilGameTime(session, at);
            // The pause cue would be heard as one more hit.
            Pauser()->clip = nullptr;
            Pauser()->Pause();
            session.RunFrames(1000 + static_cast<long>(at * 37));
            Pauser()->ClickContinueButton();
        }
    });
    ExpectHitsInPlace(paused, straight);
}

TEST(Play, ContinueTappedOrSpacePressedAgainDuringTheCountdownResumesOnce) {
    const PauseRun straight = PlayWithPauses("resume-straight", [](PlaySession&) {});
    ASSERT_EQ(straight.places.size(), 24u);
    // Twice Continue, six times Continue, and Space twice: each resume counts down once, and the
    // chart goes on where the music does.
    const PauseRun resumed = PlayWithPauses("resume-twice", [](PlaySession& session) {
        const struct {
            double at;
            int continues;
            bool space;
        } pauses[] = {{2.1, 2, false}, {4.6, 6, false}, {7.1, 0, true}};
        for (const auto& p : pauses) {
            RunUntilGameTime(session, p.at);
            PauseGame* pause = Pauser();
            ASSERT_NE(pause, nullptr);
            pause->clip = nullptr;
            pause->ClickPauseButton();
            pause->ClickPauseButton();
            ASSERT_TRUE(PauseGame::IsPause);
            session.RunFrames(150);
            if (p.space) {
                PressKey(session, KeyCode::Space);
                session.RunFrames(40);
                PressKey(session, KeyCode::Space);
            }
            for (int i = 0; i < p.continues; ++i) {
                pause->ClickContinueButton();
                session.RunFrames(40);
            }
            for (int i = 0; i < 600 && PauseGame::IsPause; ++i) {
                session.RunFrame();
            }
            ASSERT_FALSE(PauseGame::IsPause);
        }
    });
    ExpectHitsInPlace(resumed, straight);
}

TEST(Play, ThePauseButtonDoesNothingWhilePausedOrCountingDown) {
    const PauseRun straight = PlayWithPauses("repause-straight", [](PlaySession&) {});
    // One pause cue: the pause button pressed twice (and Escape) while paused and again while
    // counting down neither plays it again nor moves the pause time.
    const PauseRun repaused = PlayWithPauses("repause", [](PlaySession& session) {
        // Well clear of the hit before, so that the cue is heard on its own.
        RunUntilGameTime(session, 3.3);
        PauseGame* pause = Pauser();
        ASSERT_NE(pause, nullptr);
        pause->ClickPauseButton();
        pause->ClickPauseButton();
        const LevelController* controller = LevelController::instance();
        ASSERT_NE(controller, nullptr);
        const double pausedAt = controller->field().progressControl().clock().pauseTime();
        session.RunFrames(200);
        pause->ClickPauseButton();
        pause->ClickPauseButton();
        session.RunFrames(200);
        PressKey(session, KeyCode::Escape);
        session.RunFrames(100);
        EXPECT_EQ(controller->field().progressControl().clock().pauseTime(), pausedAt);
        pause->ClickContinueButton();
        session.RunFrames(50);
        pause->ClickPauseButton();
        pause->ClickPauseButton();
        PressKey(session, KeyCode::Escape);
        EXPECT_EQ(controller->field().progressControl().clock().pauseTime(), pausedAt);
        for (int i = 0; i < 600 && PauseGame::IsPause; ++i) {
            session.RunFrame();
        }
        ASSERT_FALSE(PauseGame::IsPause);
    });
    // The cue is heard once, among the hits; the hits keep their places around it.
    ASSERT_EQ(repaused.sounds, straight.sounds + 1) << "the pause cue once";
    PauseRun hits = repaused;
    const auto isHit = [&straight](long place) {
        return std::any_of(straight.places.begin(), straight.places.end(),
                           [place](long s) { return std::abs(s - place) <= kRate / 1000; });
    };
    std::erase_if(hits.places, [&isHit](long place) { return !isHit(place); });
    EXPECT_EQ(hits.places.size() + 1, repaused.places.size());
    ExpectHitsInPlace(hits, straight);
}

TEST(Play, HyperModeAndAutoplayAskedForTogetherPlayWithNeitherAndSaySo) {
    const fs::path level = MakeLevel("hyper-auto", EveryKindChart(), 9);
    const fs::path data = TempFolder("hyper-auto-data");
    const Outcome run = RunTool({"play", "--headless", "--hyper", "--autoplay", "--json", "--data-dir",
                                 data.string(), level.string()});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err,
              "toviplayer: --autoplay and --hyper together turn both off (hyper mode is never played "
              "by autoplay); playing with neither\n");
    // Nobody touches: every real note is missed, and neither mode shows in the result.
    EXPECT_NE(run.out.find("\"miss\":10,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"auto\":false,\"hyper\":false"), std::string::npos) << run.out;
    fs::remove_all(level);
    fs::remove_all(data);
}

// Plays a level folder and expects it refused, with `message` the last thing shown.
void ExpectRefused(const fs::path& level, const std::string& message) {
    PlayOptions options = Options(level / "data");
    options.levelFolder = level.string();
    PlaySession session(options);
    ASSERT_TRUE(session.RunToEnd());
    EXPECT_TRUE(session.failed()) << level;
    ASSERT_FALSE(session.messages().empty()) << level;
    EXPECT_EQ(session.messages().back(), message);
}

TEST(Play, ALevelThatCannotBePlayedGoesBackToTheMenuWithItsMessage) {
    const fs::path level = TempFolder("no-music");
    Chart chart = EveryKindChart();
    std::ofstream(level / "chart.json") << ChartWriter::WriteChart(chart);
    ExpectRefused(level, "Music file not found");
    fs::remove_all(level);
}

TEST(Play, ANoteCountThatDoesNotMatchIsRefused) {
    Chart chart = EveryKindChart();
    chart.numOfNotes = 11;
    const fs::path level = MakeLevel("count", chart, 9);
    ExpectRefused(level, "Chart read error : Note count error");
    fs::remove_all(level);
}

TEST(Play, ALineTheSceneCannotRunIsRefusedWithAClearMessage) {
    struct Case {
        const char* name;
        void (*spoil)(JudgeLineSet&);
        const char* message;
    };
    const Case cases[] = {
        {"no-speed", [](JudgeLineSet& line) { line.speedEvents.clear(); },
         "Chart read error : line 1 has notes but no speed events"},
        {"no-tempo", [](JudgeLineSet& line) { line.bpm.clear(); },
         "Chart read error : line 1 has notes but no tempo"},
    };
    for (const Case& c : cases) {
        Chart chart = EveryKindChart();
        c.spoil(chart.judgeLineList[1]);
        const fs::path level = MakeLevel(c.name, chart, 9);
        ExpectRefused(level, c.message);
        fs::remove_all(level);
    }
}

// The built-in level is what it promises: 60 to 90 s, every kind, holds on both sides, notes on
// the same time across lines, moving, turning and fading lines, speed changes.
TEST(BuiltinLevel, UsesEverythingTheGameHas) {
    const std::string text = ReadAllText(fs::path(TOVI_BUILTIN_DIR) / "chart.json");
    const Chart chart = OrvaneChartReader::ReadOrvaneChart(text);
    std::set<NoteType> kinds;
    bool holdAbove = false;
    bool holdBelow = false;
    std::map<double, std::set<size_t>> linesAtTime;
    double end = 0;
    int speedChanges = 0;
    bool moves = false;
    bool turns = false;
    bool fades = false;
    for (size_t l = 0; l < chart.judgeLineList.size(); ++l) {
        const JudgeLineSet& line = chart.judgeLineList[l];
        for (const auto* notes : {&line.notesAbove, &line.notesBelow}) {
            for (const NoteData& note : *notes) {
                kinds.insert(note.type);
                if (note.type == NoteType::Hold) {
                    (notes == &line.notesAbove ? holdAbove : holdBelow) = true;
                }
                linesAtTime[note.time].insert(l);
                end = std::max(end, note.time + note.holdTime);
            }
        }
        for (size_t i = 1; i < line.speedEvents.size(); ++i) {
            speedChanges += line.speedEvents[i].value != line.speedEvents[i - 1].value;
        }
        auto changes = [](const LayeredEvents& layers) {
            for (const auto& layer : layers) {
                for (const ValueSet& e : layer) {
                    if (e.start != e.end) {
                        return true;
                    }
                }
            }
            return false;
        };
        moves = moves || changes(line.moveXEvents) || changes(line.moveYEvents);
        turns = turns || changes(line.rotateEvents);
        fades = fades || changes(line.alphaEvents);
    }
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_TRUE(holdAbove);
    EXPECT_TRUE(holdBelow);
    EXPECT_TRUE(std::any_of(linesAtTime.begin(), linesAtTime.end(),
                            [](const auto& entry) { return entry.second.size() > 1; }));
    EXPECT_GE(speedChanges, 3);
    EXPECT_TRUE(moves);
    EXPECT_TRUE(turns);
    EXPECT_TRUE(fades);
    EXPECT_GE(end, 60.0);
    EXPECT_LE(end, 90.0);
}

TEST(Play, TheBuiltInLevelsCaptureNeverClipsAndHoldsTheResultSoundToItsEnd) {
    const fs::path data = TempFolder("capture-data");
    PlayOptions options = Options(data);
    options.builtin = true;
    options.autoplay = true;
    options.wavOut = (data / "heard.wav").string();
    double resultOpened = 0;
    {
        PlaySession session(options);
        for (long i = 0; i < 200000 && !session.finished(); ++i) {
            session.RunFrame();
        }
        ASSERT_TRUE(session.finished());
        resultOpened = AudioSettings::DspTime();
        ASSERT_TRUE(session.RunToEnd());
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(options.wavOut->c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    const long clipped =
        std::count_if(samples.begin(), samples.end(), [](float v) { return std::abs(v) >= 1; });
    EXPECT_EQ(clipped, 0);
    // The built-in level is IN: the third result sound, started as the screen opened.
    const double length = static_cast<double>(info.frames) / info.samplerate;
    EXPECT_GE(length, resultOpened + AppAssets::ResultSounds()[2]->Length()) << resultOpened;
    EXPECT_LT(length, resultOpened + AppAssets::ResultSounds()[2]->Length() + 0.5) << resultOpened;
    fs::remove_all(data);
}

} // namespace
} // namespace tovi
