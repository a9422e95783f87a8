/*
 * Reads the stored play settings into one struct, handing each number's initial value in that
 * struct to Prefs as the fallback, so those defaults are kept in one place.
 */
#include "play/PlaySettingValues.hpp"

#include "engine/prefs/Prefs.hpp"

namespace tovi {

PlaySettingValues ReadPlaySettingValues() {
    PlaySettingValues values;
    values.musicOffset = Prefs::GetFloat("MusicOffset", values.musicOffset);
    values.hitSoundsVolume = Prefs::GetFloat("HitSoundsVolume", values.hitSoundsVolume);
    values.dspBuffer = Prefs::GetInt("DspBuffer", values.dspBuffer);
    values.noteSize = Prefs::GetFloat("NoteSize", values.noteSize);
    values.backgroundBrightness = Prefs::GetFloat("BackgroundBrightness", values.backgroundBrightness);
    values.showNoteHeight = Prefs::GetFloat("ShowNoteHeight", values.showNoteHeight);
    // The switches are stored as integers and only exactly 1 means on; the fallback of 0 leaves
    // them off.
    values.autoPlay = Prefs::GetInt("AutoPlay", 0) == 1;
    values.hyperMode = Prefs::GetInt("HyperMode", 0) == 1;
    values.keyboardPlay = Prefs::GetInt("KeyboardPlay", 0) == 1;
    values.showHitOffset = Prefs::GetInt("ShowHitOffset", 0) == 1;
    return values;
}

} // namespace tovi
