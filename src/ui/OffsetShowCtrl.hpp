// The settings panel's live preview of the music offset: every 2 s of real time a beat sounds
// three times, half a second apart, while one note falls onto a line at 500 units a second; it
// lands with the third beat at offset 0 and `nowOffset` seconds earlier otherwise, with the flick
// hit sound and a burst. A press on the left half of the screen leaves a mark where the note was.
#pragma once

#include "engine/Component.hpp"
#include "engine/Factory.hpp"
#include "engine/Object.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/RectTransform.hpp"

namespace tovi {

class OffsetShowCtrl final : public Behaviour {
public:
    class Note final : public Behaviour {
    public:
        // Seconds until the note's nominal arrival.
        double timer{0};
        // The note has arrived in this loop.
        bool over{false};
        Ref<OffsetShowCtrl> ctrl;

        void Update() override;
    };

    static constexpr float kUnitsPerSecond = 500;

    float nowOffset{0};
    Ref<ui::RectTransform> note;
    Ref<Note> n;
    Factory<SceneObject> effect;
    Ref<ui::RectTransform> judgeline;
    Factory<SceneObject> showline;
    AudioSource audio;
    // The beat, and the flick hit sound at the stored hit-sound volume.
    AudioClipPtr beatClip;
    AudioClipPtr hitClip;
    float counter{0};
    float lastCounter{-0.5f};

    // Restarts the loop; the settings panel calls it each time it is shown.
    void Start() override;
    void Update() override;
    void RePlay();
    // The panel is hidden, or the tap test plays its own beats: no loop runs, the beat sound
    // stops, the note is parked out of view so it lands on nothing, and taps leave no mark.
    void StopLoop();
    bool looping() const { return loop_ != RoutineHandle{}; }

    // The note's height over the line now.
    float NoteHeight() const;
    // Called by the note when it lands.
    void Landed();

private:
    Routine PlayAudio();

    RoutineHandle loop_{};
    bool firstFrame_{true};
};

} // namespace tovi
