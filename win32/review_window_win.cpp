// The review window on Win32: everything it shows comes from ui/review_view;
// this file creates the window and its buttons, and hands the model to GDI+
// on an off-screen bitmap, which is also what the clipboard gets. It shows
// the current talk, the previous one, the history of the rehearsal log, or
// recordings: how far they are heard, then each one's review and, of several,
// their overview.
#include "win32/review_window_win.h"

#include <objidl.h>  // PROPID and IStream, which <gdiplus.h> needs but WIN32_LEAN_AND_MEAN leaves out
#include <gdiplus.h>

#include <algorithm>
#include <array>
#include <string>

#include <vector>

#include "app/talks.h"
#include "recording/recording_job.h"
#include "ui/commands.h"
#include "ui/progress_chart.h"
#include "ui/review_html.h"
#include "ui/review_view.h"
#include "ui/settings_placement.h"
#include "win32/dialog_support_win.h"
#include "win32/main_window_win.h"
#include "win32/rehearsal_file_win.h"

namespace kw {

// Opens the window on the current talk; nothing when it is open already.
void OpenReviewWindow();

namespace {

namespace gp = Gdiplus;
using namespace Gdiplus::DllExports;

constexpr wchar_t kTitle[] = L"Rückblick – Kadenzwacht";
constexpr wchar_t kCopyLabel[] = L"In die &Zwischenablage";
constexpr wchar_t kSaveLabel[] = L"&Speichern …";
constexpr int kCopyButton = 4001;
constexpr int kTalkButton = 4002;     // between the current and the previous talk
constexpr int kHistoryButton = 4003;  // to the history
constexpr int kSaveButton = 4004;
constexpr int kCancelButton = 4005;     // while recordings are heard
constexpr int kRecordingButton = 4006;  // through several recordings
constexpr wchar_t kCancelLabel[] = L"&Abbrechen";
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 1000;
constexpr UINT_PTR kProgressTimer = 2;  // while recordings are heard
constexpr UINT kProgressMs = 250;
// Sizes at 96 dpi.
constexpr int kWidth96 = 720, kHeight96 = 560, kMinWidth96 = 620, kMinHeight96 = 360;
constexpr int kGap96 = 8;
constexpr int kButtonWidth96 = 190, kButtonHeight96 = 28, kButtonMargin96 = 10;
constexpr int kTalkButtonWidth96 = 150, kHistoryButtonWidth96 = 90, kSaveButtonWidth96 = 120;
constexpr int kRecordingButtonWidth96 = 120;

HWND g_reviewWindow = nullptr;
HWND g_copyButton = nullptr;
HWND g_talkButton = nullptr, g_historyButton = nullptr, g_saveButton = nullptr;
HWND g_cancelButton = nullptr, g_recordingButton = nullptr;
int g_dpi = 96;
ReviewPane g_pane = ReviewPane::Current;
std::vector<ProgressTalk> g_loggedTalks;  // the history's talks, read when it is shown and after a new line
// Recordings: the job that hears them, the pane to go back to when it is
// cancelled, and what it brought, kept while the window is open.
RecordingJob g_job;
ReviewPane g_paneBeforeJob = ReviewPane::Current;
std::vector<RecordingResult> g_recordings;
int32_t g_recordingIndex = 0;

// MulDiv rounds to the nearest pixel: 190 at 120 dpi gives 237.5 and so 238.
int Scale(int value) { return MulDiv(value, g_dpi, 96); }

// The strip at the bottom that holds the button; the picture is above it.
int ButtonStrip() { return Scale(kButtonHeight96 + 2 * kButtonMargin96); }

// The caller deletes the font; null means that neither family could supply one.
gp::GpFont* CreateFontPx(float size, bool bold) {
  gp::GpFontFamily* family = nullptr;
  // Only a family created by name is ours to delete. The generic sans serif one, used when "Segoe
  // UI" is not there, belongs to GDI+, and this flag keeps it from being deleted below.
  bool owned = GdipCreateFontFamilyFromName(L"Segoe UI", nullptr, &family) == gp::Ok && family;
  if (!owned && GdipGetGenericFontFamilySansSerif(&family) != gp::Ok) family = nullptr;
  gp::GpFont* font = nullptr;
  if (family && GdipCreateFont(family, size, bold ? gp::FontStyleBold : gp::FontStyleRegular, gp::UnitPixel, &font) != gp::Ok)
    font = nullptr;
  if (owned) GdipDeleteFontFamily(family);
  return font;
}

// Makes its font, brush and format anew for each call and deletes them again. If one of them
// cannot be made, the text is left out and the others are still released. When centred is set,
// align has no effect.
void DrawText(gp::GpGraphics* g, const std::string& text, PointF at, float size, Argb colour, TextAlign align,
              bool centred, bool bold = false) {
  gp::GpFont* font = CreateFontPx(size, bold);
  gp::GpSolidFill* brush = nullptr;
  GdipCreateSolidFill(colour, &brush);
  gp::GpStringFormat* format = nullptr;
  GdipCreateStringFormat(gp::StringFormatFlagsNoWrap, LANG_NEUTRAL, &format);
  if (font && brush && format) {
    const gp::StringAlignment a = centred ? gp::StringAlignmentCenter
                                 : align == TextAlign::Far ? gp::StringAlignmentFar
                                                           : gp::StringAlignmentNear;
    GdipSetStringFormatAlign(format, a);
    // A zero-width box anchored at the point: near, centred or far from it.
    const gp::RectF box(at.x, at.y, 0, 0);
    const std::wstring wide = Widen(text);
    GdipDrawString(g, wide.c_str(), -1, font, &box, format, brush);
  }
  if (format) GdipDeleteStringFormat(format);
  if (brush) GdipDeleteBrush(brush);
  if (font) GdipDeleteFont(font);
}

void FillRect(gp::GpGraphics* g, RectF r, Argb colour) {
  gp::GpSolidFill* brush = nullptr;
  if (GdipCreateSolidFill(colour, &brush) != gp::Ok) return;
  GdipFillRectangle(g, brush, r.x, r.y, r.w, r.h);
  GdipDeleteBrush(brush);
}

void DrawChart(gp::GpGraphics* g, const ReviewChart& c) {
  FillRect(g, c.plot, c.plotColour);
  for (const ChartBand& b : c.bands) FillRect(g, b.rect, b.colour);
  for (const ChartLine& l : c.grid) {
    gp::GpPen* pen = nullptr;
    if (GdipCreatePen1(l.colour, l.width, gp::UnitPixel, &pen) != gp::Ok) continue;
    GdipDrawLine(g, pen, l.from.x, l.from.y, l.to.x, l.to.y);
    GdipDeletePen(pen);
  }
  for (const ChartPolyline& line : c.lines) {
    gp::GpPen* pen = nullptr;
    if (GdipCreatePen1(line.colour, line.width, gp::UnitPixel, &pen) != gp::Ok) continue;
    GdipSetPenLineJoin(pen, gp::LineJoinRound);
    static_assert(sizeof(PointF) == sizeof(gp::PointF));
    GdipDrawLines(g, pen, reinterpret_cast<const gp::PointF*>(line.points.data()), static_cast<INT>(line.points.size()));
    GdipDeletePen(pen);
  }
  for (const ChartDot& d : c.dots) {
    gp::GpSolidFill* brush = nullptr;
    if (GdipCreateSolidFill(d.colour, &brush) != gp::Ok) continue;
    GdipFillEllipse(g, brush, d.centre.x - d.radius, d.centre.y - d.radius, 2 * d.radius, 2 * d.radius);
    GdipDeleteBrush(brush);
  }
  for (const ChartLabel& l : c.labels) DrawText(g, l.text, l.at, l.size, l.colour, l.align, l.centred);
  for (const ChartBand& m : c.marks) FillRect(g, m.rect, m.colour);
}

void DrawReview(gp::GpGraphics* g, const ReviewView& v) {
  GdipGraphicsClear(g, kBackground);
  GdipSetSmoothingMode(g, gp::SmoothingModeAntiAlias);
  GdipSetTextRenderingHint(g, gp::TextRenderingHintAntiAlias);
  DrawText(g, v.heading, v.headingAt, v.headingSize, Palette::NearWhite, TextAlign::Near, false, true);
  if (!v.note.empty()) DrawText(g, v.note, v.noteAt, v.textSize, v.noteColour, TextAlign::Near, false);
  for (std::size_t i = 0; i < v.figures.size(); ++i) {
    const float y = v.figuresAt.y + static_cast<float>(i) * v.rowHeight;
    DrawText(g, v.figures[i].label, PointF{v.figuresAt.x, y}, v.textSize, Palette::Grey, TextAlign::Near, false);
    DrawText(g, v.figures[i].value, PointF{v.valueX, y}, v.textSize, Palette::NearWhite, TextAlign::Near, false, true);
  }
  DrawChart(g, v.tempo);
  DrawChart(g, v.melody);
}

// The recording the pane shows; null on the other panes.
const RecordingResult* ShownRecording() {
  if (g_pane != ReviewPane::Recording || g_recordingIndex >= static_cast<int32_t>(g_recordings.size())) return nullptr;
  const RecordingResult& r = g_recordings[g_recordingIndex];
  return r.review.history ? &r : nullptr;
}

// The talk the pane shows; the history and the overview show none.
const ReviewHistory& ShownTalk() {
  if (const RecordingResult* r = ShownRecording()) return *r->review.history;
  return g_pane == ReviewPane::Previous ? g_previousReview : g_review;
}

std::vector<ReviewOverviewRow> RecordingRows() {
  std::vector<ReviewOverviewRow> rows;
  for (const RecordingResult& r : g_recordings) rows.push_back(overviewRow(r));
  return rows;
}

// The model of what the window shows now, for a picture of W x H.
ReviewView ShownView(float W, float H) {
  if (g_job.active()) {
    const RecordingProgress p = g_job.progress();
    return buildRecordingProgressView(p.name, p.index, p.count, p.heardSeconds, p.totalSeconds, W, H);
  }
  if (g_pane == ReviewPane::History) return buildHistoryView(g_loggedTalks, g_app.settings, W, H);
  if (g_pane == ReviewPane::Recordings) return buildRecordingsView(RecordingRows(), g_app.settings, W, H);
  if (const RecordingResult* r = ShownRecording()) {
    return buildReviewView(*r->review.history, g_app.settings, W, H, r->name, r->review.damage);
  }
  return buildReviewView(ShownTalk(), g_app.settings, W, H, talkNameOf(g_pane));
}

// The picture of the review at W x H in a device-independent bitmap; null
// when it cannot be made. The caller owns the bitmap.
HBITMAP RenderReview(int W, int H) {
  if (W <= 0 || H <= 0) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = W;
  info.bmiHeader.biHeight = -H;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  gp::GpGraphics* g = nullptr;
  if (GdipCreateFromHDC(dc, &g) == gp::Ok && g) {
    DrawReview(g, ShownView(static_cast<float>(W), static_cast<float>(H)));
    GdipDeleteGraphics(g);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

void OnPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  const int W = client.right;
  const int H = client.bottom - ButtonStrip();
  if (HBITMAP picture = RenderReview(W, H)) {
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, picture);
    BitBlt(hdc, 0, 0, W, H, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(picture);
  }
  // The strip under the picture, around the button.
  RECT strip = {0, H > 0 ? H : 0, client.right, client.bottom};
  HBRUSH background = CreateSolidBrush(RGB(redOf(kBackground), greenOf(kBackground), blueOf(kBackground)));
  FillRect(hdc, &strip, background);
  DeleteObject(background);
  EndPaint(hwnd, &ps);
}

// The picture as a device-independent bitmap (CF_DIB): the format every
// program that pastes pictures reads; the system offers it as CF_BITMAP too.
// The figures go as text beside it.
void CopyToClipboard(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int W = client.right, H = client.bottom - ButtonStrip();
  HBITMAP picture = RenderReview(W, H);
  if (!picture) return;
  DIBSECTION dib = {};
  HGLOBAL memory = nullptr;
  if (GetObjectW(picture, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits) {
    const SIZE_T rowBytes = static_cast<SIZE_T>(W) * 4;
    const SIZE_T bytes = sizeof(BITMAPINFOHEADER) + rowBytes * static_cast<SIZE_T>(H);
    memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (auto* header = memory ? static_cast<BITMAPINFOHEADER*>(GlobalLock(memory)) : nullptr) {
      *header = BITMAPINFOHEADER{};
      header->biSize = sizeof *header;
      header->biWidth = W;
      header->biHeight = H;  // bottom-up, as CF_DIB readers expect
      header->biPlanes = 1;
      header->biBitCount = 32;
      header->biCompression = BI_RGB;
      auto* out = reinterpret_cast<unsigned char*>(header + 1);
      const auto* in = static_cast<const unsigned char*>(dib.dsBm.bmBits);  // top-down
      for (int row = 0; row < H; ++row) {
        std::copy_n(in + static_cast<SIZE_T>(row) * rowBytes, rowBytes,
                    out + static_cast<SIZE_T>(H - 1 - row) * rowBytes);
      }
      GlobalUnlock(memory);
    }
  }
  DeleteObject(picture);
  if (!memory) return;
  // The heading and the figures go along as text, for pasting into notes.
  const std::wstring text = Widen(reviewClipboardText(ShownView(1.0f, 1.0f)));
  HGLOBAL textMemory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (auto* out = textMemory ? static_cast<wchar_t*>(GlobalLock(textMemory)) : nullptr) {
    std::copy_n(text.c_str(), text.size() + 1, out);
    GlobalUnlock(textMemory);
  }
  if (OpenClipboard(hwnd)) {
    EmptyClipboard();
    // On success the clipboard owns the memory.
    if (SetClipboardData(CF_DIB, memory)) memory = nullptr;
    if (textMemory && SetClipboardData(CF_UNICODETEXT, textMemory)) textMemory = nullptr;
    CloseClipboard();
  }
  if (memory) GlobalFree(memory);
  if (textMemory) GlobalFree(textMemory);
}

void PlaceButton(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int w = Scale(kButtonWidth96), h = Scale(kButtonHeight96), m = Scale(kButtonMargin96);
  const int y = client.bottom - h - m;
  MoveWindow(g_copyButton, client.right - w - m, y, w, h, TRUE);
  // The switches at the left, "Speichern" beside the copy button.
  const int talkW = Scale(kTalkButtonWidth96), historyW = Scale(kHistoryButtonWidth96);
  const int saveW = Scale(kSaveButtonWidth96);
  MoveWindow(g_talkButton, m, y, talkW, h, TRUE);
  MoveWindow(g_cancelButton, m, y, talkW, h, TRUE);
  MoveWindow(g_historyButton, m + talkW + m, y, historyW, h, TRUE);
  // In the place of "Verlauf", which the recordings' panes do not offer.
  MoveWindow(g_recordingButton, m + talkW + m, y, Scale(kRecordingButtonWidth96), h, TRUE);
  MoveWindow(g_saveButton, client.right - w - m - m - saveW, y, saveW, h, TRUE);
}

// The switches' labels and states follow the pane and whether a previous
// talk is kept (R may have ended one since the last look).
void FollowLabel(HWND button, const char* text) {
  const std::wstring label = Widen(text);
  wchar_t shown[64] = {};
  GetWindowTextW(button, shown, 64);
  if (label != shown) SetWindowTextW(button, label.c_str());
}

void ShowButton(HWND button, bool show) {
  if ((IsWindowVisible(button) != FALSE) != show) ShowWindow(button, show ? SW_SHOW : SW_HIDE);
}

// While recordings are heard only "Abbrechen" can be pressed; the buttons
// through several recordings are there while one of them is shown.
void FollowPane() {
  const bool hearing = g_job.active();
  const ReviewSwitch talk = talkSwitch(g_pane, hasPreviousTalk(g_app));
  FollowLabel(g_talkButton, talk.label);
  ShowButton(g_cancelButton, hearing);
  ShowButton(g_talkButton, !hearing);
  EnableWindow(g_talkButton, talk.enabled);
  EnableWindow(g_historyButton, !hearing && historySwitch(g_pane).enabled);
  const int32_t count = static_cast<int32_t>(g_recordings.size());
  const ReviewSwitch next = recordingSwitch(g_pane, g_recordingIndex, count);
  const bool throughRecordings =
      !hearing && next.enabled && (g_pane == ReviewPane::Recording || g_pane == ReviewPane::Recordings);
  FollowLabel(g_recordingButton, next.label);
  ShowButton(g_recordingButton, throughRecordings);
  ShowButton(g_historyButton, !throughRecordings);
  EnableWindow(g_saveButton, !hearing && paneSaves(g_pane) && (g_pane != ReviewPane::Recording || ShownRecording()));
  EnableWindow(g_copyButton, !hearing);
}

void ShowPane(HWND hwnd, ReviewPane pane) {
  g_pane = pane;
  if (pane == ReviewPane::History) FollowRehearsalLog();
  FollowPane();
  InvalidateRect(hwnd, nullptr, FALSE);
}

// The keys go to the window again after the dialog, wherever the platform
// put the focus when it closed.
void SaveShownTalk(HWND hwnd) {
  if (g_job.active()) return;
  if (const RecordingResult* r = ShownRecording()) {
    SaveRecordingPageAs(hwnd, *r->review.history, r->name, r->review.damage, r->review.start);
  } else if (paneSaves(g_pane) && g_pane != ReviewPane::Recording) {
    SaveReviewPageAs(hwnd, ShownTalk());
  }
  if (IsWindow(hwnd)) SetFocus(hwnd);
}

// Ctrl+S saves; the keys of the window's other commands are the caller's.
bool OnShortcut(HWND hwnd, WPARAM key) {
  if (key != 'S' || !(GetKeyState(VK_CONTROL) & 0x8000)) return false;
  SaveShownTalk(hwnd);
  return true;
}

HWND CreateButton(HWND hwnd, const wchar_t* label, int id, HFONT font) {
  HWND button = CreateWindowExW(0, L"BUTTON", label, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10, 10, hwnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance, nullptr);
  if (button && font) SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return button;
}

void CreatePaneButtons(HWND hwnd, HFONT font) {
  g_talkButton = CreateButton(hwnd, Widen(talkSwitch(ReviewPane::Current, false).label).c_str(), kTalkButton, font);
  g_historyButton = CreateButton(hwnd, Widen(historySwitch(ReviewPane::Current).label).c_str(), kHistoryButton, font);
  g_saveButton = CreateButton(hwnd, kSaveLabel, kSaveButton, font);
  g_cancelButton = CreateButton(hwnd, kCancelLabel, kCancelButton, font);
  g_recordingButton = CreateButton(hwnd, L"", kRecordingButton, font);
  ShowWindow(g_cancelButton, SW_HIDE);
  ShowWindow(g_recordingButton, SW_HIDE);
  FollowPane();
}

// A button of the window pressed: its action, then the keys go to the window
// again, not to the button.
void OnButton(HWND hwnd, int id) {
  switch (id) {
    case kCopyButton: CopyToClipboard(hwnd); break;
    case kTalkButton: ShowPane(hwnd, talkSwitch(g_pane, hasPreviousTalk(g_app)).to); break;
    case kHistoryButton: ShowPane(hwnd, historySwitch(g_pane).to); break;
    case kSaveButton: SaveShownTalk(hwnd); break;
    case kCancelButton: g_job.cancel(); break;
    case kRecordingButton: {
      const ReviewSwitch next = recordingSwitch(g_pane, g_recordingIndex, static_cast<int32_t>(g_recordings.size()));
      if (!next.enabled) break;
      g_recordingIndex = g_pane == ReviewPane::Recordings ? 0 : g_recordingIndex + 1;
      ShowPane(hwnd, next.to);
      break;
    }
    default: return;
  }
  SetFocus(hwnd);
}

void OnCreate(HWND hwnd) {
  g_copyButton = CreateWindowExW(0, L"BUTTON", kCopyLabel, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10, 10, hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCopyButton)), g_instance, nullptr);
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  static HFONT font = nullptr;
  if (!font && SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    font = CreateFontIndirectW(&metrics.lfMessageFont);
  if (font) SendMessageW(g_copyButton, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  CreatePaneButtons(hwnd, font);
  PlaceButton(hwnd);
  SetTimer(hwnd, kRefreshTimer, kRefreshMs, nullptr);
}

// Esc and F4 close; every other key of the command table does what it does in
// the main window, by the same message (a speaker who looks at the review
// still pauses with the space bar). While the main window is disabled (the
// settings window or a box is open) its keys do nothing, and so they do here.
void OnKeyDown(HWND hwnd, WPARAM key, LPARAM flags) {
  if (OnShortcut(hwnd, key)) return;
  const uint32_t k = static_cast<uint32_t>(key), f = static_cast<uint32_t>(flags);
  if (reviewKeyCloses(k, f)) {
    DestroyWindow(hwnd);
  } else if (const CommandRow* command = keyDownCommand(k, f);
             command && g_mainWindow && IsWindowEnabled(g_mainWindow)) {
    SendMessageW(g_mainWindow, WM_COMMAND, static_cast<WPARAM>(command->id), 0);
  }
}

// The job is done: its reviews shown; cancelled, the window as it was
// before; a single recording that could not be read, told in a box.
void FinishJob(HWND hwnd) {
  KillTimer(hwnd, kProgressTimer);
  const bool cancelled = g_job.cancelled();
  std::vector<RecordingResult> results = g_job.take();
  if (cancelled || results.empty()) {
    ShowPane(hwnd, g_paneBeforeJob);
    return;
  }
  if (results.size() == 1 && !results[0].review.failure.empty()) {
    ShowPane(hwnd, g_paneBeforeJob);
    ShowMessageBox(hwnd, MessageKind::Warning, kRecordingTitle, recordingFailureText(results[0].review.failure));
    return;
  }
  putInOverviewOrder(results);
  g_recordings = std::move(results);
  g_recordingIndex = 0;
  ShowPane(hwnd, g_recordings.size() == 1 ? ReviewPane::Recording : ReviewPane::Recordings);
}

void OnProgressTimer(HWND hwnd) {
  if (g_job.progress().done) {
    FinishJob(hwnd);
  } else {
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

void OnGetMinMaxInfo(LPARAM lParam) {
  MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
  // The limit is for the whole window, frame and title bar included.
  info->ptMinTrackSize.x = Scale(kMinWidth96);
  info->ptMinTrackSize.y = Scale(kMinHeight96);
}

}  // namespace

LRESULT CALLBACK ReviewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(hwnd); return 0;
    case WM_SIZE: PlaceButton(hwnd); InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_TIMER:
      if (wParam == kProgressTimer) {
        OnProgressTimer(hwnd);
      } else {
        FollowPane();
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(lParam); return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, wParam, lParam); return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(hwnd);
      } else {
        OnButton(hwnd, LOWORD(wParam));
      }
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, kRefreshTimer);
      KillTimer(hwnd, kProgressTimer);
      // Closing the window while recordings are heard cancels them; what it
      // showed of recordings goes with it.
      g_job.cancel();
      g_job.take();
      g_recordings.clear();
      g_reviewWindow = nullptr;
      g_copyButton = g_talkButton = g_historyButton = g_saveButton = g_cancelButton = g_recordingButton = nullptr;
      return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void ToggleReviewWindow() {
  if (g_reviewWindow) {
    DestroyWindow(g_reviewWindow);
    return;
  }
  OpenReviewWindow();
}

void ReviewRecordings(const std::vector<std::wstring>& paths) {
  if (paths.empty() || !g_mainWindow) return;
  if (g_job.active()) {
    if (g_reviewWindow) SetForegroundWindow(g_reviewWindow);
    ShowMessageBox(g_reviewWindow ? g_reviewWindow : g_mainWindow, MessageKind::Information, kRecordingTitle,
                   kRecordingBusyText);
    return;
  }
  if (!g_reviewWindow) OpenReviewWindow();
  if (!g_reviewWindow) return;
  std::vector<std::string> utf8Paths;
  for (const std::wstring& path : paths) utf8Paths.push_back(Narrow(path));
  g_paneBeforeJob = g_pane;
  // The light goes on listening: the recordings take what the window's tick leaves.
  g_job.start(utf8Paths, g_app.settings, [] { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); });
  SetTimer(g_reviewWindow, kProgressTimer, kProgressMs, nullptr);
  FollowPane();
  InvalidateRect(g_reviewWindow, nullptr, FALSE);
  SetForegroundWindow(g_reviewWindow);
  SetFocus(g_reviewWindow);
}

void OpenReviewWindow() {
  if (g_reviewWindow || !g_mainWindow) return;
  g_dpi = WindowDpi(g_mainWindow);
  g_pane = ReviewPane::Current;  // F4 opens the talk being listened to
  const DWORD exStyle = g_app.settings.Vordergrund ? WS_EX_TOPMOST : 0;
  // Beside the main window, clear of its lamp and number, so that the light
  // stays in view (an owned window would otherwise cover its owner); never
  // larger than the work area, the picture scales to the size it gets.
  const std::array<ScreenRect, 2> keep = MainViewKeepRectsOf(g_mainWindow, g_app.settings);
  const ScreenRect r = placeReview(WorkAreaOf(g_mainWindow), WindowRectOf(g_mainWindow), keep, Scale(kWidth96),
                                   Scale(kHeight96), Scale(kMinWidth96), Scale(kMinHeight96), Scale(kGap96));
  const int x = r.left, y = r.top, w = r.width(), h = r.height();
  // Owned by the main window, which stays enabled and goes on listening.
  HWND window = CreateWindowExW(exStyle, kReviewClass, kTitle, WS_OVERLAPPEDWINDOW, x, y, w, h, g_mainWindow, nullptr,
                                g_instance, nullptr);
  if (!window) return;
  g_reviewWindow = window;
  ShowWindow(window, SW_SHOW);
  SetFocus(window);
}

void FollowRehearsalLog() {
  if (!g_reviewWindow) return;
  g_loggedTalks.clear();
  for (const RehearsalRecord& r : readRehearsals(ReadRehearsalFile())) g_loggedTalks.push_back(progressTalk(r));
  if (g_pane == ReviewPane::History) InvalidateRect(g_reviewWindow, nullptr, FALSE);
}

}  // namespace kw
