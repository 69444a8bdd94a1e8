// The one Host of the tests: records saves, capture calls and boxes, and
// answers the boxes from a script (by default the cautious answer: OK, No).
#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/host.h"
#include "support/printers.h"
#include "ui/prompts.h"

namespace kw {

namespace test {

class ScriptedHost : public Host {
 public:
  struct Message {
    Prompt prompt;
    MessageKind kind;
    std::string title;
    std::string text;
    bool calibratingWhenShown;  // the calibration flag at the moment the box appeared
  };

  // The state whose calibration flag the boxes record; may stay null.
  explicit ScriptedHost(const AppState* state = nullptr) : state_(state) {}

  void saveSettings(const AppSettings& settings) override { saved.push_back(settings); }
  bool openCapture(int32_t deviceId) override {
    opened.push_back(deviceId);
    isOpen = openSucceeds;
    return openSucceeds;
  }
  void closeCapture() override {
    ++closes;
    isOpen = false;
  }
  Answer ask(const Prompt& prompt) override {
    const PromptText box = promptText(prompt);
    if (recordMessages) messages.push_back({prompt, box.kind, box.title, box.text, state_ && state_->calibration.calibrating});
    if (answers.empty()) return box.kind == MessageKind::OkCancel && okStartsCalibration ? Answer::Ok
                                                                                           : cautiousAnswer(box.kind);
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }

  bool openSucceeds = true;
  bool recordMessages = true;         // off where the test must not allocate
  bool okStartsCalibration = false;   // unscripted OK/Cancel boxes answer OK
  std::deque<Answer> answers;         // consumed one per box
  std::vector<AppSettings> saved;     // a copy per save
  std::vector<int32_t> opened;        // device ids asked for
  int closes = 0;
  bool isOpen = false;               // a device is open now
  std::vector<Message> messages;

 private:
  const AppState* state_;
};

}  // namespace test
}  // namespace kw
