#pragma once
// The message-box presenter of the running program: a Qt message box with German
// buttons. Boxes asked for on a worker thread are shown by the user-interface thread
// while the worker waits for the answer.
#include "platform/MessageBox.h"

namespace kv {

// What a title bar needs beside its text: the window's icon and its buttons.
constexpr int kMessageTitleBarExtraPx = 120;

class QtMessagePresenter : public MessagePresenter {
 public:
  int Show(const MessageRequest& request) override;
};

// Makes the Qt presenter answer every ShowMessage from now on. The QApplication must
// exist before the first box is shown; without one, messages go to standard error.
void InstallQtMessagePresenter();

}  // namespace kv
