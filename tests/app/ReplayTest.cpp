// Replays end to end: a scripted play writes one, playing it back headless gives the same result
// field by field, a replay of another chart or a file that is not a whole replay is refused, the
// folder keeps the last 100; and the hit timing of a late player with the offset it suggests.
#include "app/Replay.hpp"

#include "ExactPlay.hpp"
#include "app/KeepReplayControl.hpp"
#include "app/PlaySession.hpp"
#include "app/ReplayStore.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/SceneObject.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/ui/InputField.hpp"
#include "gameplay/HitOffsets.hpp"
#include "play/OverUI.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tovi {
namespace {

using namespace fixtures;

// One still line with every kind of note and every grade:
//   1 s  click   tapped on time            Perfect
//   2 s  click   tapped 0.1 s early        Good early
//   3 s  click   tapped 0.1 s late         Good late
//   4 s  click   tapped 0.19 s early       Bad
//   5 s  click   untouched                 Miss
//   6 s  hold 1 s  held to its end         Perfect
//   8 s  hold 1 s  let go at 8.4 s         Miss
//  10 s  drag    a finger resting on it    Perfect
//  11 s  flick   flicked on the way        Perfect
//  12 s  flick   untouched                 Miss
Chart EveryKind() {
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    line.notesAbove = {MakeNote(NoteType::Click, 1, 0),   MakeNote(NoteType::Click, 2, 0),
                       MakeNote(NoteType::Click, 3, 0),   MakeNote(NoteType::Click, 4, 0),
                       MakeNote(NoteType::Click, 5, 0),   MakeNote(NoteType::Hold, 6, 0, 1),
                       MakeNote(NoteType::Hold, 8, 0, 1), MakeNote(NoteType::Drag, 10, 0),
                       MakeNote(NoteType::Flick, 11, 0),  MakeNote(NoteType::Flick, 12, 0)};
    chart.numOfNotes = static_cast<int32_t>(line.notesAbove.size());
    chart.judgeLineList = {line};
    return chart;
}

std::vector<TouchEvent> EveryKindTouches() {
    std::vector<TouchEvent> touches;
    for (const double tap : {1.0, 1.9, 3.1, 3.81}) {
        for (const TouchEvent& e : Tap(tap, 0.3f)) {
            touches.push_back(e);
        }
    }
    const std::vector<TouchEvent> rest = {
        {6.0, 0, "began", 0.2f},  {7.2, 0, "ended", 0.2f},   {8.0, 0, "began", 0.2f},
        {8.4, 0, "ended", 0.2f},  {9.9, 1, "began", -0.4f},  {10.1, 1, "ended", -0.4f},
        {10.9, 2, "began", 0.0f}, {10.95, 2, "moved", 0.5f}, {11.0, 2, "moved", 1.2f},
        {11.1, 2, "ended", 1.2f},
    };
    touches.insert(touches.end(), rest.begin(), rest.end());
    return touches;
}

PlayResult Play(const PlayOptions& options) {
    OverUI::Initialize(false);
    PlaySession session(options);
    EXPECT_TRUE(session.RunToEnd());
    EXPECT_TRUE(session.finished());
    return session.Result();
}

size_t ReplaysIn(const fs::path& data) {
    if (!fs::is_directory(data / "Replays")) {
        return 0;
    }
    return static_cast<size_t>(
        std::count_if(fs::directory_iterator(data / "Replays"), fs::directory_iterator(),
                      [](const fs::directory_entry& e) { return e.is_regular_file(); }));
}

void ExpectSameResult(const PlayResult& played, const PlayResult& recorded) {
    EXPECT_EQ(played.score, recorded.score);
    EXPECT_EQ(played.perfect, recorded.perfect);
    EXPECT_EQ(played.good, recorded.good);
    EXPECT_EQ(played.bad, recorded.bad);
    EXPECT_EQ(played.miss, recorded.miss);
    EXPECT_EQ(played.early, recorded.early);
    EXPECT_EQ(played.late, recorded.late);
    EXPECT_EQ(played.maxCombo, recorded.maxCombo);
    EXPECT_EQ(played.accuracy, recorded.accuracy);
    EXPECT_EQ(played.notes, recorded.notes);
    EXPECT_EQ(played.rank, recorded.rank);
    EXPECT_EQ(played.hyper, recorded.hyper);
    EXPECT_EQ(played.chartMd5, recorded.chartMd5);
    EXPECT_EQ(played.hitOffsetsMs, recorded.hitOffsetsMs);
}

struct Recorded {
    fs::path level;
    fs::path data;
    PlayResult result;
    fs::path replay;
    // The audio buffer of the recording, and of its playbacks.
    int buffer{kBuffer};
};

// The same timeline played with keys: each key goes down where a finger would.
std::vector<KeyEvent> EveryKindKeys() {
    std::vector<KeyEvent> keys;
    for (const double press : {1.0, 1.9, 3.1, 3.81}) {
        for (const KeyEvent& e : KeyPress(press, "F")) {
            keys.push_back(e);
        }
    }
    const std::vector<KeyEvent> rest = {
        {6.0, "G", "down"}, {7.2, "G", "up"},  {8.0, "G", "down"},   {8.4, "G", "up"},
        {9.9, "H", "down"}, {10.1, "H", "up"}, {10.95, "J", "down"}, {11.05, "J", "up"},
    };
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

enum class Fingers { Touches, Keys };

Recorded RecordEveryKind(const std::string& name, int fps, bool hyper = false,
                         Fingers fingers = Fingers::Touches,
                         std::optional<PracticeOptions> practice = std::nullopt) {
    Recorded r;
    r.level = MakeLevel(name, EveryKind(), 14);
    r.data = TempFolder(name + "-data");
    r.buffer = fps == kFps ? kBuffer : 48000 / fps;
    const bool keys = fingers == Fingers::Keys;
    std::ofstream(r.data / "touches.json")
        << (keys ? TouchScriptJson({}, EveryKindKeys()) : TouchScriptJson(EveryKindTouches()));
    PlayOptions options = Options(r.data);
    options.dspBuffer = r.buffer;
    options.keyboard = keys;
    options.practice = practice;
    options.levelFolder = r.level.string();
    options.fps = fps;
    options.hyper = hyper;
    options.touches = (r.data / "touches.json").string();
    r.result = Play(options);
    EXPECT_EQ(ReplaysIn(r.data), 1u);
    if (ReplayRun::lastSaved) {
        r.replay = *ReplayRun::lastSaved;
    }
    return r;
}

PlayOptions PlaybackOptions(const Recorded& r) {
    PlayOptions options = Options(r.data);
    options.levelFolder = r.level.string();
    options.replay = r.replay.string();
    options.dspBuffer = r.buffer;
    return options;
}

TEST(Replay, APlaybackAtTheRecordedRateReproducesEveryField) {
    for (const int fps : {kFps, 120}) {
        SCOPED_TRACE(fps);
        const Recorded r = RecordEveryKind("replay-every-" + std::to_string(fps), fps);
        // The fixture does what its timeline says.
        EXPECT_EQ(r.result.perfect, 4);
        EXPECT_EQ(r.result.early, 1);
        EXPECT_EQ(r.result.late, 1);
        EXPECT_EQ(r.result.bad, 1);
        EXPECT_EQ(r.result.miss, 3);
        ASSERT_FALSE(r.replay.empty());

        const Replay replay = ReadReplay(r.replay);
        EXPECT_EQ(replay.header.chartMd5, r.result.chartMd5);
        EXPECT_EQ(replay.header.fps, fps);
        EXPECT_EQ(replay.header.result.score, r.result.score);
        EXPECT_FALSE(replay.header.hyper);

        // The playback takes its frame rate from the replay, and writes no replay of its own.
        const PlayResult played = Play(PlaybackOptions(r));
        ExpectSameResult(played, r.result);
        EXPECT_EQ(ReplaysIn(r.data), 1u);

        // Nor does it store a best: in a data folder of its own there is none after it.
        const fs::path elsewhere = TempFolder("replay-elsewhere-" + std::to_string(fps));
        PlayOptions fresh = PlaybackOptions(r);
        fresh.dataDir = elsewhere.string();
        const PlayResult again = Play(fresh);
        ExpectSameResult(again, r.result);
        EXPECT_EQ(again.best, 0);
        EXPECT_EQ(ReplaysIn(elsewhere), 0u);
        fs::remove_all(elsewhere);
        fs::remove_all(r.level);
        fs::remove_all(r.data);
    }
}

TEST(Replay, AKeyboardPlayIsPlayedBackAsTheTouchesItsKeysBecame) {
    const Recorded r = RecordEveryKind("replay-keys", kFps, false, Fingers::Keys);
    EXPECT_TRUE(r.result.keyboard);
    EXPECT_EQ(r.result.perfect, 4);
    EXPECT_EQ(r.result.early, 1);
    EXPECT_EQ(r.result.late, 1);
    EXPECT_EQ(r.result.bad, 1);
    EXPECT_EQ(r.result.miss, 3);
    const Replay replay = ReadReplay(r.replay);
    EXPECT_TRUE(replay.header.keyboard);
    EXPECT_TRUE(replay.script.keyEvents().empty());
    // The press on the flick is recorded as a press that flicks.
    EXPECT_TRUE(std::any_of(replay.script.events().begin(), replay.script.events().end(),
                            [](const TouchScriptEvent& e) { return e.touch.flick; }));
    ExpectSameResult(Play(PlaybackOptions(r)), r.result);
    fs::remove_all(r.level);
    fs::remove_all(r.data);
}

TEST(Replay, APracticesReplayPlaysItsSectionAtItsSpeed) {
    // The holds and the drag at 1.5 x (a touch script's times only move forward, so one pass).
    const PracticeOptions section{5.5, 10.5, 1, 1.5};
    const Recorded r = RecordEveryKind("replay-practice", kFps, false, Fingers::Touches, section);
    ASSERT_TRUE(r.result.practice);
    const Replay replay = ReadReplay(r.replay);
    ASSERT_TRUE(replay.header.practice);
    EXPECT_EQ(*replay.header.practice, (PracticeOptions{5.5, 10.5, 1, 1.5}));
    EXPECT_EQ(replay.header.speed, 1.5f);
    const PlayResult played = Play(PlaybackOptions(r));
    ExpectSameResult(played, r.result);
    EXPECT_EQ(played.perfect, 2);
    EXPECT_EQ(played.miss, 1);
    fs::remove_all(r.level);
    fs::remove_all(r.data);
}

TEST(Replay, AHyperPlayIsPlayedBackInHyperMode) {
    const Recorded r = RecordEveryKind("replay-hyper", kFps, true);
    ASSERT_TRUE(r.result.hyper);
    const PlayResult played = Play(PlaybackOptions(r));
    EXPECT_TRUE(played.hyper);
    ExpectSameResult(played, r.result);
    fs::remove_all(r.level);
    fs::remove_all(r.data);
}

TEST(Replay, AReplayOfAnotherChartIsRefused) {
    const Recorded r = RecordEveryKind("replay-other", kFps);
    std::string text = ReadAllText(r.replay);
    const size_t at = text.find(r.result.chartMd5);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, r.result.chartMd5.size(), std::string(r.result.chartMd5.size(), '0'));
    std::ofstream(r.replay, std::ios::trunc) << text;

    std::ostringstream out;
    std::ostringstream err;
    PlayOptions options = PlaybackOptions(r);
    EXPECT_EQ(RunPlay(options, out, err), ExitCode::Unplayable);
    EXPECT_NE(err.str().find("This replay is of another chart"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
    fs::remove_all(r.level);
    fs::remove_all(r.data);
}

TEST(Replay, FilesThatAreNotWholeReplaysAreRefusedNamingTheFault) {
    const fs::path folder = TempFolder("replay-damaged");
    const std::string header =
        R"({"replay":{"format":1,"version":"1","chartMd5":"abc","musicOffset":0,"noteSize":0.055,"hyper":false,"fps":120},)";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {header + R"("touches":[{"time":1,"slot":0,"pha)", "damaged replay: "},
        {R"({"touches":[]})", "not a replay: it has no \"replay\" header"},
        {"\x89PNG\r\n\x1a\n", "not a replay: "},
        {R"({"replay":{"format":2,"chartMd5":"abc"},"touches":[]})", "not a replay this version can play"},
        {R"({"replay":{"format":1,"fps":120,"musicOffset":0,"noteSize":1,"hyper":false},"touches":[]})",
         "damaged replay: replay.chartMd5: missing"},
        {header + R"("touches":[{"time":1,"slot":0,"phase":"lifted","x":0,"y":0}]})",
         "damaged replay: touches[0].phase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const fs::path file = folder / "r.json";
        std::ofstream(file, std::ios::trunc | std::ios::binary) << c.text;
        try {
            ReadReplay(file);
            ADD_FAILURE() << "read";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string() + ": " + c.message), std::string::npos)
                << e.what();
        }
    }
    fs::remove_all(folder);
}

TEST(Replay, TheResultScreenKeepsTheReplayUnderTheTypedName) {
    for (const bool autoplay : {false, true}) {
        SCOPED_TRACE(autoplay);
        const fs::path level = MakeLevel("replay-keep", EveryKind(), 14);
        const fs::path data = TempFolder("replay-keep-data");
        PlayOptions options = Options(data);
        options.dspBuffer = kBuffer;
        options.levelFolder = level.string();
        options.fps = kFps;
        options.autoplay = autoplay;
        OverUI::Initialize(false);
        {
            PlaySession session(options);
            ASSERT_TRUE(session.RunToEnd());
            session.RunFrames(2);
            SceneObject* over = SceneObject::Find("OverUI");
            ASSERT_NE(over, nullptr);
            SceneObject* keep = over->FindChild("KeepReplay");
            ASSERT_NE(keep, nullptr);
            // Autoplay writes no replay: nothing to keep.
            EXPECT_EQ(keep->activeSelf(), !autoplay);
            if (!autoplay) {
                keep->FindChild("ReplayName")->GetComponent<ui::InputField>()->SetText(" First try ");
                keep->GetComponent<KeepReplayControl>()->Keep();
                EXPECT_EQ(keep->FindChild("Status")->GetComponent<ui::Text>()->text, "Kept as First try");
                EXPECT_EQ(ReadAllText(data / "Replays" / "Kept" / "First try.json"),
                          ReadAllText(*ReplayRun::lastSaved));
            }
        }
        fs::remove_all(level);
        fs::remove_all(data);
    }
}

TEST(Replay, TheFolderKeepsTheLastHundredAndKeptOnesApart) {
    const fs::path data = TempFolder("replay-store");
    DataFolder::Set(data);
    std::vector<fs::path> saved;
    for (int i = 0; i < 103; ++i) {
        saved.push_back(SaveReplay("{}", "0123456789abcdef"));
    }
    EXPECT_EQ(ReplaysIn(data), kKeptRecentReplays);
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(fs::exists(saved[i]), i >= 3) << saved[i];
    }

    const fs::path kept = KeepReplay(saved.back(), "My best run");
    EXPECT_EQ(kept, ReplayFolder() / "Kept" / "My best run.json");
    for (int i = 0; i < 5; ++i) {
        SaveReplay("{}", "0123456789abcdef");
    }
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_THROW(KeepReplay(saved.back(), "My best run"), FileError) << "already kept";
    for (const std::string& bad :
         std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "tab\there", std::string(101, 'x')}) {
        EXPECT_THROW(KeepReplay(saved.back(), bad), FileError) << bad;
    }
    fs::remove_all(data);
}

// Every note tapped 30 ms late, on a clock of one millisecond a frame.
TEST(HitTiming, ALatePlayerIsToldByHowMuchAndTheShiftPutsTheTapsOnTheNotes) {
    constexpr int kMs = 1000;
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    std::vector<double> times;
    for (int i = 0; i < 24; ++i) {
        times.push_back(1.0 + 0.5 * i);
        line.notesAbove.push_back(MakeNote(NoteType::Click, times.back(), 0));
    }
    chart.numOfNotes = static_cast<int32_t>(line.notesAbove.size());
    chart.judgeLineList = {line};
    const fs::path level = MakeLevel("hit-timing", chart, 14);
    const fs::path data = TempFolder("hit-timing-data");
    Prefs::UseFile(data / "settings.sqlite");

    // The same taps against the music whatever the offset: game time runs ahead of the music by it.
    auto play = [&](double shift) {
        std::vector<TouchEvent> touches;
        for (const double t : times) {
            for (const TouchEvent& e : Tap(t + 0.030 + shift, 0.3f)) {
                touches.push_back({e.time, e.slot, e.phase, e.x, e.y});
            }
        }
        std::ofstream(data / "touches.json", std::ios::trunc) << TouchScriptJson(touches);
        Prefs::SetFloat("MusicOffset", static_cast<float>(shift));
        PlayOptions options = Options(data);
        options.levelFolder = level.string();
        options.fps = kMs;
        options.dspBuffer = 48000 / kMs;
        options.touches = (data / "touches.json").string();
        return Play(options);
    };

    const PlayResult late = play(0);
    ASSERT_EQ(late.hitOffsetsMs.size(), times.size());
    EXPECT_NEAR(late.hitErrorMeanMs, 30, 1);
    const std::string json = FormatPlayResultJson(late);
    EXPECT_NE(json.find("\"hitErrorMeanMs\":"), std::string::npos);
    EXPECT_NE(json.find("\"hitErrorSdMs\":"), std::string::npos);
    EXPECT_NE(json.find("\"hitOffsetsMs\":["), std::string::npos);

    const double shift = SuggestedOffsetShift(SummarizeHitErrors(late.hitOffsetsMs));
    EXPECT_LT(shift, 0) << "late taps lower the offset";
    const PlayResult shifted = play(shift);
    ASSERT_EQ(shifted.hitOffsetsMs.size(), times.size());
    EXPECT_NEAR(shifted.hitErrorMeanMs, 0, 2);
    fs::remove_all(level);
    fs::remove_all(data);
}

} // namespace
} // namespace tovi
