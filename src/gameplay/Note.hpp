// A live note on its judgement line: it places itself at the scrolled distance to its time,
// shows or hides itself, opens itself for touch judgement while it can be hit, and, once judged,
// reports its grade, asks for its effect and sound and goes. A note not hit in time fades and
// counts as a miss. The kinds (Click, Drag, Flick, Hold) fill in the hooks.
#pragma once

#include "chart/Chart.hpp"
#include "engine/Component.hpp"
#include "engine/SpriteRenderer.hpp"
#include "gameplay/Finger.hpp"
#include "gameplay/NoteJudgement.hpp"

#include <memory>

namespace tovi {

class JudgementLine;

class Note : public Behaviour {
public:
    using HitACC = tovi::HitACC;
    using Direction = tovi::Direction;

    NoteType type{NoteType::Click};
    Direction direction{Direction::Above};
    NoteData noteData;
    // Hit-sound id of the kind (1 tap, 2 drag, 3 flick; 0 plays nothing).
    int noteSoundID{0};
    // The picture used when another note falls on the same time.
    std::shared_ptr<const Sprite> HighLight;
    Ref<SpriteRenderer> thisRenderer;
    Ref<JudgementLine> judgeline;
    bool isRegistered{false};

    void Awake() override;
    void Start() override;
    void Update() override;

    virtual void OnNoteStart() {}
    // Name, colour, scale; runs at creation and again on the first active frame.
    virtual void Initialize();
    virtual void SetNoteHighLight();
    virtual float CalculateNotePosY();
    virtual float CalculateDistance();
    virtual void SetNotePosition();
    virtual void SetNoteVisible();
    virtual void ChangeToMissColor();
    virtual void UpdateNoteMiss();
    virtual void OnNoteUpdate() {}
    virtual HitACC JudgeNote() { return HitACC::Perfect; }
    virtual bool RightInput(const Finger& finger);
    virtual void HitNote(Finger& finger);
    virtual void UpdateJudgeNote() {}
    virtual void AddToNearJudgeNotes();
    virtual void RemoveNearJudgeNotes();

    // The single exit of a judged note: scores it, asks for the effect, and destroys it. A note
    // is judged once; later calls are ignored.
    void Hit(HitACC acc, float offset);
    // Breaks the combo and spoils the full combo; the note leaves its line's open list.
    void MissNote();

    // Whether more than one note of the chart (this one included) lies within 0.001 s of time.
    static bool HLNote(double time);

    // d = now - time: negative early, positive late.
    double Offset() const;
    // (noteSize + NoteSizeOffset): the scale every note picture takes.
    static float NoteScale();

protected:
    bool judged_{false};
};

} // namespace tovi
