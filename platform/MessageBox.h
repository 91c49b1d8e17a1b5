#pragma once
// Message boxes. The program asks with a German text and a button set and gets the
// button back. A presenter shows the box: the Qt one in the running program, a recorder
// in tests, and without either the text goes to standard error and the default button
// is answered.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kv {

// Button sets and icons, with the numbers the program has always used.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
  // A question whose "Ja" keeps the user's work (saves the edits, takes them over). A box
  // closed without a button answers what loses nothing: without this, the refusal
  // ("Abbrechen", else "Nein"); with it, "Ja" where no "Abbrechen" can keep the program
  // where it was (the box has none, or the session is ending).
  MB_YESKEEPSWORK = 0x10000000,
};
// Answers.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct MessageRequest {
  std::string text;
  std::string caption;
  unsigned type = MB_OK;
};

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  virtual int Show(const MessageRequest& request) = 0;
};

// Installs the presenter (not owned); null restores the fallback. Returns the old one.
MessagePresenter* SetMessagePresenter(MessagePresenter* presenter);

// Shows a message box and returns the button. Safe to call from worker threads: the
// presenter decides how it reaches the user-interface thread.
int ShowMessage(const std::string& text, unsigned type = MB_OK, const std::string& caption = {});
// The same with a text of the string table.
int ShowMessage(unsigned stringId, unsigned type = MB_OK);

// The answers of a button set, in the order the set names its buttons.
std::vector<int> AnswersOf(unsigned type);
// The default answer of a button set (first button unless MB_DEFBUTTONn says otherwise).
int DefaultAnswer(unsigned type);

// The answer of a box closed without a button: by the user (its close box, Escape), or by
// the end of the session when `sessionEnding`.
int ClosedAnswer(unsigned type, bool sessionEnding);

// Records every message and answers from a script (default answer when it runs out).
// Installs itself for its lifetime.
class MessageRecorder : public MessagePresenter {
 public:
  MessageRecorder();
  ~MessageRecorder() override;
  int Show(const MessageRequest& request) override;
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  const std::vector<MessageRequest>& Messages() const { return messages_; }
  std::vector<std::string> Texts() const;
  void Clear() { messages_.clear(); }

 private:
  MessagePresenter* previous_;
  std::mutex lock_;  // boxes may be asked for from worker threads
  std::vector<MessageRequest> messages_;
  std::vector<int> answers_;
};

}  // namespace kv
