// Replays end to end: a scripted play writes one, playing it back headless gives the same result
// field by field, a replay of another chart or a file that is not a whole replay is refused, the
// folder keeps the last 100; and the hit timing of a late player with the offset it suggests.
#include "app/Replay.hpp"

#include "ExactPlay.hpp"
#include "app/KeepReplayControl.hpp"
#include "app/PlaySession.hpp"
#include "app/ReplayStore.hpp"
#include "engine/Camera.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/SceneObject.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/ui/InputField.hpp"
#include "gameplay/HitOffsets.hpp"
#include "play/LevelController.hpp"
#include "play/OverUI.hpp"
#include "play/PauseGame.hpp"
#include "play/PlayOutcome.hpp"
#include "ui/MenuCtrl.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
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
    // The notes share one position and lie at least a second apart. The fourth argument of
    // MakeNote is the length of a hold, so the holds run from 6 to 7 s and from 8 to 9 s.
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    line.notesAbove = {MakeNote(NoteType::Click, 1, 0),   MakeNote(NoteType::Click, 2, 0),
                       MakeNote(NoteType::Click, 3, 0),   MakeNote(NoteType::Click, 4, 0),
                       MakeNote(NoteType::Click, 5, 0),   MakeNote(NoteType::Hold, 6, 0, 1),
                       MakeNote(NoteType::Hold, 8, 0, 1), MakeNote(NoteType::Drag, 10, 0),
                       MakeNote(NoteType::Flick, 11, 0),  MakeNote(NoteType::Flick, 12, 0)};
    // Counted from the list, so adding a note here cannot leave the chart's own count behind. The
    // expected grades in the tests below still have to be changed by hand.
    chart.numOfNotes = static_cast<int32_t>(line.notesAbove.size());
    chart.judgeLineList = {line};
    return chart;
}

std::vector<TouchEvent> EveryKindTouches() {
    std::vector<TouchEvent> touches;
    // Against the notes at 1, 2, 3 and 4 s these are 0, -0.1, +0.1 and -0.19 s off.
    for (const double tap : {1.0, 1.9, 3.1, 3.81}) {
        for (const TouchEvent& e : Tap(tap, 0.3f)) {
            touches.push_back(e);
        }
    }
    // The first hold is let go at 7.2 s, after its end at 7 s, the second at 8.4 s, well before 9
    // s. The finger in slot 1 rests from 9.9 to 10.1 s, around the drag at 10 s, and the one in
    // slot 2 moves from 0.0 to 1.2 on its way through 11 s. Nothing touches the notes at 5 s and
    // 12 s.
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
    PlaySession session(options);
    EXPECT_TRUE(session.RunToEnd());
    EXPECT_TRUE(session.finished());
    return session.Result();
}

// Counts files directly in the folder only, so replays moved to the Kept folder inside it are not
// included. A folder that does not exist counts as empty, as iterating over it would throw.
size_t ReplaysIn(const fs::path& data) {
    if (!fs::is_directory(data / "Replays")) {
        return 0;
    }
    return static_cast<size_t>(
        std::count_if(fs::directory_iterator(data / "Replays"), fs::directory_iterator(),
                      [](const fs::directory_entry& e) { return e.is_regular_file(); }));
}

// Accuracy and the list of hit offsets are compared exactly, without a tolerance: a playback has
// to land on the same frames as the recording. The best score, the keyboard flag and the practice
// are left out; tests that care about those check them on their own.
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
    // A key has no movement, so the flick at 11 s gets a plain press of J at 10.95 s where the
    // touches have a finger sliding. The other presses fall at the same times as the touches,
    // which is why both ways of playing give the same grades.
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
    for (const auto& entry : fs::directory_iterator(r.data / "Replays")) {
        if (entry.is_regular_file()) {
            r.replay = entry.path();
        }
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

TEST(Replay, AKeyboardPlayIsPlayedBackAsItsKeys) {
    const Recorded r = RecordEveryKind("replay-keys", kFps, false, Fingers::Keys);
    EXPECT_TRUE(r.result.keyboard);
    EXPECT_EQ(r.result.perfect, 4);
    EXPECT_EQ(r.result.early, 1);
    EXPECT_EQ(r.result.late, 1);
    EXPECT_EQ(r.result.bad, 1);
    EXPECT_EQ(r.result.miss, 3);
    const Replay replay = ReadReplay(r.replay);
    EXPECT_TRUE(replay.header.keyboard);
    // The keys as they were pressed: played back, each is put on its note again.
    EXPECT_TRUE(replay.script.events().empty());
    EXPECT_EQ(replay.script.keyEvents().size(), EveryKindKeys().size());
    ExpectSameResult(Play(PlaybackOptions(r)), r.result);
    fs::remove_all(r.level);
    fs::remove_all(r.data);
}

// Every grade the same and every hit offset within a millisecond.
void ExpectSameJudgement(const PlayResult& played, const PlayResult& recorded) {
    EXPECT_EQ(CompareReplayResult(recorded, played), "");
    ASSERT_EQ(played.hitOffsetsMs.size(), recorded.hitOffsetsMs.size());
    for (size_t i = 0; i < played.hitOffsetsMs.size(); ++i) {
        EXPECT_NEAR(played.hitOffsetsMs[i], recorded.hitOffsetsMs[i], 1.0) << "hit " << i;
    }
}

TEST(Replay, AReplayRecordedAt240FramesASecondPlaysTheSameAtAnyRate) {
    const Recorded r = RecordEveryKind("replay-any-rate", 240);
    EXPECT_EQ(ReadReplay(r.replay).header.format, ReplayHeader::kFormat);
    for (const int fps : {30, 60, 144, 240}) {
        SCOPED_TRACE(fps);
        PlayOptions options = PlaybackOptions(r);
        options.fps = fps;
        options.fpsGiven = true;
        ExpectSameJudgement(Play(options), r.result);
    }
    fs::remove_all(r.level);
    fs::remove_all(r.data);
}

TEST(Replay, AReplayOfLiveTouchesPlaysTheSameAtAnyRate) {
    // Touches as a window gets them: events on the event clock, a few milliseconds between
    // frames, at 60 frames a second (a tap on time, a Good early, a Good late, a Bad). Their
    // replay holds the game times they were judged at.
    const fs::path level = MakeLevel("replay-live", EveryKind(), 14);
    const fs::path data = TempFolder("replay-live-data");
    Prefs::UseFile(data / "settings.sqlite");
    Prefs::SetInt("DspBuffer", 800);
    PlayOptions options = Options(data);
    options.levelFolder = level.string();
    options.fps = 60;
    const std::vector<double> taps = {1.0041, 1.907, 3.097, 3.811};
    PlayResult recorded;
    {
        PlaySession session(options);
        // Game time less the event clock, once the play runs (the two go on together).
        std::optional<double> gap;
        std::vector<InputEvent> pending;
        for (const double tap : taps) {
            for (const TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
                InputEvent e;
                e.kind = InputEvent::Kind::Touch;
                e.phase = phase;
                e.time = tap + (phase == TouchPhase::Ended ? 0.03 : 0);
                pending.push_back(e);
            }
        }
        size_t next = 0;
        session.app().backend().SetInputScript([&](long, double now, InputFrame& input) {
            const Camera* camera = Camera::main();
            if (!gap || camera == nullptr) {
                return;
            }
            const Vector3 pixel = camera->WorldToScreenPoint({0.3f, -3, 0});
            while (next < pending.size() && pending[next].time - *gap <= now) {
                InputEvent e = pending[next++];
                e.time -= *gap;
                e.position = {pixel.x, pixel.y};
                input.events.push_back(e);
            }
        });
        for (int i = 0; i < 100000 && !session.finished(); ++i) {
            session.RunFrame();
            if (!gap && PauseGame::IsStart) {
                gap = LevelController::nowTime - session.app().backend().now();
            }
        }
        ASSERT_TRUE(session.finished());
        recorded = session.Result();
    }
    ASSERT_EQ(recorded.hitOffsetsMs.size(), 4u);
    // Graded at their own times, as the frames' game times place them: the game time follows the
    // DSP clock, which moves in whole buffers, so against the event clock it is within a buffer.
    const float expected[] = {4.1f, -93, 97, -189};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(recorded.hitOffsetsMs[i], expected[i], 1000.0 / 60) << "tap " << i;
    }
    fs::path replay;
    for (const auto& entry : fs::directory_iterator(data / "Replays")) {
        replay = entry.path();
    }
    for (const int fps : {30, 144, 240}) {
        SCOPED_TRACE(fps);
        PlayOptions back = Options(data);
        back.levelFolder = level.string();
        back.replay = replay.string();
        back.fps = fps;
        back.fpsGiven = true;
        ExpectSameJudgement(Play(back), recorded);
    }
    fs::remove_all(level);
    fs::remove_all(data);
}

TEST(Replay, AReplayOfTheOlderFormatStillPlaysAsItWasRecorded) {
    // Written by the version before touches had their own times: what each frame saw, at the
    // frame's game time, keys as the touches they became. Played at its frame rate, it comes to
    // the result it recorded.
    const std::pair<const char*, int> files[] = {{"every-kind-format1-120fps.json", 120},
                                                 {"every-kind-keys-format1-128fps.json", kFps}};
    for (const auto& [name, fps] : files) {
        SCOPED_TRACE(name);
        const fs::path fixture = fs::path(TOVI_APP_FIXTURES) / "replays" / name;
        const Replay replay = ReadReplay(fixture);
        EXPECT_EQ(replay.header.format, 1);
        EXPECT_EQ(replay.header.fps, fps);
        const fs::path level =
            MakeLevel(std::string("replay-format1-") + std::to_string(fps), EveryKind(), 14);
        const fs::path data = TempFolder(std::string("replay-format1-data-") + std::to_string(fps));
        Prefs::UseFile(data / "settings.sqlite");
        Prefs::SetInt("DspBuffer", fps == kFps ? kBuffer : 48000 / fps);
        PlayOptions options = Options(data);
        options.levelFolder = level.string();
        options.replay = fixture.string();
        const PlayResult played = Play(options);
        EXPECT_EQ(played.chartMd5, replay.header.chartMd5) << "the level is the replay's";
        EXPECT_EQ(CompareReplayResult(replay.header.result, played), "");
        fs::remove_all(level);
        fs::remove_all(data);
    }
}

TEST(Replay, APracticesReplayPlaysItsSectionAtItsSpeed) {
    // The holds and the drag at 1.5 x (a touch script's times only move forward, so one pass).
    const PracticeOptions section{5.5, 10.5, 1, 1.5};
    // The section holds three notes: the hold at 6 s and the drag at 10 s are Perfect, the hold at
    // 8 s is let go early and missed. Hence the 2 and 1 expected below.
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
    // The options do not ask for hyper mode, so it can only have been taken from the replay.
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
    // Swaps the checksum for zeros of the same length, which leaves the JSON whole: the refusal is
    // then about the chart and not about damage.
    text.replace(at, r.result.chartMd5.size(), std::string(r.result.chartMd5.size(), '0'));
    std::ofstream(r.replay, std::ios::trunc) << text;

    std::ostringstream out;
    std::ostringstream err;
    PlayOptions options = PlaybackOptions(r);
    // RunPlay reports the refusal as an exit code and a message on err. Nothing may reach out,
    // where a caller would expect a result.
    EXPECT_EQ(RunPlay(options, out, err), ExitCode::Unplayable);
    EXPECT_NE(err.str().find("This replay is of another chart"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
    fs::remove_all(r.level);
    fs::remove_all(r.data);
}

TEST(Replay, AfterAReplayTheMenuPlaysAnyOtherLevelAsThePlayersOwn) {
    // A replay played back, then another level chosen from the menu: the replay's chart, its
    // fingers and its settings were that one play's, so the next is the player's own.
    const Recorded r = RecordEveryKind("replay-then-menu", kFps);
    Chart other;
    JudgeLineSet line = StillLine(-3);
    line.notesAbove = {MakeNote(NoteType::Click, 1.0, 0)};
    other.judgeLineList = {line};
    other.numOfNotes = 1;
    const fs::path made = MakeLevel("replay-then-menu-other", other, 3);
    fs::create_directories(r.data / "Tracks");
    fs::rename(made, r.data / "Tracks" / "Other.1");
    Prefs::UseFile(r.data / "settings.sqlite");
    Prefs::SetFloat("NoteSize", 0.08f);

    PlaySession session(PlaybackOptions(r));
    ASSERT_TRUE(session.RunToEnd());
    ExpectSameResult(session.Result(), r.result);
    session.RunFrames(2 * kFps);
    SceneObject* over = SceneObject::Find("OverUI");
    ASSERT_NE(over, nullptr);
    over->GetComponent<OverUI>()->ClickBack();
    for (int i = 0;
         i < 20 * kFps && !(MenuCtrl::instance && MenuCtrl::instance->object().activeInHierarchy() &&
                            MenuCtrl::instance->settled());
         ++i) {
        session.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(MenuCtrl::instance);
    MenuCtrl::instance->LoadLevel();
    for (int i = 0; i < 60 * kFps && !session.finished(); ++i) {
        session.RunFrame();
    }
    ASSERT_TRUE(session.finished()) << (session.messages().empty() ? "" : session.messages().back());
    for (const std::string& message : session.messages()) {
        EXPECT_EQ(message.find("another chart"), std::string::npos) << message;
    }
    const FinishedPlay& played = session.resultScreen()->finished;
    EXPECT_FALSE(played.request.isReplay());
    EXPECT_EQ(played.request.script, nullptr) << "nobody touched it";
    EXPECT_FLOAT_EQ(played.request.settings.noteSize, 0.08f) << "the stored note size, not the replay's";
    EXPECT_NE(session.Result().chartMd5, r.result.chartMd5);
    EXPECT_EQ(session.Result().miss, 1);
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
        {R"({"replay":{"format":3,"chartMd5":"abc"},"touches":[]})", "not a replay this version can play"},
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
                          ReadAllText(*keep->GetComponent<KeepReplayControl>()->saved));
            }
        }
        fs::remove_all(level);
        fs::remove_all(data);
    }
}

TEST(Replay, TheFolderKeepsTheLastHundredAndKeptOnesApart) {
    const fs::path data = TempFolder("replay-store");
    // No session runs in this test, so the data folder is set directly.
    DataFolder::Set(data);
    std::vector<fs::path> saved;
    for (int i = 0; i < 103; ++i) {
        // The same content and checksum each time, saved in quick succession: each save must still
        // get a file name of its own, or the count below falls short.
        saved.push_back(SaveReplay("{}", "0123456789abcdef"));
    }
    EXPECT_EQ(ReplaysIn(data), kKeptRecentReplays);
    for (size_t i = 0; i < saved.size(); ++i) {
        // With 103 saved and the last 100 kept, the first three, 0 to 2, are gone and the rest are
        // there.
        EXPECT_EQ(fs::exists(saved[i]), i >= 3) << saved[i];
    }

    const fs::path kept = KeepReplay(saved.back(), "My best run");
    EXPECT_EQ(kept, ReplayFolder() / "Kept" / "My best run.json");
    // Five more saves push out older replays, but the kept one must not be counted among them. The
    // source of the copy, the newest before these, also remains, so the next KeepReplay fails on
    // the taken name and not on a missing file.
    for (int i = 0; i < 5; ++i) {
        SaveReplay("{}", "0123456789abcdef");
    }
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_THROW(KeepReplay(saved.back(), "My best run"), FileError) << "already kept";
    // Names that are empty, mean a folder, hold a path separator or a control character, or are
    // too long at 101 characters.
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
