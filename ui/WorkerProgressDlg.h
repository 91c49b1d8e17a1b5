#pragma once
// A small modal window that shows while a piece of work runs on a worker thread: the
// window keeps painting, and its "Abbrechen" button asks the work to stop; the window
// goes on answering until the work has returned and closes then. The dialog ends with
// IDOK when the work finished, IDCANCEL when it was cancelled. Work that must run on the
// user-interface thread first (a preparation) runs once the window is on the screen.
#include <atomic>
#include <functional>
#include <memory>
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

  // The status line of WorkerProgressTemplate's layout.
  static constexpr int kStatusLine = 1001;

  BOOL OnInitDialog() override;
  void OnCancel() override;
  // Runs on the user-interface thread at every look at the work, the last one after the
  // work ended: there the work's news reach the windows.
  void SetTick(std::function<void()> tick) { m_tick = std::move(tick); }
  // Runs on the user-interface thread once the window is on the screen (and has painted),
  // before the work starts; it may repaint the window's lines as it goes. When it answers
  // false or "Abbrechen" came before it, the work does not run and the dialog ends with
  // IDCANCEL.
  using Preparation = std::function<bool(const std::atomic<bool>& cancel)>;
  void SetPreparation(Preparation prepare) { m_prepare = std::move(prepare); }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void Join();
  void StartWork();
  void Prepare();

  Work m_work;
  std::function<void()> m_tick;
  Preparation m_prepare;
  // From the start until the preparation has run; running while it holds the thread.
  bool m_preparing = false;
  bool m_prepareRunning = false;
  // Tells a preparation still waiting for the window that the dialog is gone.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_done{false};
  std::thread m_worker;
};
