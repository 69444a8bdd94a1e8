// The words and buttons of every box the decisions ask for (app/host.h), and
// the calibration's line in the status row. Texts in UTF-8.
#pragma once

#include <string>

#include "app/app_state.h"
#include "app/calibration.h"
#include "app/host.h"

namespace kw {

// The kinds of message box: icon and buttons.
enum class MessageKind : int32_t {
  Warning,      // warning icon, OK
  Information,  // information icon, OK
  OkCancel,     // information icon, OK and Cancel
  YesNo,        // question icon, Yes and No
};

struct PromptText {
  MessageKind kind = MessageKind::Warning;
  std::string title;
  std::string text;
  // The cautious answer (No, Cancel) is the focused default button, so that
  // only a click or the key of the other button consents.
  bool cautiousDefault = false;
};

PromptText promptText(const Prompt& prompt);

// The answer when a box of this kind could not be shown: never a consent.
Answer cautiousAnswer(MessageKind kind);

// The text of the result box for a proposal, with or without the melody part.
std::string proposalText(const CalibrationResult& result);

// "Kalibrierung: %d / 30 s – normal sprechen", or while the capture is paused
// "Kalibrierung angehalten (Leertaste)".
std::string calibrationStatusText(const AppState& state);

}  // namespace kw
