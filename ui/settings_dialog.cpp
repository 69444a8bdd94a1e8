#include "ui/settings_dialog.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include "base/number_text.h"
#include "base/utf.h"

namespace kw {

namespace {

using K = SettingKey;

// A limit as the warning writes it: "1", "0,3", "12".
std::string limitText(double value) {
  std::string text = decimalComma(value);
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ",0") == 0) text.resize(text.size() - 2);
  return text;
}

// The rows the window shows in a group, line by line, each line in table order.
std::vector<std::vector<const SettingRow*>> linesOf(SettingSection section) {
  std::vector<std::vector<const SettingRow*>> lines;
  for (const SettingRow& row : kSettingRows) {
    if (!isEditedNumber(row) || row.place.section != section) continue;
    if (lines.size() <= static_cast<std::size_t>(row.place.line)) lines.resize(row.place.line + 1);
    lines[row.place.line].push_back(&row);
  }
  std::erase_if(lines, [](const auto& line) { return line.empty(); });
  return lines;
}

constexpr SettingSection sectionAt(std::size_t index) { return static_cast<SettingSection>(index); }

// "Untergrenze 1–9", "Messfenster 5–55 Sekunden" (a unit only where it is not
// the one the group's heading states), "Obergrenze ≤ 12 und mind. 0,3 über der
// Untergrenze".
std::string ruleText(const SettingRow& row) {
  if (row.hasAbove) {
    return std::string(row.warningName) + " ≤ " + limitText(row.max) + " und mind. " + limitText(row.minGap) +
           " über der " + settingRow(row.above).warningName;
  }
  std::string text = std::string(row.warningName) + " " + limitText(row.min) + "–" + limitText(row.max);
  if (std::string_view(row.unit) != settingSection(row.place.section).unit) text += std::string(" ") + row.unit;
  return text;
}

// One sentence per group, its lines on lines of their own.
std::string makeRulesText() {
  std::string text = "Bitte gültige Werte eingeben:";
  for (std::size_t i = 0; i < std::size(kSettingSections); ++i) {
    const std::vector<std::vector<const SettingRow*>> lines = linesOf(sectionAt(i));
    if (lines.empty()) continue;
    text += std::string("\n") + kSettingSections[i].name + ": ";
    for (std::size_t l = 0; l < lines.size(); ++l) {
      if (l > 0) text += ",\n";
      for (std::size_t r = 0; r < lines[l].size(); ++r) text += (r > 0 ? ", " : "") + ruleText(*lines[l][r]);
    }
    text += ".";
  }
  return text;
}

std::string decimalsText(int32_t decimals) {
  if (decimals == 0) return "ohne Nachkommastellen";
  if (decimals == 1) return "mit höchstens einer Nachkommastelle";
  return "mit höchstens " + std::to_string(decimals) + " Nachkommastellen";
}

// The four bounds show the same decimals, so one sentence covers them.
static_assert(settingRow(K::Untergrenze).decimals == settingRow(K::Obergrenze).decimals &&
              settingRow(K::Untergrenze).decimals == settingRow(K::MelodieUnten).decimals &&
              settingRow(K::Untergrenze).decimals == settingRow(K::MelodieOben).decimals);

std::string makeWarningText() {
  const int32_t windowDecimals = settingRow(K::Messfenster).decimals;
  return settingsRulesText() + "\nDie Grenzen " + decimalsText(settingRow(K::Untergrenze).decimals) +
         ", das Messfenster " + (windowDecimals == 0 ? "in ganzen Sekunden" : decimalsText(windowDecimals)) + ".";
}

bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

const std::string& settingsRulesText() {
  static const std::string text = makeRulesText();
  return text;
}

const std::string& settingsWarningText() {
  static const std::string text = makeWarningText();
  return text;
}

bool readNumberField(std::u16string_view text, int32_t decimals, double& value) {
  double v = 0;
  if (!readNumberText(text, true, v)) return false;
  // The reader also takes an exponent, which no field shows; what it accepted
  // is blanks, a sign, digits with at most one separator, an exponent, blanks.
  int32_t afterSeparator = -1;  // no separator yet
  for (char16_t c : text) {
    if (c == u'e' || c == u'E') return false;
    if (c == u',' || c == u'.') {
      afterSeparator = 0;
    } else if (isDigit(c) && afterSeparator >= 0) {
      ++afterSeparator;
    } else if (!isDigit(c) && !isBlank(c) && c != u'+' && c != u'-') {
      return false;
    }
  }
  if (afterSeparator > decimals || (decimals == 0 && afterSeparator >= 0)) return false;
  value = v;
  return true;
}

std::string boundFieldText(double value) { return decimalComma(value); }

std::string windowFieldText(double seconds) {
  // Truncated toward zero, like "%d" of the value; the window is 5..55 s after loading.
  const double t = seconds >= 2147483647.0 ? 2147483647.0 : (seconds <= -2147483648.0 ? -2147483648.0 : seconds);
  return std::to_string(static_cast<long long>(t));
}

std::u16string settingFieldText(const AppSettings& settings, SettingKey key) {
  const double value = settingNumber(settings, key);
  return utf8ToUtf16(settingRow(key).decimals == 0 ? windowFieldText(value) : boundFieldText(value));
}

namespace {

// The window's rhythm, 96-dpi pixels.
constexpr int32_t kMargin = 16;        // left of every line, and below the buttons
constexpr int32_t kTopMargin = 14;
constexpr int32_t kTextHeight = 20;    // headings, labels, notes
constexpr int32_t kHeadingToFields = 6;
constexpr int32_t kFieldHeight = 24;
constexpr int32_t kLabelDrop = 4;      // a label's top below its field's, so that their texts line up
constexpr int32_t kFieldToLabel = 14;  // from a field to the next label on its line
constexpr int32_t kLineGap = 14;       // between two lines of fields
constexpr int32_t kNoteGap = 8;        // from a line to its note
constexpr int32_t kNoteWidth = 330;
constexpr int32_t kGroupGap = 16;      // after a group, before the next one or the buttons
constexpr int32_t kCheckBoxHeight = 20;
constexpr int32_t kCheckBoxToNote = 2;
constexpr int32_t kCheckBoxIndent = 18;  // a note under a check box starts under its text
constexpr int32_t kButtonWidth = 90;
constexpr int32_t kButtonHeight = 28;
constexpr int32_t kButtonGap = 10;

// A whole-number field takes digits only (no number of that kind is below 0);
// a field with decimals scrolls its text instead.
uint32_t fieldStyle(const SettingRow& row) {
  return StyleTabStop | (row.decimals == 0 ? StyleDigitsOnly : StyleAutoHScroll);
}

// Places the controls, top to bottom, into `out` (when given) and returns the
// client height. Each label's letter after "&" leads to the field that follows
// it (a heading's to the first field of its group); the notes explain and lead
// nowhere. OK and Abbrechen have their letters too, besides Enter and Esc.
int32_t layOut(const AppSettings& s, std::vector<SettingsControl>* out) {
  using enum ControlClass;
  const auto add = [&](ControlClass controlClass, std::u16string text, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t id, uint32_t style) {
    if (out) out->push_back(SettingsControl{controlClass, std::move(text), x, y, width, height, id, style});
  };
  int32_t y = kTopMargin;
  for (std::size_t i = 0; i < std::size(kSettingSections); ++i) {
    const std::vector<std::vector<const SettingRow*>> lines = linesOf(sectionAt(i));
    if (lines.empty()) continue;
    const SettingSectionRow& section = kSettingSections[i];
    add(Static, section.heading, kMargin, y, section.headingWidth, kTextHeight, kNoControlId, StyleNone);
    y += kTextHeight + kHeadingToFields;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      if (l > 0) y += kLineGap;
      int32_t x = kMargin;
      const char16_t* note = nullptr;
      for (const SettingRow* row : lines[l]) {
        const SettingPlace& place = row->place;
        add(Static, row->label, x, y + kLabelDrop, place.labelWidth, kTextHeight, kNoControlId, StyleNone);
        x += place.fieldIndent;
        add(Edit, settingFieldText(s, row->key), x, y, place.fieldWidth, kFieldHeight, row->fieldId, fieldStyle(*row));
        x += place.fieldWidth + kFieldToLabel;
        if (row->note) note = row->note;
      }
      y += kFieldHeight;
      if (note) {
        y += kNoteGap;
        add(Static, note, kMargin, y, kNoteWidth, kTextHeight, kNoControlId, StyleNone);
        y += kTextHeight;
      }
    }
    y += kGroupGap;
  }
  for (const SettingRow& row : kSettingRows) {
    if (!hasCheckBox(row)) continue;
    if (out) {
      out->push_back(SettingsControl{CheckBox, row.label, kMargin, y, kNoteWidth, kCheckBoxHeight, row.fieldId,
                                     StyleTabStop, s.*row.toggle});
    }
    y += kCheckBoxHeight;
    if (row.note) {
      y += kCheckBoxToNote;
      add(Static, row.note, kMargin + kCheckBoxIndent, y, kNoteWidth - kCheckBoxIndent, kTextHeight, kNoControlId,
          StyleNone);
      y += kTextHeight;
    }
    y += kGroupGap;
  }
  const int32_t cancelX = kSettingsClientWidth - kMargin - kButtonWidth;
  add(Button, u"&OK", cancelX - kButtonGap - kButtonWidth, y, kButtonWidth, kButtonHeight, kButtonOk,
      StyleTabStop | StyleDefaultButton);
  add(Button, u"&Abbrechen", cancelX, y, kButtonWidth, kButtonHeight, kButtonCancel, StyleTabStop);
  return y + kButtonHeight + kMargin;
}

}  // namespace

std::vector<SettingsControl> settingsControls(const AppSettings& s) {
  std::vector<SettingsControl> controls;
  layOut(s, &controls);
  return controls;
}

int32_t settingsClientHeight() { return layOut(AppSettings{}, nullptr); }

char16_t mnemonicOf(std::u16string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {  // "&&" is a plain "&"
      ++i;
      continue;
    }
    const char16_t c = text[i + 1];
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  }
  return 0;
}

SettingsFieldsCheck acceptSettingsFields(AppSettings& settings, const SettingTexts& fieldTexts) {
  AppSettings candidate = settings;
  for (const SettingRow& row : kSettingRows) {
    if (!isEditedNumber(row)) continue;
    if (!readNumberField(fieldTexts[static_cast<std::size_t>(row.key)], row.decimals, candidate.*row.number)) {
      return SettingsFieldsCheck{false, row.fieldId};
    }
  }
  for (const SettingRow& row : kSettingRows) {
    const std::u16string& text = fieldTexts[static_cast<std::size_t>(row.key)];
    if (hasCheckBox(row) && !text.empty()) candidate.*row.toggle = text != u"0";
  }
  if (const std::optional<SettingKey> broken = firstInvalidSetting(candidate)) {
    return SettingsFieldsCheck{false, settingRow(*broken).fieldId};
  }
  settings = candidate;
  return SettingsFieldsCheck{true, 0};
}

std::u16string checkBoxText(bool checked) { return checked ? u"1" : u"0"; }

bool asksToDeleteRehearsals(const AppSettings& before, const AppSettings& after) {
  return before.Verlauf && !after.Verlauf;
}

std::vector<SettingsFieldText> changedFieldTexts(const AppSettings& filledFrom, const AppSettings& now) {
  std::vector<SettingsFieldText> changed;
  for (const SettingRow& row : kSettingRows) {
    if (isEditedNumber(row) && filledFrom.*row.number != now.*row.number) {
      changed.push_back(SettingsFieldText{row.fieldId, settingFieldText(now, row.key)});
    }
  }
  return changed;
}

}  // namespace kw
