#include "ui/WorkerProgressDlg.h"

#include <utility>

#include "platform/ui/UiThread.h"

namespace {
constexpr UINT_PTR kDoneTimer = 1;
constexpr UINT kDoneTimerMs = 50;
}  // namespace

DialogTemplate WorkerProgressTemplate(const char* caption, const char* text) {
  constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
  constexpr DWORD kButton = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
  return DialogTemplate{WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                        0,
                        0,
                        0,
                        200,
                        52,
                        caption,
                        "MS Sans Serif",
                        8,
                        {
                            {0xFFFF, "STATIC", text, 7, 7, 186, 8, kLabel},
                            {CWorkerProgressDlg::kStatusLine, "STATIC", "", 7, 18, 186, 8, kLabel},
                            {IDCANCEL, "BUTTON", "Abbrechen", 75, 32, 50, 14, kButton},
                        }};
}

CWorkerProgressDlg::CWorkerProgressDlg(const DialogTemplate* dialogTemplate, CWnd* parent, Work work)
    : CDialog(dialogTemplate, parent), m_work(std::move(work)) {}

CWorkerProgressDlg::~CWorkerProgressDlg() {
  m_cancel = true;
  Join();
}

BOOL CWorkerProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_prepare) {
    m_preparing = true;
    kv::RunWhenOnScreen(GetSafeHwnd(), [this, alive = std::weak_ptr<bool>(m_alive)] {
      if (alive.lock()) Prepare();
    });
  } else {
    StartWork();
  }
  return TRUE;
}

void CWorkerProgressDlg::StartWork() {
  m_worker = std::thread([this] {
    if (m_work) m_work(m_cancel);
    m_done = true;
  });
  SetTimer(kDoneTimer, kDoneTimerMs);
}

void CWorkerProgressDlg::Prepare() {
  // Cancelled while the window waited to be shown: the dialog has ended.
  if (!m_preparing) return;
  // The window shows what it says before the preparation holds the thread.
  kv::PaintOnScreenNow(GetSafeHwnd());
  m_prepareRunning = true;
  const bool prepared = !m_cancel && m_prepare(m_cancel);
  m_prepareRunning = false;
  m_preparing = false;
  if (prepared && !m_cancel) {
    StartWork();
    return;
  }
  m_cancel = true;
  EndDialog(IDCANCEL);
}

void CWorkerProgressDlg::OnCancel() {
  // The window keeps answering while the work comes to its end: the next look after it
  // ended closes the dialog. Without a running work there is nothing to wait for; a
  // preparation that runs ends the dialog itself.
  m_cancel = true;
  if (CWnd* button = GetDlgItem(IDCANCEL)) button->EnableWindow(FALSE);
  if (m_prepareRunning) return;
  m_preparing = false;
  if (!m_worker.joinable() || m_done) {
    KillTimer(kDoneTimer);
    Join();
    CDialog::OnCancel();
  }
}

BOOL CWorkerProgressDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_TIMER && wParam == kDoneTimer) {
    const bool done = m_done;
    if (m_tick) m_tick();
    if (done) {
      KillTimer(kDoneTimer);
      // The work has returned: the join does not wait.
      Join();
      EndDialog(m_cancel ? IDCANCEL : IDOK);
    }
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void CWorkerProgressDlg::Join() {
  if (m_worker.joinable()) m_worker.join();
}
