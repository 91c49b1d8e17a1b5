// Two small parts of printing: the prompt before the back sides and the print dialog's
// list of paper formats.
#include "output/print/PrnVersoDlg.h"

#include "foundation/PictureInfo.h"
#include "output/PrinterPageType.h"
#include "output/print/PrintPaperListBox.h"
#include "platform/ui/PaintDC.h"

namespace {

const DialogTemplate kPrnVersoTemplate{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                       0,
                                       0,
                                       0,
                                       328,
                                       446,
                                       "Drucken",
                                       "MS Sans Serif",
                                       8,
                                       {{IDOK, "BUTTON", "OK", 268, 8, 52, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
                                        {IDCANCEL, "BUTTON", "Abbrechen", 268, 31, 52, 14,
                                         BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kPrnVersoRegistration(IDD_PRN_VERSO, kPrnVersoTemplate);

}  // namespace

CPrnVersoDlg::CPrnVersoDlg(CWnd* parent) : CDialog(IDD_PRN_VERSO, parent) {}

CPrnVersoDlg::~CPrnVersoDlg() = default;

BOOL CPrnVersoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The client area is exactly the picture; the window keeps its place.
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  SetWindowPos(nullptr, 0, 0, kWidth + window.Width() - client.Width(), kHeight + window.Height() - client.Height(),
               SWP_NOMOVE | SWP_NOZORDER);
  if (CWnd* ok = GetDlgItem(IDOK)) ok->MoveWindow(402, 10, 78, 25);
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->MoveWindow(402, 38, 78, 25);
  // A missing picture leaves the area empty; the buttons still work.
  auto picture = std::make_unique<CPictureInfo>();
  if (picture->LoadFromResource("PRNVERSO_WND")) m_pPicture = std::move(picture);
  return TRUE;
}

void CPrnVersoDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (m_pPicture) m_pPicture->Draw(&dc, client, SRCCOPY, false);
}

// ---- the list of paper formats ----------------------------------------------------------

std::string CPrintPaperListBox::GetToolTipText(int item) {
  const auto* format = reinterpret_cast<const CPrinterPageType*>(GetItemDataPtr(item));
  return format && format != reinterpret_cast<const CPrinterPageType*>(intptr_t(-1)) ? format->m_strDescription
                                                                                       : std::string();
}
