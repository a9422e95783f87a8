/*
 * Moves the settings panel's values between the store and a SettingsForm. Reading fills the text
 * fields row by row from the settings table and takes the toggles from one snapshot. Storing
 * parses and writes one text field at a time, then writes the toggles once all the texts have
 * passed.
 */
#include "ui/SettingsForm.hpp"

#include "util/SettingTable.hpp"

namespace tovi {
namespace {

using S = SettingsSnapshot;

// Ties a form field to the table row whose rule parses it; the array order in StoreSettingsForm is
// the save order.
struct FormField {
    std::string SettingsForm::*text;
    const SettingRow& row;
};

std::string Shown(const SettingRow& row) {
    return StoredSettingText(row).value_or(DefaultSettingText(row));
}

} // namespace

SettingsForm ReadSettingsForm() {
    SettingsForm form;
    form.musicOffset = Shown(SettingRowOf(&S::musicOffset));
    form.hitsoundVolume = Shown(SettingRowOf(&S::hitSoundsVolume));
    form.playerName = Shown(SettingRowOf(&S::playerName));
    form.dspBuffer = Shown(SettingRowOf(&S::dspBuffer));
    form.noteSize = Shown(SettingRowOf(&S::noteSize));
    form.backgroundBrightness = Shown(SettingRowOf(&S::backgroundBrightness));
    form.showNoteHeight = Shown(SettingRowOf(&S::showNoteHeight));
    const SettingsSnapshot stored = ReadSettingsSnapshot();
    form.autoPlay = stored.autoPlay;
    form.hyperMode = stored.hyperMode;
    form.keyboardPlay = stored.keyboardPlay;
    form.showHitOffset = stored.showHitOffset;
    return form;
}

SettingsSave StoreSettingsForm(const SettingsForm& form) {
    // The order a save goes in: a field its rule refuses stops it there.
    const FormField fields[] = {
        {&SettingsForm::noteSize, SettingRowOf(&S::noteSize)},
        {&SettingsForm::hitsoundVolume, SettingRowOf(&S::hitSoundsVolume)},
        {&SettingsForm::musicOffset, SettingRowOf(&S::musicOffset)},
        {&SettingsForm::backgroundBrightness, SettingRowOf(&S::backgroundBrightness)},
        {&SettingsForm::dspBuffer, SettingRowOf(&S::dspBuffer)},
        {&SettingsForm::playerName, SettingRowOf(&S::playerName)},
        {&SettingsForm::showNoteHeight, SettingRowOf(&S::showNoteHeight)},
    };
    for (const FormField& field : fields) {
        // A fresh snapshot carries just this field's parsed value from the parse to the write.
        SettingsSnapshot typed;
        try {
            ParseSettingText(field.row, form.*field.text, typed);
        } catch (const SettingValueError&) {
            // Nothing is rolled back: with a bad music offset, the note size and hit sound volume
            // are already stored, while the later fields and the toggles keep their old values.
            return {std::string(field.row.key)};
        }
        WriteSettingFrom(field.row, typed);
    }
    WriteExclusiveToggles(&S::autoPlay, form.autoPlay, form.hyperMode);
    WriteSetting(&S::keyboardPlay, form.keyboardPlay);
    WriteSetting(&S::showHitOffset, form.showHitOffset);
    return {};
}

} // namespace tovi
