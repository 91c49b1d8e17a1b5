#include "platform/MessageBox.h"

#include <atomic>
#include <iterator>
#include <cstdio>

#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

namespace kv {

namespace {

// Without a user interface (tools, tests without a recorder) the message is not lost:
// it goes to standard error and the box's default button answers.
class StderrPresenter : public MessagePresenter {
 public:
  int Show(const MessageRequest& request) override {
    const std::string& caption = request.caption.empty() ? AppProduct() : request.caption;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), request.text.c_str());
    return DefaultAnswer(request.type);
  }
};

StderrPresenter fallbackPresenter;
std::atomic<MessagePresenter*> currentPresenter{nullptr};

}  // namespace

MessagePresenter* SetMessagePresenter(MessagePresenter* presenter) {
  return currentPresenter.exchange(presenter);
}

int ShowMessage(const std::string& text, unsigned type, const std::string& caption) {
  MessagePresenter* presenter = currentPresenter.load();
  if (!presenter) presenter = &fallbackPresenter;
  return presenter->Show(MessageRequest{text, caption, type});
}

int ShowMessage(unsigned stringId, unsigned type) {
  std::string text = LoadString(stringId);
  if (text.empty()) text = Format("Der Meldungstext Nr. %u fehlt.", stringId);
  return ShowMessage(text, type);
}

int DefaultAnswer(unsigned type) {
  static const int kButtons[][3] = {
      {IDOK, 0, 0},                   // MB_OK
      {IDOK, IDCANCEL, 0},            // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},   // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},        // MB_YESNOCANCEL
      {IDYES, IDNO, 0},               // MB_YESNO
      {IDRETRY, IDCANCEL, 0},         // MB_RETRYCANCEL
  };
  unsigned set = type & 0xf;
  if (set >= std::size(kButtons)) set = MB_OK;
  unsigned index = (type >> 8) & 0xf;
  // A default beyond the buttons of the set falls back to the first one.
  if (index >= 3 || kButtons[set][index] == 0) index = 0;
  return kButtons[set][index];
}

MessageRecorder::MessageRecorder() : previous_(SetMessagePresenter(this)) {}

MessageRecorder::~MessageRecorder() { SetMessagePresenter(previous_); }

int MessageRecorder::Show(const MessageRequest& request) {
  std::lock_guard guard(lock_);
  messages_.push_back(request);
  if (answers_.empty()) return DefaultAnswer(request.type);
  int answer = answers_.front();
  answers_.erase(answers_.begin());
  return answer;
}

std::vector<std::string> MessageRecorder::Texts() const {
  std::vector<std::string> texts;
  for (const auto& message : messages_) texts.push_back(message.text);
  return texts;
}

}  // namespace kv
