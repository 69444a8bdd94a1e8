// A Host for the command and calibration tests: records saves, capture calls
// and message boxes, and answers the boxes from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/app_state.h"

namespace kw::test {

class ScriptedHost : public Host {
 public:
  struct Message {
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
    return openSucceeds;
  }
  void closeCapture() override { ++closes; }
  Answer showMessage(MessageKind kind, const std::string& title, const std::string& text) override {
    messages.push_back({kind, title, text, state_ && state_->calibration.calibrating});
    if (answers.empty()) return kind == MessageKind::YesNo ? Answer::No : Answer::Ok;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }

  bool openSucceeds = true;
  std::deque<Answer> answers;         // consumed one per box
  std::vector<AppSettings> saved;     // a copy per save
  std::vector<int32_t> opened;        // device ids asked for
  int closes = 0;
  std::vector<Message> messages;

 private:
  const AppState* state_;
};

}  // namespace kw::test
