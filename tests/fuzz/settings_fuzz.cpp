// Fuzz target: arbitrary key texts through the settings conversion and repair.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/app_settings.h"
#include "fuzz_support.h"

using kw::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input is split at 0xFF bytes into up to one text per key; each pair of
  // bytes is one UTF-16 code unit, so every character the profile layer could
  // hand over is reachable.
  kw::SettingTexts texts;
  size_t key = 0;
  size_t i = 0;
  while (i < size && key < texts.size()) {
    if (data[i] == 0xFF) {
      ++key;
      ++i;
      continue;
    }
    char16_t unit = data[i];
    if (i + 1 < size && data[i + 1] != 0xFF) unit = static_cast<char16_t>(unit | (data[i + 1] << 8));
    i += 2;
    if (unit != 0) texts[key].push_back(unit);
  }
  const kw::AppSettings s = kw::settingsFromTexts(texts);
  for (double v : {s.Untergrenze, s.Obergrenze, s.Messfenster, s.MelodieUnten, s.MelodieOben}) require(std::isfinite(v));
  require(s.Untergrenze >= 1.0 && s.Untergrenze <= 9.0);
  require(s.Obergrenze > s.Untergrenze && s.Obergrenze <= 12.0 + 1.5);
  require(s.Messfenster >= 5.0 && s.Messfenster <= 55.0);
  require(s.MelodieUnten >= 0.3 && s.MelodieUnten <= 10.0);
  require(s.MelodieOben > s.MelodieUnten && s.MelodieOben <= 15.0 + 3.0);
  require(kw::mikrofonName(s).size() < kw::kMikrofonChars && kw::mikrofonId(s).size() < kw::kMikrofonChars);
  // What a save writes must load back, through the profile layer, to the same
  // numbers (two decimals) and the same device, control characters blank.
  kw::SettingTexts written = kw::settingsToTexts(s);
  for (std::u16string& text : written) text = kw::profileValueAsRead(text);
  const kw::AppSettings back = kw::settingsFromTexts(written);
  require(back.Left == s.Left && back.Top == s.Top && back.Right == s.Right && back.Bottom == s.Bottom);
  require(back.Vordergrund == s.Vordergrund && back.MelodieAnzeigen == s.MelodieAnzeigen);
  require(kw::mikrofonName(back) == kw::withoutControlCharacters(kw::mikrofonName(s)));
  require(kw::mikrofonId(back) == kw::withoutControlCharacters(kw::mikrofonId(s)));
  return 0;
}
