// The colours of every picture the program draws (main window, review window,
// review page) and the lamps' look, defined once.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/melody_stats.h"
#include "analysis/tempo.h"

namespace kw {

using Argb = uint32_t;  // 0xAARRGGBB

// The six display colours.
struct Palette {
  static constexpr Argb Orange = 0xfff08732;     // melody VeryAnimated
  static constexpr Argb Grey = 0xff8c9098;       // inactive texts and markers, secondary texts
  static constexpr Argb NearWhite = 0xffebecf0;  // active number and markers, calibration text
  static constexpr Argb Yellow = 0xfff5be14;     // bottom lamp, too slow, monotone
  static constexpr Argb Green = 0xff2ecc71;      // middle lamp, good, lively
  static constexpr Argb Red = 0xffe84142;        // top lamp, too fast, no microphone
};

// The further fixed colours of the picture.
constexpr Argb kBackground = 0xff1e1f22;
constexpr Argb kHousingFill = 0xff303238;
constexpr Argb kHousingOutline = 0xff464950;  // also the dot curve's mid line
constexpr Argb kDotPanel = 0xff26282d;
constexpr Argb kLevelTrack = 0xff37393f;
constexpr Argb kLevelFill = 0xff78a0dc;
constexpr Argb kLampRim = 0xff121214;
constexpr Argb kHesitationMark = Palette::Orange;  // a hesitation sound: its mark in the review, its row just counted
constexpr uint8_t kScaleAlphaActive = 0xc8;
constexpr uint8_t kScaleAlphaFaint = 0x5a;
// The green (or lively) range behind the review's charts and bars.
constexpr uint8_t kRangeBandAlpha = 0x48;

// A lamp's dark rim reaches this many lamp radii from its centre.
constexpr float kLampRimFactor = 1.08f;

// The traffic light from top to bottom: each lamp's colour and the tempo
// state it is lit in.
struct LampSpec {
  Argb colour;
  LampState litIn;
};
constexpr std::array<LampSpec, 3> kLamps{{
    {Palette::Red, LampState::TooFast},
    {Palette::Green, LampState::Good},
    {Palette::Yellow, LampState::TooSlow},
}};

// The colour with its alpha replaced.
constexpr Argb withAlpha(Argb colour, uint8_t alpha) {
  return (static_cast<Argb>(alpha) << 24) | (colour & 0x00ffffffu);
}
// The colour's red, green and blue channels, 0..255.
constexpr uint8_t redOf(Argb c) { return static_cast<uint8_t>(c >> 16); }
constexpr uint8_t greenOf(Argb c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t blueOf(Argb c) { return static_cast<uint8_t>(c); }

// The colour a lamp state's texts and marks take: yellow, green, red for the
// tempo, red without microphone, grey otherwise.
Argb statusColour(LampState state);
// The lamp colour of a rate (syllables/s) against the green range lo..hi
// without a state before it: yellow below lo, red above hi, else green.
Argb rateColour(double rate, double lo, double hi);
// The colour of a melody verdict: yellow, green, orange; grey for none.
Argb verdictColour(MelodyVerdict verdict);

// A dark lamp: each of red, green, blue divided by 5 (integer) plus 20; opaque.
Argb lampDimColour(Argb colour);
// The bright spot of a lit lamp: each of red, green, blue plus 90, capped at
// 255; opaque.
Argb lampCentreColour(Argb colour);

}  // namespace kw
