#include "platform/MessageBox.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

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

std::vector<int> AnswersOf(unsigned type) {
  switch (type & 0xf) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int DefaultAnswer(unsigned type) {
  const std::vector<int> answers = AnswersOf(type);
  const size_t index = (type >> 8) & 0xf;
  // A default beyond the buttons of the set falls back to the first one.
  return index < answers.size() ? answers[index] : answers.front();
}

int ClosedAnswer(unsigned type, bool sessionEnding) {
  const std::vector<int> answers = AnswersOf(type);
  const auto has = [&answers](int answer) { return std::find(answers.begin(), answers.end(), answer) != answers.end(); };
  // While the program goes on, cancel leaves everything as it was.
  if (has(IDCANCEL) && !sessionEnding) return IDCANCEL;
  if ((type & MB_YESKEEPSWORK) && has(IDYES)) return IDYES;
  // Nobody said yes to anything.
  for (int refusal : {IDCANCEL, IDNO})
    if (has(refusal)) return refusal;
  return DefaultAnswer(type);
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
