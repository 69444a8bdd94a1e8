// Process-wide handles and the one program state of the Win32 program.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/host.h"
#include "ui/prompts.h"

namespace kw {

extern AppState g_app;           // the whole display and mode state
extern HINSTANCE g_instance;
extern HWND g_mainWindow;
extern HWND g_settingsWindow;    // null while the settings window is closed
extern int g_mainWindowBoxes;    // message boxes owned by the main window now open

// The window classes of the main window and the settings window.
constexpr wchar_t kMainClass[] = L"KadenzwachtWnd";
constexpr wchar_t kSettingsClass[] = L"KadenzwachtEinst";
constexpr wchar_t kReviewClass[] = L"KadenzwachtRueckblick";

extern ReviewHistory g_review;   // what the review shows; kept by every tick
extern ReviewHistory g_previousReview;  // the talk R ended last; nothing heard = none

// The platform seam of the decisions: settings file, wave input, message boxes.
Host& Win32Host();

// Requests a repaint: the window is invalidated, without erasing, where the
// picture changed.
void InvalidateMainWindow();

// UTF-8 (the core's texts) to UTF-16 for the platform, and back.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// Message box owned by `owner`; kind chooses icon and buttons, cautiousDefault
// makes the second button (No, Cancel) the default. The main window stays
// disabled while a box of its own or the settings window is open, whichever
// closes first.
Answer ShowMessageBox(HWND owner, MessageKind kind, const std::string& title, const std::string& text,
                      bool cautiousDefault = false);

}  // namespace kw
