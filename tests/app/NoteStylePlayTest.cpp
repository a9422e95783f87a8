// The newer per-note and per-line looks in a whole headless play: a note's own hit sound, its
// tint and the tint of its hit effect, and the anchor of a line's picture.
#include "ExactPlay.hpp"
#include "effects/HitEffectManager.hpp"
#include "gameplay/JudgementLine.hpp"
#include "play/LevelController.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tovi {
namespace {

using namespace fixtures;

NoteStyle Sounded(const fs::path& file, Color tint = {1, 1, 1, 1}) {
    NoteStyle style;
    style.hitsound = file.string();
    style.tint = tint;
    return style;
}

bool SameColour(Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
}

TEST(NoteStylePlay, OwnHitSoundsAreLoadedOncePerFileAndPlayedOnTheirHits) {
    // A sound outside the level folder is not used, named by a full path or by climbing to it.
    const fs::path elsewhere = TempFolder("own-sounds-elsewhere");
    WriteMarkerMusic(elsewhere / "c.wav", 0.2);
    // Two styles share a.wav (they differ by tint); a missing and a damaged file keep the usual sound.
    const std::vector<NoteStyle> styles = {Sounded("sounds/a.wav", {1, 0, 0, 1}),
                                           Sounded("sounds/a.wav", {0, 1, 0, 1}),
                                           Sounded("sounds/b.wav"),
                                           Sounded("sounds/missing.wav"),
                                           Sounded("sounds/bad.wav"),
                                           Sounded(elsewhere / "c.wav"),
                                           Sounded(fs::path("..") / elsewhere.filename() / "c.wav")};
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    for (size_t i = 0; i < styles.size(); ++i) {
        line.notesAbove.push_back(MakeNote(NoteType::Click, 1.0 + 0.5 * static_cast<double>(i), 0));
        line.notesAbove.back().style = static_cast<int32_t>(i);
    }
    line.noteStyles = styles;
    chart.numOfNotes = static_cast<int32_t>(line.notesAbove.size());
    chart.judgeLineList = {line};

    ExactPlay play("own-sounds-play", chart, 5, {},
                   {.autoplay = true, .dataDir = {}, .fillLevel = [](const fs::path& level) {
                        // In a folder of their own, so that the level's song stays the only one.
                        fs::create_directories(level / "sounds");
                        WriteMarkerMusic(level / "sounds/a.wav", 0.2);
                        WriteMarkerMusic(level / "sounds/b.wav", 0.2);
                        std::ofstream(level / "sounds/bad.wav") << "not a sound";
                    }});
    const fs::path sounds = play.levelFolder();
    std::set<int> heard;
    play.afterFrame = [&heard] {
        if (const HitEffectManager* manager = HitEffectManager::instance()) {
            for (const auto& [id, players] : manager->soundPool) {
                for (const auto& player : players) {
                    if (player.isPlaying) {
                        heard.insert(id);
                    }
                }
            }
        }
    };
    play.RunToEnd();
    const HitEffectManager* manager = HitEffectManager::instance();
    ASSERT_NE(manager, nullptr);
    const auto id = [&](const char* name) {
        const auto found = manager->customSounds.find(sounds.string() + "/sounds/" + name);
        return found == manager->customSounds.end() ? -1 : found->second;
    };
    const int a = id("a.wav");
    const int b = id("b.wav");
    EXPECT_GE(a, 4);
    EXPECT_GE(b, 4);
    EXPECT_NE(a, b);
    EXPECT_EQ(id("missing.wav"), 0);
    EXPECT_EQ(id("bad.wav"), 0);
    for (const auto& [file, sound] : manager->customSounds) {
        EXPECT_EQ(file.find("c.wav"), std::string::npos) << file;
    }
    // One set of players per file that plays, however many notes use it.
    ASSERT_EQ(manager->soundPool.count(a), 1u);
    EXPECT_EQ(manager->soundPool.at(a).size(), static_cast<size_t>(HitEffectManager::kCustomSoundStreams));
    EXPECT_TRUE(heard.count(a) == 1 && heard.count(b) == 1);
    // The notes whose file cannot be played sound the usual tap.
    EXPECT_EQ(heard.count(1), 1u);
    std::vector<std::string> grades;
    for (const Judgement& j : play.judged()) {
        grades.push_back(j.grade);
    }
    EXPECT_EQ(grades, std::vector<std::string>(styles.size(), "Perfect"));
    fs::remove_all(elsewhere);
}

TEST(NoteStylePlay, NotesAndTheirHitEffectsTakeTheirTints) {
    const Color noteTint{0.2f, 0.6f, 1.0f, 1};
    const Color effectTint{1.0f, 0.25f, 0.5f, 1};
    NoteStyle tinted;
    tinted.tint = noteTint;
    tinted.tintHitEffects = effectTint;
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    // A tinted note at 1 s, a plain one at 2 s: an effect reused after a tinted hit is plain again.
    line.notesAbove = {MakeNote(NoteType::Click, 1.0, -2), MakeNote(NoteType::Click, 2.0, 2)};
    line.notesAbove[0].style = 0;
    line.noteStyles = std::vector<NoteStyle>{tinted};
    chart.numOfNotes = 2;
    chart.judgeLineList = {line};

    ExactPlay play("tints", chart, 3, {}, {.autoplay = true, .dataDir = {}});
    play.RunUntil(0.5);
    LevelController* controller = LevelController::instance();
    ASSERT_NE(controller, nullptr);
    const std::span<const ShownNote> shown = controller->field().shownNotes();
    ASSERT_EQ(shown.size(), 2u);
    for (const ShownNote& note : shown) {
        const Color expected = note.position.x < 0 ? noteTint : Color{1, 1, 1, 1};
        EXPECT_TRUE(SameColour(note.tint, expected)) << note.position.x;
    }

    // The burst's colour over the look's own: read while each effect is on screen.
    const auto burstColours = [] {
        std::vector<SpriteBatch::Item> items;
        HitEffectManager::instance()->DrawBursts(items);
        std::vector<Color> colours;
        for (const SpriteBatch::Item& item : items) {
            colours.push_back(item.color);
        }
        return colours;
    };
    play.RunUntil(1.1);
    const std::vector<Color> first = burstColours();
    // The first burst is gone by then (half a second).
    play.RunUntil(2.1);
    const std::vector<Color> second = burstColours();
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(second.size(), first.size());
    // The untinted burst keeps the look's colour; the tinted one is that colour times the note's.
    const Color plain = second.front();
    for (const Color& c : first) {
        EXPECT_TRUE(
            SameColour(c, {plain.r * effectTint.r, plain.g * effectTint.g, plain.b * effectTint.b, 1}))
            << c.r << " " << c.g << " " << c.b;
    }
    EXPECT_FALSE(SameColour(first.front(), plain));
    play.RunToEnd();
}

TEST(NoteStylePlay, ALinesAnchorPointSitsOnItsPlace) {
    // Lines at several heights, turned by 30 degrees; the default anchor is the picture's centre.
    const std::optional<std::array<float, 2>> anchors[] = {std::nullopt, std::array{0.0f, 0.5f},
                                                           std::array{1.0f, 1.0f}, std::array{0.25f, 0.0f}};
    Chart chart;
    for (size_t i = 0; i < std::size(anchors); ++i) {
        JudgeLineSet line = StillLine(-3.0f + 2.0f * static_cast<float>(i));
        line.rotateEvents = {{{0, 1, 30, 30}}};
        line.anchor = anchors[i];
        chart.judgeLineList.push_back(line);
    }
    chart.judgeLineList[0].notesAbove = {MakeNote(NoteType::Click, 1.0, 0)};
    chart.numOfNotes = 1;

    ExactPlay play("anchors", chart, 2, {}, {.autoplay = true, .dataDir = {}});
    play.RunUntil(0.5);
    const LevelController* controller = LevelController::instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->judgelines.size(), std::size(anchors));
    for (size_t i = 0; i < std::size(anchors); ++i) {
        const JudgementLine* line = controller->judgelines[i].get();
        ASSERT_NE(line, nullptr);
        const SpriteRenderer* picture = line->lineShow.get();
        ASSERT_TRUE(picture != nullptr && picture->sprite) << i;
        const Sprite& sprite = *picture->sprite;
        const std::array<float, 2> anchor = anchors[i].value_or(std::array{0.5f, 0.5f});
        // The anchor point of the picture, in its own object's units, taken to the world.
        const Vector3 point{(anchor[0] - sprite.pivot.x) * sprite.size().x,
                            (anchor[1] - sprite.pivot.y) * sprite.size().y, 0};
        const Vector3 world = picture->object().TransformPoint(point);
        const Vector3 place = line->object().position();
        EXPECT_NEAR(world.x, place.x, 1e-3f) << i;
        EXPECT_NEAR(world.y, place.y, 1e-3f) << i;
        EXPECT_NEAR(line->object().rotation(), 30.0f, 1e-3f) << i;
    }
    play.RunToEnd();
}

} // namespace
} // namespace tovi
