// Every stored setting's value at one moment, read from the settings store through the settings
// table (SettingTable.hpp): what a play, the settings panel or a command starts from. Plain data,
// copied freely. A default-made snapshot holds every setting's default: the initialisers below
// are the table's default column. Nothing writes a snapshot back to the store, so what one run
// lays over its copy (RunChoices) is never stored.
#pragma once

#include <string>

namespace tovi {

struct SettingsSnapshot {
    // "MusicOffset": seconds the music is started later than the chart (before the chart's own
    // offset is taken off).
    float musicOffset{0};
    // "HitSoundsVolume"; 0 or less mutes hit sounds.
    float hitSoundsVolume{0.6f};
    // "PlayerName".
    std::string playerName{"Guest"};
    // "DspBuffer": the audio buffer, in samples; one of 128, 256, 512, 1024 and 2048.
    int dspBuffer{256};
    // "NoteSize": what notes and hit effects are scaled by (plus a screen-wide part).
    float noteSize{0.055f};
    // "BackgroundBrightness": how dark the layer over the play background is, 0 ... 1.
    float backgroundBrightness{0.5f};
    // "ShowNoteHeight": real notes further from their line than this stay off; at least 20.
    float showNoteHeight{50};
    // "AutoPlay" and "HyperMode" exclude each other: at most one is on.
    bool autoPlay{false};
    bool hyperMode{false};
    // "KeyboardPlay": letters, digits and Space are fingers.
    bool keyboardPlay{false};
    // "ShowHitOffset": the last hit's offset near the combo during play.
    bool showHitOffset{false};
    // "FrameRate": how fast the window draws: display (the display's rate, with vsync),
    // unlimited, or a number from 30 to 1000 (engine/FrameRate.hpp).
    std::string frameRate{"display"};
    // "ResourcePack": the skin worn, by its resource pack's name; "Default" is the program's own
    // look. Whether the skins library holds it is checked where the library is known.
    std::string resourcePack{"Default"};
    // "ResourcesPath": the folder of levels. Its default lies in the data folder, known only when
    // the store is read: empty here, filled by every read.
    std::string resourcesPath{};
    // "FolderPicker": auto, portal, zenity or kdialog.
    std::string folderPicker{"auto"};
    // "LastPickedFolder": the folder the last folder choice was made in, where the next picker
    // opens; empty while there is none.
    std::string lastPickedFolder{};
    // "EncryptChartKey": 32 bytes, the key of encrypted charts. Its default is the build's value,
    // filled by every read.
    std::string encryptChartKey{};
    // How the menu lists the library. "LevelSort": title, level, difficulty, composer, charter,
    // added, played, best or plays; "LevelSortReverse": the other way round.
    std::string levelSort{"title"};
    bool levelSortReverse{false};
    // "LevelFilterFavourites": only the favourites. "LevelFilterPlayed": all, played or unplayed.
    // "LevelFilterClass": all or one difficulty class. "LevelFilterLevels": a range of level
    // numbers, "10-14", "10-" or "-14"; empty for all.
    bool levelFilterFavourites{false};
    std::string levelFilterPlayed{"all"};
    std::string levelFilterClass{"all"};
    std::string levelFilterLevels{};
    // "FavouriteLevels": the favourite level folders' names, a JSON array of texts.
    std::string favouriteLevels{"[]"};

    bool operator==(const SettingsSnapshot&) const = default;
};

// Every setting read once from the store in use, through each key's rule.
SettingsSnapshot ReadSettingsSnapshot();

} // namespace tovi
