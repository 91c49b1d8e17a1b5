#include "shell/properties/ClipartInfoDlg.h"

#include <algorithm>
#include <filesystem>

#include "albums/ClipartItems.h"
#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "shell/properties/TextFormatShared.h"

namespace {

// The resource type of the cliparts' albums.
constexpr int kClipartResType = 3;

constexpr DWORD kLabel = SS_RIGHT | WS_VISIBLE;
constexpr DWORD kValue = SS_LEFT | WS_VISIBLE;
// A name on one line: too long, it shows its start and its end with dots between.
constexpr DWORD kName = SS_LEFT | SS_PATHELLIPSIS | WS_VISIBLE;

const DialogTemplate kClipartInfoTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    226,
    205,
    "Clipart Info",
    "MS Sans Serif",
    8,
    {
        {1002, "STATIC", "Dateiname:", 7, 7, 60, 10, kLabel},
        {IDC_CLIPINFO_FILE, "STATIC", "", 72, 7, 147, 10, kName},
        {1003, "STATIC", "Beschreibung:", 7, 21, 60, 10, kLabel},
        {IDC_CLIPINFO_TITLE, "STATIC", "", 72, 21, 147, 10, kValue},
        {1004, "STATIC", "Kategorie:", 7, 35, 60, 10, kLabel},
        {IDC_CLIPINFO_CATEGORY, "STATIC", "", 72, 35, 147, 10, kName},
        // Never shown: its area is where the picture is drawn.
        {IDC_CLIPINFO_PICTURE, "BUTTON", "", 53, 50, 120, 120, BS_GROUPBOX},
        {1061, "STATIC", "Drehung:", 7, 186, 36, 8, kLabel},
        {IDC_CLIPINFO_ROTATION, "EDIT", "", 44, 184, 30, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_CLIPINFO_ROTATION_SPIN, UPDOWN_CLASS, "", 74, 184, 10, 12,
         UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE},
        {1580, "STATIC", "( 1 Einheit = 0.1° )", 86, 186, 70, 8, kValue},
        {IDOK, "BUTTON", "OK", 160, 166, 59, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDCANCEL, "BUTTON", "Abbrechen", 160, 184, 59, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
    }};
const kv::DialogTemplateRegistration kClipartInfoRegistration(IDD_CLIPART_INFO, kClipartInfoTemplate);

}  // namespace

CClipartInfoDlg::CClipartInfoDlg(CClipartKVObj* item, int rotation, bool positionFixed, CWnd* parent)
    : CDialog(&kClipartInfoTemplate, parent), m_pItem(item), m_nRotation(rotation), m_bPositionFixed(positionFixed) {
  m_nIDTemplate = IDD_CLIPART_INFO;
}

CClipartInfoDlg::~CClipartInfoDlg() = default;

void CClipartInfoDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_CLIPINFO_ROTATION, m_nRotation);
  DDV_MinMaxInt(dx, m_nRotation, 0, kv::textformat::RotationToUser(3599));
}

BOOL CClipartInfoDlg::OnInitDialog() {
  m_bFilling = true;
  CDialog::OnInitDialog();
  kv::textformat::SetLabelFont(this, m_labelFont, {1002, 1003, 1004});
  if (m_pItem) {
    const CKVObjMgr* manager = CKVObjMgr::Instance();
    // A clipart placed by a template carries no title of its own; the album that lists
    // it names it.
    std::string title = m_pItem->GetTitle();
    std::string listedTitle;
    const CKVAlbum* album =
        manager ? manager->FindAlbumListing(kClipartResType, manager->GetObjUrl(m_pItem), &listedTitle) : nullptr;
    if (title.empty()) title = listedTitle;
    SetDlgItemText(IDC_CLIPINFO_TITLE, title);
    // The name of the file the clipart comes from, whole and without its folders (the
    // program's folder would leave no room for it): the album's stored reference may
    // separate them with backslashes.
    std::string file = manager ? manager->GetObjFilePath(m_pItem) : m_pItem->GetFilePath();
    std::replace(file.begin(), file.end(), '\\', '/');
    SetDlgItemText(IDC_CLIPINFO_FILE, std::filesystem::path(file).filename().string());
    // The category the item was given; else the album of cliparts that holds it, else the
    // folder its file lies in.
    std::string category = m_pItem->GetInfoText();
    if (category.empty() && album) category = album->GetTitle();
    if (category.empty()) category = std::filesystem::path(file).parent_path().filename().string();
    SetDlgItemText(IDC_CLIPINFO_CATEGORY, category);
  }
  kv::textformat::InitRotationField(this, IDC_CLIPINFO_ROTATION, IDC_CLIPINFO_ROTATION_SPIN, m_bPositionFixed);
  UpdateData(FALSE);
  m_bFilling = false;
  return TRUE;
}

BOOL CClipartInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_CLIPINFO_ROTATION && HIWORD(wParam) == EN_CHANGE) {
    if (!m_bFilling) UpdateData(TRUE);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CClipartInfoDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PAINT) {
    CPaintDC dc(this);
    CWnd* area = GetDlgItem(IDC_CLIPINFO_PICTURE);
    if (m_pItem && area) {
      CRect rect;
      area->GetWindowRect(&rect);
      ScreenToClient(&rect);
      m_pItem->Draw(&dc, rect);
    }
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}
