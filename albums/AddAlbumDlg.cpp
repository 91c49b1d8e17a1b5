/*
 * Registers the dialog's German texts and its template when the program's static objects are
 * built, then carries a name through three stages. The constructor computes a proposal,
 * OnInitDialog shows it in the edit field, and OnOK copies the trimmed text back into m_name. In
 * between, OnCommand keeps the OK button in step with the field. Until OK succeeds, m_name still
 * holds the proposal.
 */
#include "albums/AddAlbumDlg.h"

#include "albums/ResType.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Edit.h"

namespace {

enum : unsigned { kStrNewAlbum = 62016, kStrAlbumExists = 62058 };

const kv::StringEntry kAddAlbumStrings[] = {
    {kStrNewAlbum, "Neues Archiv"},
    {kStrAlbumExists, "Das Album/Archiv '%s' existiert bereits! Bitte wählen Sie einen anderen Namen."},
};
const kv::StringRegistrar kAddAlbumStringRegistrar(kAddAlbumStrings);

const DialogTemplate kAddAlbumTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    186,
    62,
    "Neues Album anlegen",
    "MS Sans Serif",
    8,
    {{UINT(-1), "STATIC", "Name des neuen Albums", 7, 7, 172, 10, SS_LEFT | WS_VISIBLE},
     {IDC_ADD_ALBUM_NAME, "EDIT", "", 7, 19, 172, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDOK, "BUTTON", "OK", 75, 41, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDCANCEL, "BUTTON", "Abbrechen", 129, 41, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kAddAlbumRegistration(IDD_ADD_ALBUM, kAddAlbumTemplate);

}  // namespace

CAddAlbumDlg::CAddAlbumDlg(CResType* type, CWnd* parent) : CDialog(IDD_ADD_ALBUM, parent), m_pType(type) {
  const std::string proposal = kv::LoadString(kStrNewAlbum);
  m_name = type ? type->MakeUniqueTitle(proposal) : proposal;
}

BOOL CAddAlbumDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_ADD_ALBUM_NAME, m_name);
  // Sets the button's first state explicitly, so an empty proposal starts with OK disabled.
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TrimmedName().empty() ? FALSE : TRUE);
  return TRUE;
}

std::string CAddAlbumDlg::TrimmedName() const { return kv::Trim(GetDlgItemText(IDC_ADD_ALBUM_NAME)); }

BOOL CAddAlbumDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_ADD_ALBUM_NAME && HIWORD(wParam) == EN_CHANGE) {
    // Text that trims to nothing counts as empty, the same test OnOK applies before it accepts a
    // name.
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TrimmedName().empty() ? FALSE : TRUE);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CAddAlbumDlg::OnOK() {
  if (!m_pType) return;
  const std::string name = TrimmedName();
  if (name.empty()) return;
  if (!m_pType->IsTitleUnique(name)) {
    // Returning without the base call keeps the dialog open with the rejected name still in the
    // field.
    kv::ShowMessage(kv::Format(kv::LoadString(kStrAlbumExists).c_str(), name.c_str()), kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  // Stored before the base class closes the dialog, so GetName has the accepted name as soon as
  // the caller continues.
  m_name = name;
  CDialog::OnOK();
}
