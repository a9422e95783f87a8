// The live preview, headless, as a chart maker uses it: the level opened at a game time, its files
// saved on disk while it plays (plain writes, writes renamed into place, an editor's backup
// dance), and the keys. The reading of a save comes in real time, so each wait for one has a
// generous deadline; nothing here measures how long it takes.
#include "PlayFixtures.hpp"
#include "RunTool.hpp"
#include "app/ChartEffectsView.hpp"
#include "app/ChartState.hpp"
#include "app/PlaySession.hpp"
#include "app/PreviewScript.hpp"
#include "chart/ChartFormatError.hpp"
#include "engine/Application.hpp"
#include "engine/PngWriter.hpp"
#include "engine/SceneObject.hpp"
#include "engine/draw/ScreenEffects.hpp"
#include "engine/ui/Graphic.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/PreviewControl.hpp"
#include "util/LanguageDictionary.hpp"

#include <chrono>
#include <functional>
#include <simdjson.h>
#include <thread>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using fixtures::MakeNote;
using fixtures::StillLine;

// Game seconds in one frame at normal speed. The key test counts with it: a step with Period or
// Comma is one kFrame, and 162 frames at speed 0.75 make 162 / 120 * 0.75 = 1.0125 s.
constexpr double kFrame = 1.0 / 120;

// A line at height y with a tap at each time, 0.5 units right of the middle.
Chart LineChart(float y, const std::vector<double>& taps) {
    Chart chart;
    JudgeLineSet line = StillLine(y);
    for (const double t : taps) {
        line.notesAbove.push_back(MakeNote(NoteType::Click, t, 0.5f));
    }
    // The line is copied here, so its notes have to be in it already. The second line, at height
    // 2, carries no notes; it is there so that a chart has two lines to count after a reload.
    chart.judgeLineList = {line, StillLine(2)};
    // The count has to agree with the notes: a chart where the two differ is refused as a read
    // problem, which one test brings about on purpose.
    chart.numOfNotes = static_cast<int32_t>(taps.size());
    return chart;
}

// The chart's text with a note or an event a line, as a chart maker's file has it.
std::string ChartText(const Chart& chart) {
    std::string text = ChartWriter::WriteChart(chart);
    // Only a newline goes in, so the JSON means the same. The search goes on three characters past
    // the match, which is the opening brace of the next item, so a break just made is not found
    // again. The line breaks give a read problem a line number worth checking.
    for (size_t at = text.find("},{"); at != std::string::npos; at = text.find("},{", at + 3)) {
        text.replace(at, 3, "},\n{");
    }
    return text;
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed when the
// statement ends, and the whole text is on disk before the caller goes on to wait for it.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The ways editors put a file in place.
enum class Save { Plain, Renamed, BackupFirst };

void SaveFile(const fs::path& file, const std::string& text, Save how) {
    switch (how) {
    case Save::Plain:
        WriteText(file, text);
        return;
    case Save::Renamed: {
        // The temporary lies in the level folder itself, so the rename stays on one file system,
        // and the folder sees a second name come and go beside the chart.
        const fs::path temporary = file.string() + ".tmp-save";
        WriteText(temporary, text);
        fs::rename(temporary, file);
        return;
    }
    case Save::BackupFirst: {
        const fs::path backup = file.string() + "~";
        // From here until the write below there is no chart.json at all, so the preview has to get
        // through a moment with the file missing.
        fs::rename(file, backup);
        WriteText(file, text);
        fs::remove(backup);
        return;
    }
    }
}

// Makes a level and a data folder for each test, and removes them after it. Tests that drive a
// live preview call Open first; the script test leaves session_ null and runs the tool instead.
// The members have to stay public: the check functions of one test reach them through a
// PreviewTest&, which protected access would not allow from a derived test class.
class PreviewTest : public testing::Test {
public:
    PreviewTest() {
        level_ = fixtures::MakeLevel("preview", LineChart(-3, {2.5, 4, 6}), 20);
        data_ = fixtures::TempFolder("preview-data");
        // Every note of the fixture in sight, as `chart state` has them.
        EXPECT_EQ(RunTool({"settings", "ShowNoteHeight", "50", "--data-dir", data_.string()}).code, 0);
    }
    ~PreviewTest() override {
        // The session goes first, since it still plays from these folders; left to the member's
        // own destructor, it would outlive their removal. Resetting a null session does nothing.
        session_.reset();
        fs::remove_all(level_);
        fs::remove_all(data_);
    }

    // The preview from `at`, until it shows the level.
    void Open(double at, bool paused) {
        PlayOptions options = fixtures::Options(data_);
        options.levelFolder = level_.string();
        options.preview = true;
        options.startAt = at;
        options.startPaused = paused;
        session_ = std::make_unique<PlaySession>(options);
        // There may be no controller for the first frames, so the null check comes before the
        // phase. The limit is 3600 frames, 30 s at 120 a second. A failed ASSERT leaves only Open,
        // not the test that called it.
        ASSERT_TRUE(session_->app().RunUntil(
            [] {
                const LevelController* c = LevelController::instance();
                return c != nullptr && c->play().phase() != PlayPhase::Waiting;
            },
            120 * 30))
            << "the preview never showed the level";
        // The chart comes into view a moment after the start.
        session_->RunFrames(3);
    }

    // Looked up anew at each call instead of being kept, and not checked for null, as in preview()
    // below: both are for use after Open has succeeded.
    LevelController& controller() { return *LevelController::instance(); }
    PreviewControl& preview() { return *SceneObject::Find("Preview")->GetComponent<PreviewControl>(); }
    double now() { return controller().play().state().nowTime; }

    // Queues one frame of input and runs two frames, so a running play moves on by two frames with
    // each press. Tests that reckon times after a press have to count them.
    void Press(KeyCode key, bool shift = false) {
        InputFrame press;
        press.SetKey(key, true);
        // Shift goes into the same frame as the key, so the two are seen together.
        press.SetKey(KeyCode::LeftShift, shift);
        session_->app().backend().QueueInput(press);
        session_->RunFrames(2);
    }

    // Frames until a save has been read, or false after twenty seconds.
    bool WaitForReading(int before) {
        // `before` is the count of readings from before the save; taken later, it could already
        // include the reading and the wait would run out its time. The deadline is on the real
        // clock because the file is read in real time while the frames run on virtual time, and
        // the short sleep keeps the loop from racing through frames meanwhile.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (preview().readings() == before) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            session_->RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The frame after it was taken shows it.
        session_->RunFrame();
        return true;
    }

    // Goes through ChartText, so a saved chart has the same line layout as the texts the tests
    // break by hand.
    void SaveChart(const Chart& chart, Save how = Save::Plain) {
        SaveFile(level_ / "chart.json", ChartText(chart), how);
    }

    // The text shown at "Object/Child" (nothing when it is hidden).
    static std::string TextOf(std::string_view path) {
        // A path without a slash names the object itself, as "PreviewLoop" does: substr up to npos
        // takes the whole path, and the child lookup is skipped.
        const size_t slash = path.find('/');
        const SceneObject* object = SceneObject::Find(path.substr(0, slash));
        if (object != nullptr && slash != std::string_view::npos) {
            object = object->FindChild(path.substr(slash + 1));
        }
        const auto* text = object != nullptr ? object->GetComponent<ui::Text>() : nullptr;
        // activeInHierarchy also takes in the parents, so a text under a hidden notice counts as
        // hidden. A missing object, a missing text and a hidden one all give the empty string.
        return text != nullptr && object->activeInHierarchy() ? text->text : std::string();
    }

    fs::path level_;
    fs::path data_;
    // Null until Open.
    std::unique_ptr<PlaySession> session_;
};

// The live frame shows what a fresh reading of the chart shows at that time.
void ExpectShows(PlayField& field, const Chart& chart, double at) {
    // Both probes are taken at the same game time, one from the running field and one from the
    // chart alone. They are compared index by index, so the order of lines and notes has to agree
    // too, and the sizes are asserted first because the loops index both lists.
    const ChartStateProbe live = ProbeField(field, at);
    const ChartStateProbe fresh = ProbeChartState(chart, at);
    ASSERT_EQ(live.lines.size(), fresh.lines.size());
    for (size_t l = 0; l < live.lines.size(); ++l) {
        SCOPED_TRACE("line " + std::to_string(l));
        EXPECT_NEAR(live.lines[l].x, fresh.lines[l].x, 1e-4);
        EXPECT_NEAR(live.lines[l].y, fresh.lines[l].y, 1e-4);
    }
    ASSERT_EQ(live.notes.size(), fresh.notes.size());
    for (size_t n = 0; n < live.notes.size(); ++n) {
        SCOPED_TRACE("note " + std::to_string(n));
        EXPECT_EQ(live.notes[n].line, fresh.notes[n].line);
        EXPECT_NEAR(live.notes[n].x, fresh.notes[n].x, 1e-3);
        EXPECT_NEAR(live.notes[n].y, fresh.notes[n].y, 1e-3);
    }
}

TEST_F(PreviewTest, ASaveWhilePausedShowsAtTheSameGameTimeHoweverTheEditorSaves) {
    Open(2, true);
    ASSERT_EQ(now(), 2);
    ExpectShows(controller().field(), LineChart(-3, {2.5, 4, 6}), 2);
    struct Case {
        const char* name;
        Save how;
        Chart chart;
    };
    // Each moves the line and one tap's time.
    const Case cases[] = {
        {"a plain write", Save::Plain, LineChart(-1, {2.3, 4, 6})},
        {"a new file renamed over the old one", Save::Renamed, LineChart(1, {2.3, 3.4, 6})},
        {"the old one renamed away first", Save::BackupFirst, LineChart(-2, {2.7, 3.4, 6})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = preview().readings();
        SaveChart(c.chart, c.how);
        ASSERT_TRUE(WaitForReading(before));
        EXPECT_FALSE(preview().problem().has_value());
        EXPECT_EQ(now(), 2) << "the same game time";
        EXPECT_EQ(controller().play().phase(), PlayPhase::Paused);
        ExpectShows(controller().field(), c.chart, 2);
        // Still two lines after each reload: the old chart's lines must not stay beside the new
        // ones.
        EXPECT_EQ(controller().judgelines.size(), 2u);
    }
    // Played on from there, the new chart's taps are hit at their times.
    Press(KeyCode::Space);
    EXPECT_TRUE(controller().play().state().IsRunning());
    // With the two frames of the press this is about a second, from 2 to about 3.02, which takes
    // in the tap at 2.7 and stops short of the one at 3.4. No touches are queued, so the hit comes
    // from the preview itself.
    session_->RunFrames(120);
    EXPECT_EQ(controller().play().state().counts.perfect, 1) << "the tap at 2.7";
}

TEST_F(PreviewTest, ASaveThatCannotBeReadIsToldWithItsPlaceAndTheLastChartPlaysOn) {
    Open(2, true);
    // Kept so that the checks below can compare pointers: the play must still hold this very
    // chart, not an equal one. Holding it also keeps its address from being used again for another
    // chart.
    const std::shared_ptr<const Chart> before = controller().play().chartShared();
    const std::string good = ChartText(LineChart(-1, {2.3, 4}));
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // Line 1 holds the chart's own fields.
    std::string missingComma = good;
    // Puts a stray 7 after the value before numOfNotes, so two values stand with no comma between
    // them and the text is no longer JSON.
    missingComma.insert(missingComma.find(",\"numOfNotes\""), " 7");
    std::string notANumber = good;
    const size_t time = notANumber.find("\"time\":2.3");
    // The old and the new text are both ten characters, so everything after them keeps its place,
    // and `time` can still be used below to work out the line and column.
    notANumber.replace(time, 10, "\"time\":\"x\"");
    const Case cases[] = {
        {"not JSON", missingComma, "chart.json, line 1, column "},
        {"a value of the wrong kind", notANumber, "chart.json, line "},
        {"a note count the notes do not have", ChartText([] {
             // Two notes under a count of five: valid JSON with values of the right kinds, so it
             // is the comparison of count and notes that has to refuse it. What is looked for is
             // the message, without a place.
             Chart chart = LineChart(-1, {2.3, 4});
             chart.numOfNotes = 5;
             return chart;
         }()),
         Tr("CHART_NOTE_COUNT")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int readings = preview().readings();
        WriteText(level_ / "chart.json", c.text);
        ASSERT_TRUE(WaitForReading(readings));
        ASSERT_TRUE(preview().problem().has_value());
        EXPECT_EQ(TextOf("PreviewNotice/Title"), Tr("PREVIEW_NOT_READ"));
        const std::string told = TextOf("PreviewNotice/Text");
        EXPECT_EQ(told, DescribeReadProblem(*preview().problem()));
        EXPECT_NE(told.find(c.shown), std::string::npos) << told;
        EXPECT_EQ(controller().play().chartShared(), before) << "the last chart plays on";
        EXPECT_EQ(now(), 2);
    }
    // Where a reader names a value, the place is the value's.
    WriteText(level_ / "chart.json", notANumber);
    const int readings = preview().readings();
    ASSERT_TRUE(WaitForReading(readings));
    const size_t row =
        static_cast<size_t>(std::count(notANumber.begin(), notANumber.begin() + time, '\n')) + 1;
    EXPECT_EQ(preview().problem()->line, row);
    // Columns count from 1, and the value starts seven characters after the key's opening quote.
    // With the newline at index 100 and the quote at 111, the quote is in column 11 and the value
    // in column 18. Without a newline before it, rfind gives npos and the unsigned subtraction
    // wraps to time + 1, which is right for a first line.
    const size_t column = time - notANumber.rfind('\n', time) + 7;
    EXPECT_EQ(preview().problem()->column, column);

    SaveChart(LineChart(-1, {2.3, 4}));
    // One more than the count above, as the wait before this has taken in one reading already.
    ASSERT_TRUE(WaitForReading(readings + 1));
    EXPECT_FALSE(preview().problem().has_value());
    EXPECT_EQ(TextOf("PreviewNotice/Title"), "") << "the notice goes with a good save";
    ExpectShows(controller().field(), LineChart(-1, {2.3, 4}), 2);
}

TEST_F(PreviewTest, ThePicturesTheSongAndTheEffectsAreReadAgainToo) {
    Open(3, true);
    // The length of a line before there is an info file, for the last but one check to compare
    // with.
    const float lineScale = controller().judgelines[0]->lineShow->object().localScale().x;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> save;
        std::function<void(PreviewTest&)> check;
    };
    // The cases run in order on one preview and their files stay, so each is read with the earlier
    // ones still in the folder. The play has to stand paused at 3 s throughout.
    const Case cases[] = {
        {"an illustration",
         [](const fs::path& level) {
             // Written beside and renamed into place.
             SavePng(Image{8, 8, std::vector<uint8_t>(8 * 8 * 4, 200)}, level / "Illustration.png");
         },
         [](PreviewTest& t) {
             const LevelInfo& level = *t.controller().play().request().level;
             ASSERT_NE(level.illustration, nullptr);
             EXPECT_EQ(level.illustration->texture->width, 8);
             // Blurred from the new picture, at half its size.
             t.session_->RunFrames(120);
             EXPECT_EQ(t.controller().background->texture->width, 4);
         }},
        {"an effects file",
         [](const fs::path& level) {
             // At 120 bpm a beat is half a second, so beats 0 to 8 are 0 to 4 s, and the play at 3
             // s is inside. The faulty "x" stands on the fourth line, where the space, "vars", the
             // colon, the space, the brace, "factor", the colon and another space fill columns 1
             // to 20, which puts it in column 21.
             WriteText(level / "extra.json",
                       R"({"bpm": [{"time": [0, 0, 1], "bpm": 120}],)"
                       "\n"
                       R"("effects": [{"start": [0, 0, 1], "end": [8, 0, 1], "shader": "grayscale"},)"
                       "\n"
                       R"( {"start": [0, 0, 1], "end": [8, 0, 1], "shader": "grayscale",)"
                       "\n"
                       R"( "vars": {"factor": "x"}}]})");
         },
         [](PreviewTest& t) {
             const std::shared_ptr<const ChartEffects>& effects =
                 t.controller().play().request().level->effects;
             ASSERT_NE(effects, nullptr);
             ASSERT_EQ(t.preview().warnings().size(), 1u) << "the value of the wrong kind";
             EXPECT_EQ(t.preview().warnings()[0].file, "extra.json");
             EXPECT_EQ(t.preview().warnings()[0].line, 4u);
             EXPECT_EQ(t.preview().warnings()[0].column, 21u);
             EXPECT_EQ(TextOf("PreviewNotice/Title"), Tr("PREVIEW_WARNINGS"));
             // The screen takes them up at once: the one that reads is on from 0 to 4 s.
             const SceneObject* view = SceneObject::Find("ChartEffects");
             ASSERT_NE(view, nullptr);
             // The same object, not a copy: the view has to have moved on to the effects of the
             // level just read.
             EXPECT_EQ(view->GetComponent<ChartEffectsView>()->effects(), effects.get());
             EXPECT_EQ(view->GetComponent<ScreenEffects>()->effects.size(), 1u);
         }},
        {"a pack's info file",
         [](const fs::path& level) { WriteText(level / "info.yml", "name: Edited\nlineLength: 3\n"); },
         [lineScale](PreviewTest& t) {
             ASSERT_NE(t.controller().play().request().pack(), nullptr);
             // The lines made for the new level take its length at once: half the usual 6.
             EXPECT_FLOAT_EQ(t.controller().judgelines[0]->lineShow->object().localScale().x, lineScale / 2);
         }},
        {"a longer song", [](const fs::path& level) { fixtures::WriteMarkerMusic(level / "music.wav", 30); },
         [](PreviewTest& t) {
             // The song decodes beside the play; once in, the play stands where it stood.
             for (int i = 0; i < 600 && t.controller().musicLength < 29; ++i) {
                 t.session_->RunFrame();
             }
             EXPECT_NEAR(t.controller().musicLength, 30, 1e-3);
             EXPECT_EQ(t.now(), 3);
             EXPECT_EQ(t.controller().play().phase(), PlayPhase::Paused);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = preview().readings();
        c.save(level_);
        ASSERT_TRUE(WaitForReading(before));
        c.check(*this);
        EXPECT_EQ(now(), 3);
    }
}

TEST_F(PreviewTest, TheKeysSeekStepLoopChangeTheSpeedAndLeave) {
    Open(2, true);
    struct Case {
        const char* name;
        KeyCode key;
        bool shift;
        double time;
    };
    // The presses add up: 2, 3, 8, 7, a frame past 7, 7 again, then 2. The last one would lead to
    // -3 and stops at 0.
    const Case seeks[] = {
        {"a second on", KeyCode::RightArrow, false, 3},
        {"five on", KeyCode::RightArrow, true, 8},
        {"a second back", KeyCode::LeftArrow, false, 7},
        {"a frame on", KeyCode::Period, false, 7 + kFrame},
        {"a frame back", KeyCode::Comma, false, 7},
        {"never before the start", KeyCode::LeftArrow, true, 2},
        {"", KeyCode::LeftArrow, true, 0},
    };
    for (const Case& c : seeks) {
        SCOPED_TRACE(c.name);
        Press(c.key, c.shift);
        EXPECT_NEAR(now(), c.time, 1e-9);
        EXPECT_EQ(controller().play().phase(), PlayPhase::Paused);
    }
    // From 0 to 5. The speed moves in steps of 0.25: up from 1 to 1.25, then down twice by way of
    // 1 to 0.75.
    Press(KeyCode::RightArrow, true);
    Press(KeyCode::UpArrow);
    EXPECT_EQ(preview().speed(), 1.25);
    Press(KeyCode::DownArrow);
    Press(KeyCode::DownArrow);
    EXPECT_EQ(preview().speed(), 0.75);
    EXPECT_EQ(controller().musicSource.Tempo(), 0.75) << "the music at the same speed";
    EXPECT_EQ(now(), 5);

    // A loop section from 5 to a second of play later, played at 0.75.
    Press(KeyCode::LeftBracket);
    Press(KeyCode::Space);
    ASSERT_TRUE(controller().play().state().IsRunning());
    session_->RunFrames(160);
    Press(KeyCode::RightBracket);
    ASSERT_TRUE(preview().loopEnd().has_value());
    // 160 frames and the two of the Space press, at 0.75, come to 5 + 1.0125 = 6.0125. The
    // tolerance of 0.05 is eight frames at that speed, room for the frames in which the presses
    // are taken.
    EXPECT_NEAR(*preview().loopEnd(), 5 + 162 * kFrame * 0.75, 0.05);
    double earliest = 99;
    // 200 frames at 0.75 are 1.25 s of game time, longer than the section of about one second, so
    // the play has to come back to the start within them. The start value of 99 is above any time
    // in this level.
    for (int i = 0; i < 200; ++i) {
        session_->RunFrame();
        earliest = std::min(earliest, now());
        EXPECT_LE(now(), *preview().loopEnd() + 2 * kFrame);
    }
    EXPECT_LT(earliest, 5.1) << "back to the section's start at its end";
    EXPECT_FALSE(TextOf("PreviewLoop").empty());
    // A frame step is for a paused play only.
    const double running = now();
    Press(KeyCode::Period);
    EXPECT_GT(now(), running);
    EXPECT_TRUE(controller().play().state().IsRunning());

    Press(KeyCode::L);
    for (const Ref<JudgementLine>& line : controller().judgelines) {
        EXPECT_TRUE(line->lineNumShow->object().activeSelf());
    }
    // Checked just before the key, so that the request below can only come from Escape.
    EXPECT_FALSE(Application::quitRequested());
    Press(KeyCode::Escape);
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(PreviewTest, ItPlaysOnWithoutFocusAndAtTheEndStandsThereAndSpaceGoesFromTheStartAgain) {
    Open(19, false);
    // The chart maker is in the editor's window.
    session_->app().backend().SendFocus(false);
    session_->RunFrames(2);
    EXPECT_TRUE(controller().play().state().IsRunning());
    // About two seconds from 19, which would lead past 21, so the play has to have stopped by
    // itself. It does so paused, close to 19.9.
    session_->RunFrames(240);
    EXPECT_EQ(controller().play().phase(), PlayPhase::Paused);
    EXPECT_NEAR(now(), 19.9, 0.02);
    EXPECT_EQ(LevelController::instance(), &controller()) << "no result screen";
    Press(KeyCode::Space);
    EXPECT_TRUE(controller().play().state().IsRunning());
    // Only the two frames of the press have run since the restart, about 0.017 s.
    EXPECT_LT(now(), 0.1);
}

// What the headless run's state step wrote: the game time and where line 0 was.
std::pair<double, double> TimeAndLineHeight(const fs::path& file) {
    simdjson::dom::parser parser;
    simdjson::dom::element state;
    EXPECT_EQ(parser.load(file.string()).get(state), simdjson::SUCCESS) << file;
    // Start values that match none of the expected pairs, so a value that could not be read also
    // fails the comparison in the caller. The element points into the parser's memory, so plain
    // numbers are copied out before both go.
    double at = -1;
    double y = -99;
    EXPECT_EQ(state["at"].get(at), simdjson::SUCCESS);
    EXPECT_EQ(state["lines"].at(0)["y"].get(y), simdjson::SUCCESS);
    return {at, y};
}

TEST_F(PreviewTest, AScriptDrivesTheHeadlessPreviewAndWaitsForASave) {
    const fs::path script = data_ / "script.json";
    // Right moves the paused play from 2 to 3, and the first state records the old chart there.
    // The wait holds the script until the save has been read, and the second state records the new
    // chart at the same time. Escape at 0.3 ends the run long before the step at 9.
    WriteText(script, "{\"steps\": [{\"at\": 0, \"key\": \"Right\"},\n"
                      "  {\"at\": 0.05, \"state\": \"" +
                          (data_ / "before.json").string() +
                          "\"},\n"
                          "  {\"at\": 0.1, \"wait\": \"reading\"},\n"
                          "  {\"at\": 0.15, \"state\": \"" +
                          (data_ / "after.json").string() +
                          "\"},\n"
                          "  {\"at\": 0.2, \"screenshot\": \"" +
                          (data_ / "shot.png").string() +
                          "\"},\n"
                          "  {\"at\": 0.3, \"key\": \"Escape\"},\n"
                          "  {\"at\": 9, \"state\": \"" +
                          (data_ / "never.json").string() + "\"}]}");
    // The chart maker saves while the run waits.
    std::thread editor([this] {
        // Real time, long enough for the tool to open the level and reach its wait. With an
        // earlier save the first state would already show the line at 1 instead of -3.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        SaveChart(LineChart(1, {4, 6}), Save::Renamed);
    });
    const Outcome run = RunTool({"preview", level_.string(), "--at", "2", "--paused", "--headless",
                                 "--script", script.string(), "--data-dir", data_.string()});
    // Joined before the files are looked at, and before the thread object goes: destroying a
    // std::thread that is still joinable ends the program.
    editor.join();
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(TimeAndLineHeight(data_ / "before.json"), std::make_pair(3.0, -3.0));
    EXPECT_EQ(TimeAndLineHeight(data_ / "after.json"), std::make_pair(3.0, 1.0)) << "read again, still at 3";
    EXPECT_TRUE(fs::exists(data_ / "shot.png"));
    EXPECT_FALSE(fs::exists(data_ / "never.json")) << "Escape ends the run";

    // A square bracket closes the second line where a brace is due. This run has read no good
    // chart before it, so there is none to play on with, and it ends with code 1 and the place of
    // the mistake.
    WriteText(level_ / "chart.json", "{\"judgeLineList\": [\n  {\"bpm\": []]}");
    const Outcome broken = RunTool({"preview", level_.string(), "--headless", "--script", script.string(),
                                    "--data-dir", data_.string()});
    EXPECT_EQ(broken.code, 1);
    EXPECT_NE(broken.err.find("chart.json, line 2, column "), std::string::npos) << broken.err;
}

TEST(PreviewScript, StepsAndTheMistakesNamed) {
    const std::vector<PreviewStep> steps = ParsePreviewScript(
        R"({"steps": [{"at": 0, "key": "Right", "shift": true}, {"at": 0, "key": ","}, {"at": 1, "wait": "reading"},)"
        R"( {"at": 1, "state": "s.json"}, {"at": 2.5, "screenshot": "a.png"}, {"at": 3, "key": "l"}]})");
    using K = PreviewStep::Kind;
    // Steps may share a time and keep their order, as the two at 0 and the two at 1 do. Keys can
    // be given by name, by their character or in lower case.
    const std::vector<PreviewStep> expected = {
        {0, K::Key, KeyCode::RightArrow, true, ""},          {0, K::Key, KeyCode::Comma, false, ""},
        {1, K::WaitForReading, KeyCode::None, false, ""},    {1, K::State, KeyCode::None, false, "s.json"},
        {2.5, K::Screenshot, KeyCode::None, false, "a.png"}, {3, K::Key, KeyCode::L, false, ""},
    };
    EXPECT_EQ(steps, expected);
    // The messages are searched for as parts of the error text and name the step by its index. A
    // time earlier than the step before is refused, and a step with two actions gets the same
    // message as one with none.
    const std::pair<const char*, const char*> mistakes[] = {
        {"[", "not valid JSON"},
        {R"({"keys": []})", "steps: missing"},
        {R"({"steps": [{"key": "L"}]})", "steps[0].at"},
        {R"({"steps": [{"at": 2, "key": "L"}, {"at": 1, "key": "L"}]})", "steps[1].at"},
        {R"({"steps": [{"at": 1, "key": "L", "state": "s.json"}]})", "steps[0]: expected one of"},
        {R"({"steps": [{"at": 1}]})", "steps[0]: expected one of"},
        {R"({"steps": [{"at": 1, "key": "F13"}]})", "steps[0].key: unknown key \"F13\""},
        {R"({"steps": [{"at": 1, "wait": "music"}]})", "steps[0].wait"},
    };
    for (const auto& [text, message] : mistakes) {
        try {
            ParsePreviewScript(text);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << text << " was taken";
        } catch (const ChartFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << ": " << e.what();
        }
    }
}

TEST(PreviewControl, OnlyTheLevelsOwnFilesAreFollowed) {
    const fs::path level = fixtures::TempFolder("preview-names");
    // The one name here with something on disk behind it; the files are judged though they do not
    // exist.
    fs::create_directories(level / "textures");
    // Upper-case endings count as well, and it is the last ending that decides: "chart.json~" and
    // "chart.json.tmp-1" are not followed although they contain ".json". The first of these is the
    // backup name SaveFile uses.
    const std::pair<const char*, bool> cases[] = {
        {"chart.json", true},
        {"Chart.PEC", true},
        {"line.csv", true},
        {"Illustration.png", true},
        {"music.OGG", true},
        {"extra.json", true},
        {"info.yml", true},
        {"wobble.glsl", true},
        {"bga.mp4", true},
        {"textures", true},
        {".chart.json.swp", false},
        {"chart.json~", false},
        {"4913", false},
        {"chart.json.tmp-1", false},
        {".git", false},
        {"", false},
    };
    for (const auto& [name, followed] : cases) {
        EXPECT_EQ(PreviewControl::ConcernsLevel(level, name), followed) << name;
    }
    fs::remove_all(level);
}

} // namespace
} // namespace tovi
