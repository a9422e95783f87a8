// The input a play judges: touches and keys as events, each at its own game time. Live input
// comes with times on the event clock (the backend's) and is mapped onto game time frame by frame:
// the frame's event-clock reading and its game time are taken together, so an event that came
// s seconds before the frame took its input happened s x rate game seconds before the frame's game
// time (rate: game seconds per second, a practice's speed), and never before the previous frame's
// game time (through a pause the game time stands still, and so does every event's). Touch
// scripts and replays give their events in game time already.
#pragma once

#include "engine/Input.hpp"
#include "engine/Vector.hpp"

#include <algorithm>
#include <cstdint>

namespace tovi {

struct PlayInputEvent {
    enum class Source : uint8_t { Touch, Key };
    Source source{Source::Touch};
    // Began, Moved, Ended or Canceled (a key: Began when it goes down, Ended when it comes up).
    TouchPhase phase{TouchPhase::Began};
    // The touch's id, or the key's (any number that tells keys apart).
    int id{0};
    // Game time once mapped; the event clock's for live input until then.
    double time{0};
    // A touch's place: its pixel as read and its place in the world as the play camera sees it.
    Vector2 pixel;
    Vector3 world;
    // A press that is its own flick (a key's, or a replayed key's touch).
    bool pressFlick{false};
};

// The frame's pair of readings that maps the event clock onto game time.
struct EventClockMap {
    // The event clock when the frame took its input, and the game time of the frame.
    double eventNow{0};
    double gameNow{0};
    // The previous frame's game time: nothing of this frame happened before it.
    double gamePrevious{0};
    double rate{1};

    double GameTime(double eventTime) const {
        const double t = gameNow - (eventNow - eventTime) * rate;
        return std::clamp(t, std::min(gamePrevious, gameNow), gameNow);
    }
};

} // namespace tovi
