// Play in a skin made by the tests: every note kind plain and simultaneous, holds of three
// lengths with each way of putting them together, the hit-effect sheet at three moments tinted
// and not (all compared with stored pictures), the pack's hit sounds heard at the notes' times
// and its result music looped; packs that cannot be used listed with why and played around; a
// pack and a chart pack imported side by side; the skin setting and the run's own choice.
#include "../audio/ReadSound.hpp"
#include "../ui/SkinFixture.hpp"
#include "PlayPictures.hpp"
#include "RunTool.hpp"
#include "app/PlaySession.hpp"
#include "effects/HitEffectManager.hpp"
#include "engine/ImageFile.hpp"
#include "engine/SceneObject.hpp"
#include "engine/audio/AudioSettings.hpp"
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
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using fixtures::MakeNote;

// One still line. At 3 s the four kinds together (their simultaneous forms); each of the three
// other kinds alone a little later; three holds of 0.1, 0.3 and 0.6 s after them.
Chart SkinChart() {
    JudgeLineSet line = fixtures::StillLine(-3.5f);
    const NoteType kinds[] = {NoteType::Click, NoteType::Drag, NoteType::Flick, NoteType::Hold};
    for (int i = 0; i < 4; ++i) {
        // The four notes stand 2.6 apart, at -7.5, -4.9, -2.3 and 0.3. Only the hold gets a
        // length.
        line.notesAbove.push_back(MakeNote(kinds[i], 3.0, -7.5f + 2.6f * static_cast<float>(i),
                                           kinds[i] == NoteType::Hold ? 0.3 : 0));
    }
    for (int i = 0; i < 3; ++i) {
        // At 3.2, 3.25 and 3.3 s, in the columns of the first three notes. No two share a time, so
        // they appear in their plain form.
        line.notesAbove.push_back(MakeNote(kinds[i], 3.2 + 0.05 * i, -7.5f + 2.6f * static_cast<float>(i)));
    }
    const double holds[] = {0.1, 0.3, 0.6};
    for (int i = 0; i < 3; ++i) {
        // The holds begin at 3.35, 3.40 and 3.45 s and end at 3.45, 3.70 and 4.05 s. The moments
        // at which pictures are taken depend on these times.
        line.notesAbove.push_back(
            MakeNote(NoteType::Hold, 3.35 + 0.05 * i, 2.9f + 2.3f * static_cast<float>(i), holds[i]));
    }
    return testing::OneLineChart(std::move(line), 6);
}

// Gives each test a level with the chart above and options that ask for a skin by name. The pack
// itself is not written here: a test calls UseSkin, or fills the skins folder itself, before it
// starts a session.
class SkinPlay : public testing::PlayPictures {
protected:
    void SetUp() override {
        MakeLevel("tovi-skin-", "Skin Check", SkinChart(), 5);
        options_.skin = "Test Skin";
    }

    // The pack in the library as the only skin called "Test Skin".
    void UseSkin(const test::SkinOptions& skin) {
        // The whole folder is emptied first, so that no file of the previous variant is left and
        // no second pack can answer to the same name.
        fs::remove_all(data_ / "Skins");
        test::WriteSkin(data_ / "Skins" / "test-skin", skin);
    }
};

TEST_F(SkinPlay, NotesAndHoldsWearThePack) {
    struct Variant {
        const char* name;
        bool repeat;
        bool compact;
        bool keepHead;
        // The notes on their way, and the holds being held.
        const char* coming;
        // A null name means that no picture is taken at that moment for this variant.
        const char* held;
    };
    // The first variant has all three switches off and each of the others turns on just one, so a
    // changed picture points to a single switch.
    const Variant variants[] = {
        {"stretched", false, false, false, "skin-notes", "skin-held"},
        {"repeated", true, false, false, "skin-holds-repeat", nullptr},
        {"compact", false, true, false, "skin-holds-compact", nullptr},
        {"kept head", false, false, true, nullptr, "skin-held-keephead"},
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        test::SkinOptions skin;
        skin.holdRepeat = variant.repeat;
        skin.holdCompact = variant.compact;
        skin.holdKeepHead = variant.keepHead;
        UseSkin(skin);
        PlaySession session(options_);
        // This is 0.15 s before the first notes are due, so all of them are still on their way.
        PlayUntil(session, 2.85);
        if (variant.coming != nullptr) {
            Shoot(session, variant.coming);
        }
        // By now the holds that ended at 3.30 and 3.45 s are over, while the two that last until
        // 3.70 and 4.05 s are being held.
        PlayUntil(session, 3.62);
        if (variant.held != nullptr) {
            Shoot(session, variant.held);
        }
        // A session reports a pack it cannot use in its messages, so an empty list shows that the
        // pack was taken. The text after the check is evaluated only when it fails, so front is
        // not called on an empty list.
        EXPECT_TRUE(session.messages().empty()) << session.messages().front();
    }
    ExpectGoldens();
}

TEST_F(SkinPlay, TheHitEffectSheetPlaysOnceTintedOrNot) {
    struct Variant {
        const char* name;
        bool tinted;
    };
    for (const Variant variant : {Variant{"tinted", true}, Variant{"plain", false}}) {
        SCOPED_TRACE(variant.name);
        test::SkinOptions skin;
        skin.hitFxTinted = variant.tinted;
        // The plain sheet also turns with its line and has no sparks.
        skin.hitFxRotate = !variant.tinted;
        skin.hideParticles = !variant.tinted;
        // Frames a little larger than the note pictures' pixels, so their numbers read.
        skin.hitFxScale = 2.5;
        UseSkin(skin);
        PlaySession session(options_);
        // The chart's first note comes at 3 s, so the effects seen here are only the ones this
        // test starts itself.
        PlayUntil(session, 1.0);
        HitEffectManager* effects = HitEffectManager::instance();
        ASSERT_NE(effects, nullptr);
        SceneObject& tilted = SceneObject::Create("TiltedLine");
        // The line is tilted so that a sheet that turns with its line can be told from one that
        // does not.
        tilted.SetLocalRotation(30);
        // The three effects stand side by side, at -5, 0 and 5, so that one picture shows all the
        // judgements.
        effects->ShowEffect(HitACC::Perfect, {-5, 0, 0}, &tilted, 0, NoteType::Click);
        effects->ShowEffect(HitACC::Good, {0, 0, 0}, &tilted, 0, NoteType::Click);
        effects->ShowEffect(HitACC::Bad, {5, 0, 0}, &tilted, 0, NoteType::Flick);
        // 0.4 s of 8 frames: the second, the fifth and the eighth.
        const std::pair<int, const char*> moments[] = {{10, "0.08s"}, {30, "0.31s"}, {9, "0.38s"}};
        for (const auto& [frames, at] : moments) {
            // The counts are steps from one picture to the next: 10, then 40, then 49 frames in
            // all. The time in the list serves only to name the picture.
            session.RunFrames(frames);
            Shoot(session, std::string("skin-effects-") + variant.name + "-" + at);
        }
        // Played once: gone once its 0.4 s are over.
        session.RunFrames(8);
        EXPECT_EQ(effects->shownEffects(), 1) << "only the Bad's half second is left";
        // The line was made by the test, not by the play, so the test removes it as well.
        Destroy(tilted);
    }
    ExpectGoldens();
}

// Energy of the sound at `hz` over `frames` frames from `from` (right channel), by Goertzel.
double EnergyAt(const test::Sound& sound, long from, long frames, double hz) {
    // The angle the tone advances per sample. The loop feeds each sample into a resonator tuned to
    // it, which builds up only if the sound holds that frequency.
    const double w = 2 * std::numbers::pi * hz / sound.sampleRate;
    double s1 = 0;
    double s2 = 0;
    // The range is cut at the end of the sound, so a start beyond it gives an energy of 0 rather
    // than a read out of bounds.
    for (long f = from; f < from + frames && f < sound.Frames(); ++f) {
        const double s = sound.samples[static_cast<size_t>(f) * 2 + 1] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // The squared strength of the tone, whatever its phase. It grows with the number of frames, so
    // only ranges of equal length may be compared.
    return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
}

TEST_F(SkinPlay, ThePacksSoundsAreHeardAtTheNotesTimesAndItsMusicLoopsOnTheResultScreen) {
    JudgeLineSet line = fixtures::StillLine(-2);
    line.notesAbove = {MakeNote(NoteType::Click, 1.0, -3), MakeNote(NoteType::Drag, 1.5, 0),
                       MakeNote(NoteType::Flick, 2.0, 3)};
    Chart chart;
    chart.judgeLineList = {line};
    chart.numOfNotes = 3;
    // Replaces the chart written by the fixture. The stream is a temporary that closes at the end
    // of the statement, so the file is complete before a session reads it.
    std::ofstream(level_ / "chart.json") << ChartWriter::WriteChart(chart);
    fixtures::WriteMarkerMusic(level_ / "music.wav", 2.5);
    UseSkin({});
    // A small buffer and a high frame rate keep the possible delay of a hit sound short; the slack
    // allowed further down is worked out from both.
    options_.dspBuffer = 256;
    options_.fps = 120;
    options_.wavOut = (data_ / "heard.wav").string();
    long resultOpened = 0;
    {
        PlaySession session(options_);
        // Also ends when the play fails, which would otherwise leave the loop running.
        while (!session.finished() && !session.failed()) {
            session.RunFrame();
        }
        // The sound clock turned into a count of sample frames, used below as the place in the
        // recording where the result screen begins.
        resultOpened = std::lround(AudioSettings::DspTime() * fixtures::kRate);
        // Three seconds of the result screen: the second-long music is looping.
        session.RunFrames(360);
        // The 360 frames at 120 a second reach beyond the last moment examined below, 2.4 s plus a
        // twentieth.
        const SceneObject* over = SceneObject::Find("OverUI");
        ASSERT_NE(over, nullptr);
        const auto* screen = over->GetComponent<OverUI>();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->audioSource.Loop());
        EXPECT_TRUE(screen->audioSource.IsPlaying());
    }
    // Read only after the session has gone out of scope, so that the recording has been closed.
    const test::Sound heard = test::ReadSound(data_ / "heard.wav");
    ASSERT_EQ(heard.sampleRate, fixtures::kRate);
    long musicStart = -1;
    std::vector<long> onsets;
    // Starts above the threshold of 4800, so the very first sound counts as an onset even without
    // silence before it.
    long quiet = 10000;
    // Stops where the result screen opens, because its music would otherwise be taken for another
    // hit.
    for (long f = 0; f < std::min<long>(heard.Frames(), resultOpened); ++f) {
        const float left = heard.samples[static_cast<size_t>(f) * 2];
        const float right = heard.samples[static_cast<size_t>(f) * 2 + 1];
        // The music is found by the difference between the channels and the hits by the right
        // channel alone. This works only as long as the marker music leaves the right channel
        // silent.
        if (musicStart < 0 && std::abs(left - right) > 0.2f) {
            musicStart = f;
        }
        if (std::abs(right) > 1e-3f) {
            // A wave passes through zero many times within one tone. Asking for a long silence
            // first keeps those moments from counting as new hits.
            if (quiet > 4800) {
                onsets.push_back(f);
            }
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    ASSERT_GE(musicStart, 0);
    // Must stop the test on failure, since the loop below reads three onsets by index.
    ASSERT_EQ(onsets.size(), 3U);
    // A frame and a buffer after the note's time, each in its own tone: the drag's, recorded at
    // another rate, at its own pitch.
    const long slack = fixtures::kRate / 120 + 256;
    const double times[] = {1.0, 1.5, 2.0};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Times are counted from where the music is heard and not from the start of the recording,
        // so whatever comes before the music does not matter.
        const long expected = musicStart + std::lround(times[i] * fixtures::kRate);
        EXPECT_GE(onsets[i], expected);
        EXPECT_LE(onsets[i], expected + slack);
        // A twentieth of a second, used for all three tones so that their energies can be
        // compared.
        const long window = fixtures::kRate / 20;
        const double own = EnergyAt(heard, onsets[i], window, test::kToneHz[i]);
        for (size_t other = 0; other < 3; ++other) {
            if (other != i) {
                // The note's own tone must carry more than twenty times the energy of either other
                // one, which a swapped sound would fail.
                EXPECT_GT(own, 20 * EnergyAt(heard, onsets[i], window, test::kToneHz[other]));
            }
        }
    }
    // The music is still sounding after more than one pass.
    for (const double after : {0.5, 1.6, 2.4}) {
        const long at = resultOpened + std::lround(after * fixtures::kRate);
        // The ending's tone is weighed against an arbitrary other frequency in the same stretch,
        // so plain noise would not pass. At 1.6 and 2.4 s the second-long music is in its second
        // and third pass.
        EXPECT_GT(EnergyAt(heard, at, fixtures::kRate / 20, test::kEndingHz),
                  20 * EnergyAt(heard, at, fixtures::kRate / 20, 1000))
            << after << " s into the result screen";
    }
}

// The JSON object of the listed skin whose file is `file`, as text.
std::string ListedSkin(const std::string& json, const std::string& file) {
    // Finds the entry by its file field, then goes back to the nearest opening brace and on to the
    // next closing one. This relies on an entry holding no braces of its own.
    const size_t at = json.find("\"file\":\"" + file + "\"");
    if (at == std::string::npos) {
        // An empty result also contains no problem, so callers check for the name too before they
        // trust that a problem is absent.
        return {};
    }
    const size_t begin = json.rfind('{', at);
    return json.substr(begin, json.find('}', at) - begin + 1);
}

size_t FilesBelow(const fs::path& folder) {
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // A link to a file counts as a file, so the pack with a linked picture adds to the count
        // like the others.
        count += entry.is_directory() ? 0 : 1;
    }
    return count;
}

TEST_F(SkinPlay, PacksThatCannotBeUsedAreListedWithWhyAndPlayGoesOnInTheOwnLook) {
    const fs::path skins = data_ / "Skins";
    // A pack starts out whole and breakIt then spoils one thing in it, so the problem listed can
    // come only from that.
    struct Broken {
        const char* folder;
        const char* problem;
        std::function<void(const fs::path&)> breakIt;
    };
    // In the tall atlas the two ends take 60 + 70 = 130 px of a picture 120 px tall. The huge
    // picture is a single pixel wider than the limit.
    const Broken cases[] = {
        {"missing-picture", "missing-picture: flick_mh.png is missing",
         [](const fs::path& pack) { fs::remove(pack / "flick_mh.png"); }},
        {"tall-atlas", "tall-atlas: holdAtlas [60, 70] leaves no body in hold.png, which is 120 px tall",
         [](const fs::path& pack) { test::ReplaceInfoLine(pack, "holdAtlas: [60, 70]"); }},
        {"zero-sheet", "zero-sheet: info.yml: hitFx needs at least one column and one row, not [0, 7]",
         [](const fs::path& pack) { test::ReplaceInfoLine(pack, "hitFx: [0, 7]"); }},
        {"huge-picture", "huge-picture: click.png: ",
         [](const fs::path& pack) {
             test::WriteFile(pack / "click.png",
                             EncodePng(test::Filled(kMaxImageSide + 1, 1, test::kClickColour)));
         }},
        {"not-a-map", "not-a-map: info.yml is not a YAML mapping",
         [](const fs::path& pack) { test::WriteFile(pack / "info.yml", "- hitFx\n- holdAtlas\n"); }},
        {"wrong-type", "wrong-type: info.yml: hitFxScale is not a number",
         [](const fs::path& pack) { test::ReplaceInfoLine(pack, "hitFxScale: large"); }},
        {"outside", "outside: click.png leads outside the pack",
         [this](const fs::path& pack) {
             // The link leads to a picture from a complete pack, so the only thing wrong with it
             // is where it lies.
             test::WriteSkin(root_ / "elsewhere");
             fs::remove(pack / "click.png");
             fs::create_symlink(root_ / "elsewhere" / "click.png", pack / "click.png");
         }},
    };
    test::WriteSkin(skins / "good", test::Named("Good"));
    for (const Broken& broken : cases) {
        test::WriteSkin(skins / broken.folder, test::Named(broken.folder));
        broken.breakIt(skins / broken.folder);
    }
    // Counted after the packs were broken and before anything reads them. At the end exactly one
    // file fewer is expected, the one this test removes itself.
    const size_t files = FilesBelow(skins);
    const Outcome listed = RunTool({"skins", "--json", "--data-dir", data_.string()});
    ASSERT_EQ(listed.code, 0) << listed.err;
    // The program's own look is listed without a file, and it is the chosen one as no setting has
    // been stored yet.
    EXPECT_NE(listed.out.find("{\"name\":\"Default\",\"file\":null,\"chosen\":true}"), std::string::npos);
    const std::string good = ListedSkin(listed.out, "good");
    EXPECT_NE(good.find("\"name\":\"Good\""), std::string::npos) << good;
    EXPECT_EQ(good.find("problem"), std::string::npos) << good;
    for (const Broken& broken : cases) {
        const std::string entry = ListedSkin(listed.out, broken.folder);
        // The searched text has no closing quote, so a case may give just the beginning of its
        // problem, as the huge picture does.
        EXPECT_NE(entry.find(std::string("\"problem\":\"") + broken.problem), std::string::npos)
            << broken.folder << ": " << entry;
    }

    // A chosen pack that breaks later: the play says why and wears the program's own look.
    ASSERT_EQ(RunTool({"settings", "ResourcePack", "Good", "--data-dir", data_.string()}).code, 0);
    fs::remove(skins / "good" / "hit_fx.png");
    // With no skin named for the run, the stored setting decides.
    options_.skin.reset();
    // The session and the last check must read the same file that the settings command wrote to.
    Prefs::UseFile(data_ / "settings.sqlite");
    {
        PlaySession session(options_);
        EXPECT_TRUE(session.RunToEnd());
        EXPECT_TRUE(session.finished());
        const std::vector<std::string>& messages = session.messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
            return message.find("good: hit_fx.png is missing; playing with the program's own look") !=
                   std::string::npos;
        })) << (messages.empty() ? std::string("no message") : messages.front());
    }
    // Nothing was deleted on the way, and the choice stays for when the pack is mended.
    EXPECT_EQ(FilesBelow(skins), files - 1);
    EXPECT_EQ(Prefs::GetString("ResourcePack"), "Good");
}

TEST_F(SkinPlay, ImportTakesASkinAndAChartPackSideBySide) {
    test::WriteSkin(root_ / "incoming" / "neon", test::Named("Neon"));
    const fs::path song = root_ / "incoming" / "song";
    fs::create_directories(song);
    std::ofstream(song / "chart.json") << ChartWriter::WriteChart(SkinChart());
    fixtures::WriteMarkerMusic(song / "song.wav", 1);
    std::ofstream(song / "info.yml") << "name: Song\nchart: chart.json\nmusic: song.wav\n";

    // Both folders go into one command, and each must end up in the library that fits its content.
    const Outcome imported = RunTool(
        {"import", (root_ / "incoming" / "neon").string(), song.string(), "--data-dir", data_.string()});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_NE(imported.out.find((data_ / "Skins" / "neon").string()), std::string::npos) << imported.out;
    EXPECT_NE(imported.out.find((data_ / "Tracks" / "song").string()), std::string::npos) << imported.out;
    // Import copies: the folders it was given keep their files.
    EXPECT_TRUE(fs::exists(root_ / "incoming" / "neon" / "info.yml"));
    EXPECT_TRUE(fs::exists(song / "chart.json"));
    EXPECT_FALSE(fs::exists(data_ / "Tracks" / "neon"));
    EXPECT_FALSE(fs::exists(data_ / "Skins" / "song"));
    const Outcome skins = RunTool({"skins", "--json", "--data-dir", data_.string()});
    EXPECT_NE(ListedSkin(skins.out, "neon").find("\"name\":\"Neon\""), std::string::npos) << skins.out;
    const Outcome levels = RunTool({"levels", "--json", "--data-dir", data_.string()});
    EXPECT_NE(levels.out.find("\"title\":\"Song\""), std::string::npos) << levels.out;
    // The skin must not turn up as a level either.
    EXPECT_EQ(levels.out.find("Neon"), std::string::npos) << levels.out;
}

TEST_F(SkinPlay, TheSettingTakesASkinsNameAndARunsChoiceIsNeverStored) {
    UseSkin(test::Named("Test Skin"));
    const std::string data = data_.string();
    const Outcome stored = RunTool({"settings", "ResourcePack", "Test Skin", "--data-dir", data});
    EXPECT_EQ(stored.code, 0) << stored.err;
    EXPECT_EQ(stored.out, "ResourcePack = Test Skin\n");
    // A name that no skin bears is refused with exit code 1. The listing checked next shows that
    // the earlier choice is still stored.
    const Outcome unknown = RunTool({"settings", "ResourcePack", "Nobody", "--data-dir", data});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("ResourcePack: \"Nobody\" is not a skin"), std::string::npos) << unknown.err;
    EXPECT_NE(
        RunTool({"settings", "--data-dir", data}).out.find("ResourcePack = Test Skin (default Default)"),
        std::string::npos);
    // Puts the setting back to the default so that the skin of the next run differs from it.
    // Otherwise a run that wrongly stored its choice would go unnoticed.
    EXPECT_EQ(RunTool({"settings", "ResourcePack", "Default", "--data-dir", data}).out,
              "ResourcePack = Default\n");

    // The run's own skin leaves the stored one as it was, and an unknown one stops the run.
    const Outcome played = RunTool({"play", level_.string(), "--headless", "--autoplay", "--skin",
                                    "Test Skin", "--data-dir", data, "--json"});
    EXPECT_EQ(played.code, 0) << played.err;
    EXPECT_NE(RunTool({"settings", "--data-dir", data}).out.find("ResourcePack = Default"),
              std::string::npos);
    const Outcome refused = RunTool(
        {"play", level_.string(), "--headless", "--autoplay", "--skin", "Nobody", "--data-dir", data});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("\"Nobody\" is not a skin"), std::string::npos) << refused.err;
    // The unknown name must stop the rendering before the video file is created.
    const Outcome video = RunTool({"render", level_.string(), "-o", (root_ / "play.mp4").string(), "--skin",
                                   "Nobody", "--quiet", "--data-dir", data});
    EXPECT_EQ(video.code, 1);
    EXPECT_NE(video.err.find("\"Nobody\" is not a skin"), std::string::npos) << video.err;
    EXPECT_FALSE(fs::exists(root_ / "play.mp4"));
}

TEST_F(SkinPlay, TheOwnLookWrittenOutIsAPackThatPlaysLikeIt) {
    const fs::path exported = root_ / "template";
    const Outcome written = RunTool({"skins", "export", exported.string(), "--data-dir", data_.string()});
    ASSERT_EQ(written.code, 0) << written.err;
    // The folder now holds the first export, so a second one is refused rather than mixed with it.
    const Outcome again = RunTool({"skins", "export", exported.string(), "--data-dir", data_.string()});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("is not an empty folder; nothing was written"), std::string::npos) << again.err;
    // Sessions look for skins in the library, so the export is imported before it can be worn.
    ASSERT_EQ(RunTool({"import", exported.string(), "--data-dir", data_.string()}).code, 0);
    const Outcome listed = RunTool({"skins", "--json", "--data-dir", data_.string()});
    const std::string entry = ListedSkin(listed.out, "template");
    EXPECT_NE(entry.find("\"name\":\"template\""), std::string::npos) << listed.out;
    EXPECT_EQ(entry.find("problem"), std::string::npos) << entry;
    // Being usable is not enough: the program must have no remark about a pack it wrote itself.
    EXPECT_NE(entry.find("\"warnings\":[]"), std::string::npos) << entry;

    // Its notes on their way look as the program's own do.
    options_.skin = "template";
    {
        // The two sessions run one after the other to the same moment, so the skin is the only
        // option that differs between the pictures.
        PlaySession session(options_);
        PlayUntil(session, 2.85);
        session.SaveScreenshot((root_ / "template.png").string());
    }
    options_.skin = "Default";
    {
        PlaySession session(options_);
        PlayUntil(session, 2.85);
        session.SaveScreenshot((root_ / "own.png").string());
    }
    const testing::Difference difference =
        testing::Compare(LoadPicture(root_ / "template.png"), LoadPicture(root_ / "own.png"), 48);
    // The pictures need not match exactly, but the differing share must stay below one hundredth.
    EXPECT_LT(difference.share, 0.01) << difference.share;
    // On failure both pictures are copied to the working directory so that they can be looked at,
    // replacing those of an earlier failure.
    if (difference.share >= 0.01) {
        fs::copy_file(root_ / "template.png", fs::current_path() / "template.actual.png",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(root_ / "own.png", fs::current_path() / "own.actual.png",
                      fs::copy_options::overwrite_existing);
    }
}

} // namespace
} // namespace tovi
