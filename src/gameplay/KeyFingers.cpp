/*
 * Lets keys play as touches by giving each one a resting place, a line and an x along it. Press
 * chooses the place and returns a beginning touch, Follow carries the finger along as the line
 * moves, and Release returns the ending touch at the same place. JudgeControl knows the finger by
 * the key's id plus kKeyIdBase, which all three must use alike.
 */
#include "gameplay/KeyFingers.hpp"

#include "gameplay/LineState.hpp"
#include "gameplay/NoteFrame.hpp"

#include <algorithm>
#include <limits>

namespace tovi {
namespace {

struct Choice {
    size_t line{0};
    int32_t note{-1};
    double time{0};
};

// The line whose centre is nearest the middle of the view.
size_t NearestLine(std::span<const NoteFrame> frames, const std::array<Vector2, 4>& view) {
    Vector2 middle;
    for (const Vector2& corner : view) {
        middle = middle + corner * 0.25f;
    }
    size_t nearest = 0;
    // Starting from infinity lets the first line win at any finite distance; on equal distances
    // the lower index stays. With no frames the result would be 0, a line that does not exist, so
    // Press turns that case away first.
    float best = std::numeric_limits<float>::infinity();
    for (size_t l = 0; l < frames.size(); ++l) {
        const Vector3 centre = frames[l].Place(0, 0);
        const float dx = centre.x - middle.x;
        const float dy = centre.y - middle.y;
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = l;
        }
    }
    return nearest;
}

// The earliest note of any line that a touch at the frames' moment can take: one open then, or
// a drag it would catch (drags never open: whatever rests on them while near catches them).
Choice Earliest(std::span<const NoteFrame> frames) {
    Choice best;
    for (size_t l = 0; l < frames.size(); ++l) {
        const NoteFrame& frame = frames[l];
        for (int32_t n = frame.nearFrom; n < frame.nearTo; ++n) {
            const Note& note = frame.at(n);
            // No x is tested, unlike for a real touch, because the key is going to be placed on
            // the note.
            const bool takes = note.type == NoteType::Drag ? !note.gone && !note.isFake && !note.caught &&
                                                                 judgement::DragCatches(frame.Offset(note))
                                                           : notes::OpenAt(note, frame.now);
            if (takes && (best.note < 0 || note.time < best.time)) {
                best = {l, n, note.time};
            }
        }
    }
    return best;
}

} // namespace

KeyFingers::Slot* KeyFingers::Find(int key) {
    for (Slot& slot : slots_) {
        if (slot.down && slot.key == key) {
            return &slot;
        }
    }
    return nullptr;
}

int KeyFingers::held() const {
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.down; }));
}

void KeyFingers::Clear() {
    // Makes no ending touches: the fingers these keys had stay down in JudgeControl until its own
    // Clear or Release.
    slots_ = {};
}

std::optional<PlayInputEvent> KeyFingers::Press(const PlayInputEvent& key, std::span<const NoteFrame> frames,
                                                const std::array<Vector2, 4>& view, bool paused) {
    if (frames.empty() || Find(key.id) != nullptr) {
        return std::nullopt;
    }
    const auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.down; });
    if (free == slots_.end()) {
        return std::nullopt;
    }
    Slot& slot = *free;
    // The centre of the nearest line, x 0, is set first and stands when paused or when no note can
    // be taken.
    slot = {key.id, true, NearestLine(frames, view), 0};
    if (!paused) {
        if (const Choice best = Earliest(frames); best.note >= 0) {
            slot.line = best.line;
            // GetNearestNote measures the finger against this same DrawnX, so the touch lands on
            // the note.
            slot.x = frames[best.line].DrawnX(frames[best.line].at(best.note));
        }
    }
    PlayInputEvent touch = key;
    touch.source = PlayInputEvent::Source::Touch;
    touch.phase = TouchPhase::Began;
    // Key 5 becomes 1048581, far above the slot numbers, so Apply gives it the lowest free finger.
    touch.id = kKeyIdBase + key.id;
    touch.world = frames[slot.line].Place(slot.x, 0);
    touch.pixel = {touch.world.x, touch.world.y};
    // A key cannot travel: pressing it is its flick.
    touch.pressFlick = true;
    return touch;
}

std::optional<PlayInputEvent> KeyFingers::Release(const PlayInputEvent& key,
                                                  std::span<const LineState> lines) {
    Slot* slot = Find(key.id);
    if (slot == nullptr) {
        return std::nullopt;
    }
    slot->down = false;
    PlayInputEvent touch = key;
    touch.source = PlayInputEvent::Source::Touch;
    touch.phase = key.phase == TouchPhase::Canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    touch.id = kKeyIdBase + key.id;
    touch.pressFlick = false;
    // When the index is past the lines given, the touch keeps the world position that came with
    // the key event.
    if (slot->line < lines.size()) {
        touch.world = lines[slot->line].world().MultiplyPoint({slot->x, 0, 0});
    }
    touch.pixel = {touch.world.x, touch.world.y};
    return touch;
}

// Writes the place straight into the finger instead of going through Apply, so its phase stays as
// it was. ProjectAll reads worldPosition and has to run after this to see the move.
void KeyFingers::Follow(std::span<const LineState> lines, JudgeControl& judge) const {
    for (const Slot& slot : slots_) {
        if (!slot.down || slot.line >= lines.size()) {
            continue;
        }
        const int finger = judge.SlotOf(kKeyIdBase + slot.key);
        // Real touches share the same ten fingers, so a key's touch may have been given none.
        if (finger < 0) {
            continue;
        }
        Finger& f = judge.fingers[static_cast<size_t>(finger)];
        f.worldPosition = lines[slot.line].world().MultiplyPoint({slot.x, 0, 0});
        f.newPosition = {f.worldPosition.x, f.worldPosition.y};
    }
}

} // namespace tovi
