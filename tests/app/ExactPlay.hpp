// A headless play on an exact clock, driven frame by frame with a touch script: 128 frames a
// second and a buffer of 375 samples at 48 kHz move the DSP clock by exactly 1/128 s a frame, so
// every frame's game time is a whole number of frames (exact in binary), a touch lands on the
// frame chosen for it, and a note can sit at an exact offset from that frame. Every judgement is
// recorded with the game time of the frame that made it, and with its own offset and moment.
#pragma once

#include "PlayFixtures.hpp"
#include "app/PlaySession.hpp"
#include "engine/prefs/Prefs.hpp"
#include "play/LevelController.hpp"
#include "play/OverUI.hpp"
#include "play/PauseGame.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tovi::fixtures {

constexpr int kFps = 128;
constexpr int kBuffer = 375;
constexpr double kFrame = 1.0 / kFps;

// Game time of frame n of the play.
constexpr double Frame(int n) {
    return n * kFrame;
}

// The first frame more than 0.18 s after a note at `time` anywhere: the frame it is missed on.
inline double MissFrame(double time) {
    auto frame = static_cast<int>(std::floor(time * kFps));
    while (!(time - Frame(frame) < -0.18)) {
        ++frame;
    }
    return Frame(frame);
}

struct TouchEvent {
    double time;
    int slot;
    const char* phase;
    float x;
    float y{-3};
};

// A key going "down" or "up", or the operating system's "repeat" while it is held.
struct KeyEvent {
    double time;
    const char* key;
    const char* action;
};

// A key pressed on the frame at `time` and let go `held` seconds later.
inline std::vector<KeyEvent> KeyPress(double time, const char* key, double held = kFrame) {
    return {{time, key, "down"}, {time + held, key, "up"}};
}

inline std::string TouchScriptJson(const std::vector<TouchEvent>& events,
                                   const std::vector<KeyEvent>& keys = {}) {
    std::string text = "{\"keys\":[";
    for (size_t i = 0; i < keys.size(); ++i) {
        char entry[200];
        std::snprintf(entry, sizeof entry, "%s{\"time\":%.17g,\"key\":\"%s\",\"action\":\"%s\"}",
                      i == 0 ? "" : ",", keys[i].time, keys[i].key, keys[i].action);
        text += entry;
    }
    text += "],\"touches\":[";
    for (size_t i = 0; i < events.size(); ++i) {
        const TouchEvent& e = events[i];
        char entry[200];
        std::snprintf(entry, sizeof entry,
                      "%s{\"time\":%.17g,\"slot\":%d,\"phase\":\"%s\",\"x\":%.9g,\"y\":%.9g}",
                      i == 0 ? "" : ",", e.time, e.slot, e.phase, e.x, e.y);
        text += entry;
    }
    return text + "]}";
}

// A tap: down on the frame at `time`, up on the next.
inline std::vector<TouchEvent> Tap(double time, float x, int slot = 0) {
    return {{time, slot, "began", x}, {time + kFrame, slot, "ended", x}};
}

struct Judgement {
    double time;
    // "Perfect", "Good early", "Good late", "Bad" or "Miss".
    std::string grade;

    bool operator==(const Judgement&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Judgement& j) {
        return out << j.grade << " at " << j.time;
    }
};

// A judged note's record as the play made it: its grade, the offset it was graded at and the game
// time it was decided at.
struct Graded {
    std::string grade;
    float offset;
    double at;
};

struct PlaySettings {
    bool hyper{false};
    // Another rate than kFps takes a buffer of one frame (48000 / fps samples, rounded down);
    // its frames' game times are then whole frames only to within rounding, or not at all where
    // the buffer is not a whole frame (144 frames a second).
    int fps{kFps};
    bool autoplay{false};
    // Shared by plays that should see each other's stored scores; a folder of its own otherwise.
    std::optional<fs::path> dataDir;
    // Keyboard play (play --keyboard) and the keys of the script, in time order.
    bool keyboard{false};
    std::vector<KeyEvent> keys{};
    // Writes further files into the level folder before the play starts.
    std::function<void(const fs::path&)> fillLevel{};
};

class ExactPlay {
public:
    ExactPlay(const std::string& name, const Chart& chart, double musicSeconds,
              const std::vector<TouchEvent>& touches, PlaySettings settings = {})
        : level_(MakeLevel(name, chart, musicSeconds)),
          data_(settings.dataDir ? *settings.dataDir : TempFolder(name + "-data")),
          ownsData_(!settings.dataDir), fps_(settings.fps) {
        if (settings.fillLevel) {
            settings.fillLevel(level_);
        }
        PlayOptions options = Options(data_);
        options.dspBuffer = settings.fps == kFps ? kBuffer : 48000 / settings.fps;
        options.levelFolder = level_.string();
        options.fps = settings.fps;
        options.hyper = settings.hyper;
        options.autoplay = settings.autoplay;
        options.keyboard = settings.keyboard;
        if (!touches.empty() || !settings.keys.empty()) {
            const fs::path script = data_ / "touches.json";
            std::ofstream(script) << TouchScriptJson(touches, settings.keys);
            options.touches = script.string();
        }
        session_ = std::make_unique<PlaySession>(options);
    }
    ~ExactPlay() {
        session_.reset();
        fs::remove_all(level_);
        if (ownsData_) {
            fs::remove_all(data_);
        }
    }

    PlaySession& session() { return *session_; }
    const std::vector<Judgement>& judged() const { return judged_; }
    // Every judged note's record, in the order the play made them.
    const std::vector<Graded>& graded() const { return graded_; }
    const fs::path& dataDir() const { return data_; }
    const fs::path& levelFolder() const { return level_; }

    // Runs before the recording of every frame, after the frame.
    std::function<void()> afterFrame;

    void RunFrame() {
        session_->RunFrame();
        if (PauseGame::IsStart) {
            const double frames = LevelController::nowTime * fps_;
            if (fps_ == kFps) {
                EXPECT_EQ(frames, std::floor(frames)) << "the clock left whole frames";
            } else if (48000 % fps_ == 0) {
                EXPECT_NEAR(frames, std::round(frames), 1e-6) << "the clock left whole frames";
            }
        }
        if (afterFrame) {
            afterFrame();
        }
        Record();
    }
    // Frames until the play has started and reached game time `time`.
    void RunUntil(double time) {
        for (int i = 0; i < 100000 && !(PauseGame::IsStart && LevelController::nowTime >= time); ++i) {
            RunFrame();
        }
        ASSERT_GE(LevelController::nowTime, time);
    }
    // Frames until the result screen opens.
    void RunToEnd() {
        for (int i = 0; i < 100000 && !session_->finished() && !session_->failed(); ++i) {
            RunFrame();
        }
        ASSERT_TRUE(session_->finished());
    }

private:
    void Record() {
        const LevelController* controller = LevelController::instance();
        if (controller == nullptr) {
            return;
        }
        for (const JudgementRecord& r : controller->field().judgements()) {
            if (r.kind != JudgementRecord::Kind::Judged) {
                continue;
            }
            static const char* const kGrades[] = {"Perfect", "Good", "Bad", "Miss"};
            std::string grade = kGrades[static_cast<size_t>(r.grade)];
            if (r.grade == HitACC::Good) {
                grade += r.offset > 0 ? " late" : " early";
            }
            judged_.push_back({LevelController::nowTime, grade});
            graded_.push_back({grade, r.offset, r.time});
        }
    }

    fs::path level_;
    fs::path data_;
    bool ownsData_;
    int fps_;
    std::unique_ptr<PlaySession> session_;
    std::vector<Judgement> judged_;
    std::vector<Graded> graded_;
};

} // namespace tovi::fixtures
