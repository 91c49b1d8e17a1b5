/*
 * Hosts the book player in a dialog and switches it between a framed and a full-screen layout.
 * OnInitDialog has CreateViewer build the frame over the placeholder and give the player its size,
 * window, sound and background, and only then goes to the start sheet, so SetStartSheet has to be
 * called before the dialog opens. The frame's view calls ToggleFullScreen, which resizes the frame
 * and hides or shows the other controls around it.
 */
#include "media/MultipagePrjViewerDlg.h"

#include <vector>

#include "document/ProjectKinds.h"
#include "media/MultipagePrjWndFrame.h"
#include "platform/StringTable.h"

IMPLEMENT_DYNAMIC(CMultipagePrjViewerDlg, CDialog)

namespace {

enum : unsigned { kStrNewspaperCaption = 688 };

const kv::StringEntry kViewerStrings[] = {
    {kStrNewspaperCaption, "Zeitung-Vorschau"},
};
const kv::StringRegistrar kViewerStringRegistrar(kViewerStrings);

// The group box has no WS_VISIBLE: it only marks the rectangle that the frame will cover.
const DialogTemplate kViewerTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    435,
    370,
    "Buch-Vorschau",
    "MS Shell Dlg",
    8,
    {{CMultipagePrjViewerDlg::IDC_PLACEHOLDER, "BUTTON", "", 7, 7, 421, 340, BS_GROUPBOX},
     {IDCANCEL, "BUTTON", "Schließen", 363, 352, 65, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
     {CMultipagePrjViewerDlg::IDC_HINT, "STATIC",
      "Mit einem Doppelklick auf eine Seite laden Sie diese in den Bearbeitungsmodus.", 10, 355, 340, 8,
      WS_VISIBLE}}};
const kv::DialogTemplateRegistration kViewerRegistration(IDD_MULTIPAGE_PRJ_VIEWER, kViewerTemplate);

// Every window below `root`, children before grandchildren.
void CollectDescendants(CWnd* root, std::vector<CWnd*>& out) {
  for (CWnd* child : root->GetChildren()) {
    out.push_back(child);
    CollectDescendants(child, out);
  }
}

}  // namespace

CMultipagePrjViewerDlg::CMultipagePrjViewerDlg(CBaseProject* project, CWnd* parent)
    : CDialog(IDD_MULTIPAGE_PRJ_VIEWER, parent) {
  m_player.SetProject(project);
}

CMultipagePrjViewerDlg::~CMultipagePrjViewerDlg() = default;

// The result is in client coordinates, because the frame is a child of the dialog and is placed in
// them.
CRect CMultipagePrjViewerDlg::PlaceholderRect() const {
  CRect rect;
  if (CWnd* placeholder = GetDlgItem(IDC_PLACEHOLDER)) {
    placeholder->GetWindowRect(&rect);
    ScreenToClient(&rect);
  }
  return rect;
}

bool CMultipagePrjViewerDlg::CreateViewer() {
  // Until release() the unique_ptr owns the frame, so a failed Create frees it here. Create turns
  // self-deletion on only after it has succeeded, so the two never both delete it.
  auto frame = std::make_unique<CMultipagePrjWndFrame>();
  if (!frame->Create(this, PlaceholderRect())) return false;
  m_pFrame = frame.release();  // deletes itself with its window
  CMultipagePrjView* view = m_pFrame->GetView();
  if (!view) return false;
  CRect client;
  view->GetClientRect(&client);
  m_player.SetSize(client.Size());
  CMultiPagePrjPlayer::SetWindow(view);
  m_player.InitSound();
  m_player.SetBackgroundColor(GetSysColor(COLOR_BTNSHADOW));
  return true;
}

BOOL CMultipagePrjViewerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!CreateViewer()) {
    // m_pFrame may still be null here, so the steps below must not run.
    EndDialog(IDCANCEL);
    return TRUE;
  }
  int start = m_nStartSheet;
  m_player.GoToSheet(start);
  if (dynamic_cast<CNewspaperProject*>(m_player.GetProject())) SetWindowText(kv::LoadString(kStrNewspaperCaption));
  m_pFrame->UpdateControls();
  return TRUE;
}

void CMultipagePrjViewerDlg::ToggleFullScreen() {
  if (!m_pFrame) return;
  std::vector<CWnd*> windows;
  CollectDescendants(this, windows);
  CWnd* placeholder = GetDlgItem(IDC_PLACEHOLDER);
  // Looks at ancestors only, so a window is not under itself; the frame and the placeholder are
  // therefore compared separately below.
  const auto under = [](CWnd* wnd, CWnd* root) {
    for (CWnd* at = wnd ? wnd->GetParent() : nullptr; at; at = at->GetParent())
      if (at == root) return true;
    return false;
  };
  CMultipagePrjToolbar& toolbar = m_pFrame->GetToolBar();
  if (IsZoomed()) {
    ShowWindow(SW_RESTORE);
    // Measured after the restore, so that the rectangle belongs to the dialog's normal size and
    // not to the maximised one.
    const CRect rect = PlaceholderRect();
    m_pFrame->SetWindowPos(&wndTop, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOACTIVATE);
    toolbar.SetButtonText(CMultipagePrjToolbar::kFullScreenPlace, kv::LoadString(IDS_PLAYER_FULLSCREEN));
    // The placeholder stays hidden, and the frame's own windows are left alone because the other
    // branch does not hide them.
    for (CWnd* wnd : windows)
      if (wnd != m_pFrame && wnd != placeholder && !under(wnd, m_pFrame) && !under(wnd, placeholder))
        wnd->ShowWindow(SW_SHOW);
  } else {
    ShowWindow(SW_MAXIMIZE);
    CRect client;
    GetClientRect(&client);
    m_pFrame->SetWindowPos(&wndTop, 0, 0, client.Width(), client.Height(), SWP_NOACTIVATE);
    toolbar.SetButtonText(CMultipagePrjToolbar::kFullScreenPlace, kv::LoadString(IDS_PLAYER_FULLSCREEN_CLOSE));
    for (CWnd* wnd : windows)
      if (wnd != m_pFrame && !under(wnd, m_pFrame)) wnd->ShowWindow(SW_HIDE);
  }
}

LRESULT CMultipagePrjViewerDlg::OnNcHitTest(CPoint screenPoint) {
  const LRESULT hit = CDialog::OnNcHitTest(screenPoint);
  // A maximised dialog cannot be dragged by its caption.
  return IsZoomed() && hit == HTCAPTION ? HTCLIENT : hit;
}
