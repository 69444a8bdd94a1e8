// The settings window as data: its controls, the texts its fields show,
// how a field is read, and its warning. What is accepted is the settings'
// own rule (app/app_settings.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_settings.h"

namespace kw {

// Reads a field's whole text as exactly one number with at most `decimals`
// decimals after a comma or a point (none at all for 0), blanks around it
// allowed at any length: the reader of the analyser's options, plus the form
// the window shows. False, and value unchanged, for anything else: "",
// "4,5 s", "3,5,7", "1e1", and "4,25" or "3,3" where fewer decimals are shown.
bool readNumberField(std::u16string_view text, int32_t decimals, double& value);

// The text a field shows for a value: one decimal with a comma for the
// bounds, whole seconds (truncated) for the window.
std::string boundFieldText(double value);
std::string windowFieldText(double seconds);
std::u16string settingFieldText(const AppSettings& settings, SettingKey key);

// The rules of the edited numbers with their limits, from the settings table
// (the analyser's options follow them too), and the window's warning after a
// refused "OK": the rules and the decimals the fields take.
const std::string& settingsRulesText();
const std::string& settingsWarningText();

// ---- the window's layout, as data ----

// Control identifiers; the fields' come from the settings table, where the gap
// between 3003 and 3006 belongs to the two buttons.
constexpr int32_t kFieldUntergrenze = settingRow(SettingKey::Untergrenze).fieldId;
constexpr int32_t kFieldObergrenze = settingRow(SettingKey::Obergrenze).fieldId;
constexpr int32_t kFieldMessfenster = settingRow(SettingKey::Messfenster).fieldId;
constexpr int32_t kButtonOk = 3004;
constexpr int32_t kButtonCancel = 3005;
constexpr int32_t kFieldMelodieUnten = settingRow(SettingKey::MelodieUnten).fieldId;
constexpr int32_t kFieldMelodieOben = settingRow(SettingKey::MelodieOben).fieldId;
constexpr int32_t kNoControlId = -1;

// The client area's width in pixels at 96 dpi (its place: ui/settings_placement.h).
constexpr int32_t kSettingsClientWidth = 356;

enum class ControlClass : int32_t { Static, Edit, Button, CheckBox };

// Styles besides child and visible, named without the platform's constants.
enum ControlStyle : uint32_t {
  StyleNone = 0,
  StyleTabStop = 1,
  StyleAutoHScroll = 2,
  StyleDigitsOnly = 4,
  StyleDefaultButton = 8,
};

struct SettingsControl {
  ControlClass controlClass;
  std::u16string text;
  int32_t x, y, width, height;  // 96-dpi pixels in the client area
  int32_t id;                   // kNoControlId for the labels
  uint32_t style;               // ControlStyle bits
  bool checked = false;         // a check box's state
};

// The controls in creation order, which is also the tab order, laid out from
// the settings table: each group's heading, its lines of labels and fields with
// the notes under them, the check boxes of the switches that have one with
// their notes, then "OK" and "Abbrechen"; fields and boxes filled from the
// settings.
std::vector<SettingsControl> settingsControls(const AppSettings& settings);
// The client area's height in pixels at 96 dpi: the buttons' bottom and the
// margin below them.
int32_t settingsClientHeight();

// The letter after "&" in a label or button text (upper case), 0 without one.
char16_t mnemonicOf(std::u16string_view text);

// The result of "OK": stored, or the field the warning is about.
struct SettingsFieldsCheck {
  bool accepted = false;
  int32_t fieldId = 0;  // when refused: the first field that does not read as a number, else the
                        // field of the first rule broken (an upper bound for a gap too small)
};

// "OK": reads the texts of all fields (indexed by SettingKey; the keys without
// a field are not looked at), and stores them into the settings when they form
// a valid input. A check box's text is its state: "0" off, any other text on,
// empty leaves the switch as it is. A refusal leaves the settings untouched.
SettingsFieldsCheck acceptSettingsFields(AppSettings& settings, const SettingTexts& fieldTexts);

// The text a check box hands to acceptSettingsFields.
std::u16string checkBoxText(bool checked);
// Whether a row shows as a check box in the window: a switch with a control id.
constexpr bool hasCheckBox(const SettingRow& row) { return row.kind == SettingKind::Switch && row.fieldId != 0; }

// Turning the rehearsal log off asks whether its file goes too; "Nein", the
// default, keeps it.
bool asksToDeleteRehearsals(const AppSettings& before, const AppSettings& after);
constexpr const char* kDeleteRehearsalsTitle = "Verlauf";
constexpr const char* kDeleteRehearsalsText =
    "Der Verlauf wird nicht mehr fortgeschrieben.\n\n"
    "Sollen die bisher aufbewahrten Übungen (verlauf.csv) gelöscht werden?";

// A field and the text it is to show.
struct SettingsFieldText {
  int32_t id;
  std::u16string text;
};
// The fields whose numbers differ between the settings the open window was
// filled from and the settings now (a calibration accepted meanwhile), with
// the texts for the new numbers; the fields of unchanged numbers keep what the
// user typed.
std::vector<SettingsFieldText> changedFieldTexts(const AppSettings& filledFrom, const AppSettings& now);

}  // namespace kw
