// Makes the live notes: one factory per note kind (the scene builder supplies them), and the
// note's chart data, side and line filled in before its creation hook runs.
#pragma once

#include "chart/Chart.hpp"
#include "engine/Component.hpp"
#include "engine/Factory.hpp"
#include "gameplay/NoteJudgement.hpp"

namespace tovi {

class JudgementLine;
class Note;

class NotesManager final : public Behaviour {
public:
    Factory<Note> click;
    Factory<Note> drag;
    Factory<Note> hold;
    Factory<Note> flick;

    // A kind outside the four has no template of its own and is made as a click (with a log
    // warning), as the readers also do with unknown kinds.
    Note& InstantiateNote(NoteType type, const NoteData& data, JudgementLine& judgeline, Direction dir);
};

} // namespace tovi
