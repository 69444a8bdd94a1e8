// kw_layout: prints the core's picture of the main window for a client size and
// a display state, so that the Wine tests probe pixels where the program itself
// draws. Texts are measured with GDI+ as the program measures them (the same
// fonts, format and rendering hint, in this prefix), so the labels' sizes, cut
// texts and the place of the unit after the rate number are the program's.
//
// usage: kw_layout W H [lamp=N] [melody=0|1] [rate=R] [last=R] [verdict=N]
//                      [open=0|1] [stopped=0|1] [level=dB] [lo=R] [hi=R] [calib=S]
//                      [aeh=0|1] [count=N] [marked=TICKS]
// calib=S: calibrating, with S whole seconds of speech gathered (0..59).
// Output, tab-separated:
//   layout wide m r lampX lampY0 lampY1 lampY2 x0 y0 tw th bottom hasText u B
//   op ROLE KIND 0xAARRGGBB x y w h p0x p0y p1x p1y p2x p2y size lit text flat width headWidth
//   colour NAME 0xAARRGGBB                       (the palette and fixed colours)
//   lamplook K LIT cx cy r 0xFILL 0xCENTRE       (lamp K as drawn dark, LIT 0, and lit, LIT 1)
//   menu N KIND LABEL KEY ID                    (the context menu's rows in order; KIND command,
//   submenu N KIND LABEL KEY ID                  separator or submenu; the microphone submenu
//                                                without the devices, which only the prefix knows)
// flat is the operation's colour as it shows over the window background (its
// alpha applied), what a pixel probe in the middle of a fill sees. For a label,
// width is how far its glyphs reach into its box at its size, and headWidth how
// far those of the text before its last word do (0 for a single word); 0 0 for
// other operations.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf.h"
#include "ui/main_view.h"
#include "ui/menu.h"
#include "win32/label_font_win.h"

namespace {

kw::AppState g_state;  // static: the analysers are large and own no heap memory

const char* RoleName(kw::DrawRole role) {
  using kw::DrawRole;
  switch (role) {
    case DrawRole::Housing: return "Housing";
    case DrawRole::Lamp: return "Lamp";
    case DrawRole::Status: return "Status";
    case DrawRole::RateNumber: return "RateNumber";
    case DrawRole::RateUnit: return "RateUnit";
    case DrawRole::TargetLine: return "TargetLine";
    case DrawRole::TempoSegment: return "TempoSegment";
    case DrawRole::TempoMarker: return "TempoMarker";
    case DrawRole::TempoTick: return "TempoTick";
    case DrawRole::MelodyTitle: return "MelodyTitle";
    case DrawRole::MelodyValue: return "MelodyValue";
    case DrawRole::MelodySegment: return "MelodySegment";
    case DrawRole::MelodyMarker: return "MelodyMarker";
    case DrawRole::MelodyTick: return "MelodyTick";
    case DrawRole::DotPanel: return "DotPanel";
    case DrawRole::DotMidLine: return "DotMidLine";
    case DrawRole::Dot: return "Dot";
    case DrawRole::Hesitations: return "Hesitations";
    case DrawRole::LevelLabel: return "LevelLabel";
    case DrawRole::LevelTrack: return "LevelTrack";
    case DrawRole::LevelFill: return "LevelFill";
    default: return "Other";
  }
}

const char* KindName(kw::DrawKind kind) {
  using kw::DrawKind;
  switch (kind) {
    case DrawKind::RoundedRect: return "RoundedRect";
    case DrawKind::Lamp: return "Lamp";
    case DrawKind::Label: return "Label";
    case DrawKind::FillRect: return "FillRect";
    case DrawKind::FillTriangle: return "FillTriangle";
    case DrawKind::Line: return "Line";
    case DrawKind::FillEllipse: return "FillEllipse";
    default: return "Other";
  }
}

// The colour at its alpha over the window background, opaque, each channel rounded.
kw::Argb OverBackground(kw::Argb colour) {
  const unsigned alpha = colour >> 24;
  kw::Argb out = 0xff000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int c = static_cast<int>((colour >> shift) & 0xffu);
    const int bg = static_cast<int>((kw::kBackground >> shift) & 0xffu);
    const int v = static_cast<int>(bg + (c - bg) * static_cast<double>(alpha) / 255.0 + 0.5);
    out |= static_cast<kw::Argb>(v) << shift;
  }
  return out;
}

void PrintColours() {
  const struct {
    const char* name;
    kw::Argb colour;
  } colours[] = {
      {"Orange", kw::Palette::Orange},       {"Grey", kw::Palette::Grey},
      {"NearWhite", kw::Palette::NearWhite}, {"Yellow", kw::Palette::Yellow},
      {"Green", kw::Palette::Green},         {"Red", kw::Palette::Red},
      {"Background", kw::kBackground},       {"HousingFill", kw::kHousingFill},
      {"HousingOutline", kw::kHousingOutline}, {"DotPanel", kw::kDotPanel},
      {"LevelTrack", kw::kLevelTrack},       {"LevelFill", kw::kLevelFill},
      {"LampRim", kw::kLampRim},             {"HesitationMark", kw::kHesitationMark},
  };
  for (const auto& c : colours) std::printf("colour\t%s\t0x%08x\n", c.name, static_cast<unsigned>(c.colour));
}

bool Option(const char* arg, const char* name, double& value) {
  const size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  value = std::strtod(arg + n + 1, nullptr);
  return true;
}

void Print(int W, int H);

// The menu's rows as the core builds them for this state: a test picks an
// entry by its label and finds where it stands, so a new row moves no test.
void PrintMenu(const char* tag, const std::vector<kw::MenuEntry>& entries) {
  int n = 0;
  for (const kw::MenuEntry& e : entries) {
    const std::string label = kw::utf16ToUtf8(e.label);
    const size_t tab = label.find('\t');
    const char* kind = e.kind == kw::MenuEntryKind::Separator ? "separator"
                       : e.kind == kw::MenuEntryKind::Submenu ? "submenu"
                                                              : "command";
    std::printf("%s\t%d\t%s\t%s\t%s\t%d\n", tag, n++, kind, label.substr(0, tab).c_str(),
                tab == std::string::npos ? "" : label.substr(tab + 1).c_str(), static_cast<int>(e.id));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: kw_layout W H [lamp=N] [melody=0|1] [rate=R] [last=R] [verdict=N] [open=0|1] "
               "[stopped=0|1] [level=dB] [lo=R] [hi=R] [calib=S] [aeh=0|1] [count=N] [marked=TICKS]\n",
               stderr);
    return 2;
  }
  const int W = std::atoi(argv[1]);
  const int H = std::atoi(argv[2]);
  if (W <= 0 || H <= 0) return 2;

  kw::initAppState(g_state);
  g_state.capture.deviceOpen = true;
  double calibrationSeconds = -1;
  for (int i = 3; i < argc; ++i) {
    double v = 0;
    if (Option(argv[i], "lamp", v)) g_state.tempo.lampState = static_cast<kw::LampState>(static_cast<int>(v));
    else if (Option(argv[i], "melody", v)) g_state.settings.MelodieAnzeigen = v != 0;
    else if (Option(argv[i], "rate", v)) g_state.tempo.currentRate = v;
    else if (Option(argv[i], "last", v)) g_state.tempo.lastValidRate = v;
    else if (Option(argv[i], "verdict", v)) g_state.melody.melodyVerdict = static_cast<kw::MelodyVerdict>(static_cast<int>(v));
    else if (Option(argv[i], "open", v)) g_state.capture.deviceOpen = v != 0;
    else if (Option(argv[i], "stopped", v)) g_state.capture.stopped = v != 0;
    else if (Option(argv[i], "level", v)) g_state.tempo.displayLevelDb = v;
    else if (Option(argv[i], "lo", v)) g_state.settings.Untergrenze = v;
    else if (Option(argv[i], "hi", v)) g_state.settings.Obergrenze = v;
    else if (Option(argv[i], "calib", v)) calibrationSeconds = v;
    else if (Option(argv[i], "aeh", v)) g_state.settings.AehAnzeigen = v != 0;
    else if (Option(argv[i], "count", v)) g_state.hesitations.count = static_cast<int64_t>(v);
    else if (Option(argv[i], "marked", v)) g_state.hesitations.markedTicks = static_cast<int32_t>(v);
    else {
      std::fprintf(stderr, "kw_layout: unknown option %s\n", argv[i]);
      return 2;
    }
  }

  if (calibrationSeconds >= 0) {
    // Every frame since the start was speech: the progress reads S seconds.
    const int64_t frames = static_cast<int64_t>(calibrationSeconds) * 100;
    if (frames >= kw::kHistoryFrames) return 2;
    g_state.calibration.calibrating = true;
    g_state.calibration.calibrationStartFrame = 0;
    g_state.detector.frameCount = frames;
    for (int64_t f = 0; f < frames; ++f) g_state.detector.history[f] = 1;
  }

  ULONG_PTR gdiplusToken = 0;
  Gdiplus::GdiplusStartupInput gdiplusInput;
  if (Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr) != Gdiplus::Ok) return 1;
  Print(W, H);
  const kw::ContextMenu menu = kw::buildContextMenu(g_state.settings, g_state.capture, {});
  PrintMenu("menu", menu.entries);
  PrintMenu("submenu", menu.microphones);
  Gdiplus::GdiplusShutdown(gdiplusToken);
  return 0;
}

namespace {

// The frame as the program builds it, measured on a graphics set up as its
// own; every GDI+ object ends here, before GDI+ is shut down.
void Print(int W, int H) {
  using namespace Gdiplus::DllExports;
  Gdiplus::GpBitmap* bitmap = nullptr;
  Gdiplus::GpGraphics* g = nullptr;
  GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppRGB, nullptr, &bitmap);
  if (bitmap) GdipGetImageGraphicsContext(bitmap, &g);
  if (g) kw::PrepareFrameGraphics(g);
  kw::LabelFonts fonts;
  const auto extent = [&](std::string_view text, float sizePx, kw::FontStyle style) {
    return g ? fonts.measure(g, text, sizePx, style) : kw::LabelFonts::Extent{};
  };
  const kw::TextWidthFn measure = [&](std::string_view text, float sizePx, kw::FontStyle style) {
    return extent(text, sizePx, style).box;
  };
  const kw::MainFrame frame = kw::buildMainFrame(g_state, W, H, measure);
  const kw::MainLayout& l = frame.layout;
  std::printf("layout\t%d\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%d\t%.3f\t%.3f\n",
              l.wide ? 1 : 0, l.m, l.r, l.lampX, l.lampY[0], l.lampY[1], l.lampY[2], l.x0, l.y0, l.tw, l.th,
              l.bottom, l.hasText ? 1 : 0, l.u, l.B);
  for (const kw::DrawOp& op : frame.ops) {
    float width = 0, headWidth = 0;
    if (op.kind == kw::DrawKind::Label) {
      width = extent(op.text, op.size, op.style).glyphs;
      const size_t blank = op.text.rfind(' ');
      if (blank != std::string::npos) headWidth = extent(op.text.substr(0, blank), op.size, op.style).glyphs;
    }
    std::printf("op\t%s\t%s\t0x%08x\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%d\t%s\t0x%08x"
                "\t%.3f\t%.3f\n",
                RoleName(op.role), KindName(op.kind), static_cast<unsigned>(op.colour), op.rect.x, op.rect.y,
                op.rect.w, op.rect.h, op.points[0].x, op.points[0].y, op.points[1].x, op.points[1].y,
                op.points[2].x, op.points[2].y, op.size, op.lit ? 1 : 0, op.text.c_str(),
                static_cast<unsigned>(OverBackground(op.colour)), width, headWidth);
  }
  PrintColours();
  // Both looks of every lamp, whatever this state lights: a test checks the
  // lamp it expects lit against the lit look and the others against the dark one.
  int k = 0;
  for (const kw::DrawOp& op : frame.ops) {
    if (op.role != kw::DrawRole::Lamp) continue;
    for (const bool lit : {false, true}) {
      const kw::LampLook look = kw::lampLook(op.points[0].x, op.points[0].y, op.size, op.colour, lit);
      std::printf("lamplook\t%d\t%d\t%.3f\t%.3f\t%.3f\t0x%08x\t0x%08x\n", k, lit ? 1 : 0, op.points[0].x,
                  op.points[0].y, op.size, static_cast<unsigned>(look.fill), static_cast<unsigned>(look.centreColour));
    }
    ++k;
  }
  if (g) GdipDeleteGraphics(g);
  if (bitmap) GdipDisposeImage(bitmap);
}

}  // namespace
