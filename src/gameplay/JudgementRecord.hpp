// What a note reports when it is judged, and the effects a hold asks for on its way: one record
// each, made by the play field in the order things happened in the frame. The score applies them;
// the hit effects, the health bar and hyper mode read them.
#pragma once

#include "chart/Chart.hpp"
#include "engine/Vector.hpp"
#include "gameplay/NoteJudgement.hpp"

#include <cstdint>

namespace tovi {

class SceneObject;

struct JudgementRecord {
    enum class Kind : uint8_t {
        // The note's grade, scored once; a Miss shows nothing.
        Judged,
        // A hold's head was tapped: an effect of the tap's grade and the tap sound.
        HoldTap,
        // A held hold's effect, every half beat: no sound.
        HoldTick,
        // A hold let go or never tapped breaks the combo at once; its Miss is scored at its end.
        ComboBreak,
    };

    Kind kind{Kind::Judged};
    HitACC grade{HitACC::Perfect};
    NoteType type{NoteType::Click};
    // Hit sound of the note's kind (1 tap, 2 drag, 3 flick; 0 none).
    int soundID{0};
    // The note's line, by index.
    int line{0};
    // The note in chart order: every line's notes above, then below, line after line.
    int note{0};
    // Seconds, now - note time at the tap (> 0 late): a hold's effects and grade carry its
    // head's tap; a combo break and the kinds that do not time a tap give 0.
    float offset{0};
    // Where it happened, in the world.
    Vector3 place;
    // The game time it was decided at: a touch's own time for what a touch decided, the frame's
    // for what the frame's rules did.
    double time{0};
    // The colour of its Perfect and Good effects.
    Color effectTint{1, 1, 1, 1};
};

// Reads the records as the play field makes them. `line` is the scene object of the record's line,
// or nullptr when it has gone.
class JudgementListener {
public:
    virtual void OnJudgement(const JudgementRecord& record, SceneObject* line) = 0;

protected:
    ~JudgementListener() = default;
};

} // namespace tovi
