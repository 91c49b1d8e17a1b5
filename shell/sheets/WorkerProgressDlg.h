#pragma once
// A small modal window that shows while a piece of work runs on a worker thread: the
// window keeps painting, and its "Abbrechen" button asks the work to stop and waits for
// it. The dialog ends with IDOK when the work finished, IDCANCEL when it was cancelled.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/ui/Dialog.h"

// The window's layout: a caption, a line saying what is done, an empty status line and
// "Abbrechen" below.
DialogTemplate WorkerProgressTemplate(const char* caption, const char* text);

class CWorkerProgressDlg : public CDialog {
 public:
  // The work looks at the flag now and then and returns soon after it is set. It must not
  // touch windows; its results are taken over on the user-interface thread after the
  // dialog ended.
  using Work = std::function<void(const std::atomic<bool>& cancel)>;

  // `dialogTemplate` (kept, not copied) holds an IDCANCEL button "Abbrechen".
  CWorkerProgressDlg(const DialogTemplate* dialogTemplate, CWnd* parent, Work work);
  ~CWorkerProgressDlg() override;
  // What the status line shows, asked on the user-interface thread while the work runs
  // (the work may change what it reads, so it must read shared state safely).
  void SetStatus(std::function<std::string()> status) { m_status = std::move(status); }

  BOOL OnInitDialog() override;
  void OnCancel() override;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void Join();

  void ShowStatus();

  Work m_work;
  std::function<std::string()> m_status;
  std::string m_shownStatus;
  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_done{false};
  std::thread m_worker;
};
