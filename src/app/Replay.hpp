// A replay file: a touch script with a header saying what it was played under.
//
//   {"replay": {"format": 2, "version": "0.3.0", "chartMd5": "…", "musicOffset": 0, "noteSize": 0.055,
//               "speed": 1, "hyper": false, "fps": 120, "keyboard": false,
//               "practice": {"from": 20, "to": 30, "speed": 0.75},      (a practice's section only)
//               "result": {"score": 1000000, "perfect": 12, …}},
//    "touches": [{"time": 2.0013, "slot": 0, "phase": "began", "x": 0.0, "y": -3.0}, …],
//    "keys": [{"time": 2.5, "key": "F", "action": "down"}, …]}
//
// The touches are in game time and world units, as any touch script's, each at the time its
// event happened (format 2), so a playback at any frame rate judges every touch as it was
// judged; a key played as a finger is recorded as the key, and a playback puts it on its note
// again. Format 1 (older replays) held what each frame saw at the frame's game time, a key as the
// touch it became: played back at its frame rate, it judges every touch on the frame it was made
// on. The header holds the settings that change judgement or where notes are (the music offset,
// note size, playback speed, hyper mode) and the frame rate of the play.
#pragma once

#include "app/PlayResult.hpp"
#include "app/TouchScript.hpp"
#include "play/PracticeOptions.hpp"

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace tovi {

struct ReplayTouch;
struct ReplayKey;

struct ReplayHeader {
    // What this version writes, and the oldest it reads.
    static constexpr int kFormat = 2;
    static constexpr int kOldestFormat = 1;

    int format{kFormat};
    std::string version;
    std::string chartMd5;
    // "MusicOffset" as stored (seconds) and "NoteSize".
    float musicOffset{0};
    float noteSize{0.055f};
    float speed{1};
    bool hyper{false};
    int fps{120};
    // Played with keys as fingers (format 2 holds the keys; format 1 the touches they became).
    bool keyboard{false};
    // The section of a practice, played once: a looped practice's replay holds its last pass.
    std::optional<PracticeOptions> practice;
    // What the play came to.
    PlayResult result;
};

struct Replay {
    ReplayHeader header;
    TouchScript script;
};

// The whole file as written (format 2): the header, the touches and the keys.
std::string FormatReplay(const ReplayHeader& header, std::span<const ReplayTouch> touches,
                         std::span<const ReplayKey> keys = {});

// Reads a replay file. Raises FileError naming the file when it cannot be read, when it is not a
// replay ("not a replay: ..."), or when it is damaged (its JSON, its header or its touches).
Replay ReadReplay(const std::filesystem::path& file);

// The recorded result's fields that a playback must reproduce, compared: empty when they agree,
// else the first that differs ("score 990000, recorded 1000000").
std::string CompareReplayResult(const PlayResult& recorded, const PlayResult& played);

} // namespace tovi
