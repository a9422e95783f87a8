/*
 * Turns one chart note into a live note on its judgement line. The kind picks a factory, the
 * factory is called with the line's scene object, and the data, side and line are then written
 * into the new note before it is returned.
 */
#include "gameplay/NotesManager.hpp"

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"
#include "gameplay/JudgementLine.hpp"
#include "gameplay/Note.hpp"

#include <stdexcept>

namespace tovi {

Note& NotesManager::InstantiateNote(NoteType type, const NoteData& data, JudgementLine& judgeline,
                                    Direction dir) {
    // Starting from click gives the pointer a target on each path, including the default branch,
    // which only logs.
    const Factory<Note>* factory = &click;
    switch (type) {
    case NoteType::Click:
        break;
    case NoteType::Drag:
        factory = &drag;
        break;
    case NoteType::Hold:
        factory = &hold;
        break;
    case NoteType::Flick:
        factory = &flick;
        break;
    default:
        Log::Warning("A note of kind " + std::to_string(static_cast<int>(type)) + " is made as a click");
        break;
    }
    // The creation hook runs when this batch ends, once the note knows its data and line.
    Engine::AwakeBatch batch;
    Note& note = (*factory)(&judgeline.object());
    note.noteData = data;
    note.direction = dir;
    note.judgeline = Ref<JudgementLine>(judgeline);
    return note;
}

} // namespace tovi
