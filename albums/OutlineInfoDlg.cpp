/*
 * Fills three text fields from an outline item when the dialog starts and draws the item's picture
 * itself on WM_PAINT. The template is registered under the dialog id, and the constructor passes
 * on that id and keeps a bare item pointer, so the item must outlive the dialog. With a null item
 * the texts stay blank and nothing is drawn.
 */
#include "albums/OutlineInfoDlg.h"

#include "albums/KVObjMgr.h"
#include "albums/OutlineItems.h"
#include "platform/ui/PaintDC.h"

namespace {

const DialogTemplate kOutlineInfoTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    236,
    166,
    "Outline Info",
    "MS Sans Serif",
    8,
    {{IDC_OUTLINE_FILE_LABEL, "STATIC", "Dateiname:", 7, 7, 60, 10, SS_LEFT | WS_VISIBLE},
     {IDC_OUTLINE_FILE, "STATIC", "", 70, 7, 159, 10, SS_LEFT | WS_VISIBLE},
     {IDC_OUTLINE_TITLE_LABEL, "STATIC", "Beschreibung:", 7, 21, 60, 10, SS_LEFT | WS_VISIBLE},
     {IDC_OUTLINE_TITLE, "STATIC", "", 70, 21, 159, 10, SS_LEFT | WS_VISIBLE},
     {IDC_OUTLINE_INFO_LABEL, "STATIC", "Kategorie:", 7, 35, 60, 10, SS_LEFT | WS_VISIBLE},
     {IDC_OUTLINE_INFO, "STATIC", "", 70, 35, 159, 10, SS_LEFT | WS_VISIBLE},
     // Never shown: its area is where the picture is drawn.
     {IDC_OUTLINE_PICTURE, "BUTTON", "", 7, 50, 222, 88, BS_GROUPBOX},
     {IDOK, "BUTTON", "OK", 125, 145, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDCANCEL, "BUTTON", "Abbrechen", 179, 145, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kOutlineInfoRegistration(IDD_OUTLINE_INFO, kOutlineInfoTemplate);

}  // namespace

COutlineInfoDlg::COutlineInfoDlg(COutlineKVObj* item, CWnd* parent)
    : CDialog(IDD_OUTLINE_INFO, parent), m_pItem(item) {}

COutlineInfoDlg::~COutlineInfoDlg() = default;

BOOL COutlineInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // A control does not copy the font it is given, so the font is a member and lives as long as the
  // dialog; 700 makes it bold, the 1 after it italic.
  m_pLabelFont = std::make_unique<CFont>();
  m_pLabelFont->CreateFont(14, 0, 0, 0, 700, 1, 0, 0, 0, 0, 0, 0, 0, "Arial");
  for (UINT id : {IDC_OUTLINE_FILE_LABEL, IDC_OUTLINE_TITLE_LABEL, IDC_OUTLINE_INFO_LABEL})
    if (CWnd* label = GetDlgItem(int(id))) label->SetFont(m_pLabelFont.get());
  if (m_pItem) {
    const CKVObjMgr* manager = CKVObjMgr::Instance();
    SetDlgItemText(IDC_OUTLINE_TITLE, m_pItem->GetTitle());
    SetDlgItemText(IDC_OUTLINE_INFO, m_pItem->GetInfoText());
    SetDlgItemText(IDC_OUTLINE_FILE, manager ? manager->GetObjUrl(m_pItem) : m_pItem->GetUrl());
  }
  return TRUE;
}

BOOL COutlineInfoDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PAINT) {
    PaintPicture();
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void COutlineInfoDlg::PaintPicture() {
  // The paint DC comes before the early return: creating it validates the update region, and
  // without that Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  CWnd* area = GetDlgItem(IDC_OUTLINE_PICTURE);
  if (!m_pItem || !area) return;
  CRect rect;
  area->GetWindowRect(&rect);
  // GetWindowRect gives screen coordinates, while the DC draws in client coordinates.
  ScreenToClient(&rect);
  m_pItem->DrawStretched(&dc, rect);
}
