/*
 * Connects to an FTP server, shows its folders in a tree and uploads one picture from a given
 * list. The dialog owns both the client and the tree; the tree is lent the client after a
 * successful connect and loses it again in Disconnect. Button clicks arrive in OnCommand, and the
 * result codes of the work they start go through Report. OK and Cancel both disconnect first, and
 * that is also the moment the link of the uploaded picture is read from the tree.
 */
#include "output/export/FtpUploadDlg.h"

#include <string.h>

#include <filesystem>

#include "foundation/FtpClient.h"
#include "output/export/ExportDialogs.h"
#include "output/export/FtpTreeCtrl.h"
#include "platform/MessageBox.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Resources.h"

namespace {

constexpr DWORD kChild = WS_VISIBLE | WS_TABSTOP;
constexpr UINT kFirstTreePicture = 129;  // 129 message, 130 folder, 131 file
constexpr int kDefaultPort = 21;

const DialogTemplate kFtpUploadTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    328,
    232,
    "FTP-Upload",
    "MS Sans Serif",
    8,
    {{0xFFFF, "STATIC", "Server:", 7, 9, 40, 8, SS_LEFT | WS_VISIBLE},
     {IDC_FTP_SERVER, "EDIT", "", 50, 7, 150, 13, ES_AUTOHSCROLL | WS_BORDER | kChild},
     {0xFFFF, "STATIC", "Port:", 206, 9, 20, 8, SS_LEFT | WS_VISIBLE},
     {IDC_FTP_PORT, "EDIT", "", 228, 7, 31, 13, ES_NUMBER | WS_BORDER | kChild},
     {0xFFFF, "STATIC", "Benutzer:", 7, 26, 40, 8, SS_LEFT | WS_VISIBLE},
     {IDC_FTP_USER, "EDIT", "", 50, 24, 90, 13, ES_AUTOHSCROLL | WS_BORDER | kChild},
     {0xFFFF, "STATIC", "Kennwort:", 144, 26, 39, 8, SS_LEFT | WS_VISIBLE},
     {IDC_FTP_PASSWORD, "EDIT", "", 184, 24, 75, 13, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | kChild},
     {IDC_FTP_CONNECT, "BUTTON", "Verbinden", 266, 7, 55, 14, BS_DEFPUSHBUTTON | kChild},
     {IDC_FTP_DISCONNECT, "BUTTON", "Trennen", 266, 24, 55, 14, BS_PUSHBUTTON | kChild},
     {IDC_FTP_TREE, WC_TREEVIEW, "", 7, 44, 252, 140,
      TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS | WS_BORDER | kChild},
     {IDC_FTP_NEW_FOLDER, "BUTTON", "Neuer Ordner", 266, 44, 55, 14, BS_PUSHBUTTON | kChild},
     {IDC_FTP_DELETE, "BUTTON", "Löschen", 266, 62, 55, 14, BS_PUSHBUTTON | kChild},
     {IDC_FTP_UPLOAD, "BUTTON", "Hochladen", 266, 90, 55, 14, BS_PUSHBUTTON | kChild},
     {0xFFFF, "STATIC", "Bild:", 7, 192, 30, 8, SS_LEFT | WS_VISIBLE},
     {IDC_FTP_PICTURE, "COMBOBOX", "", 40, 190, 219, 80, CBS_DROPDOWNLIST | WS_VSCROLL | kChild},
     {IDOK, "BUTTON", "Schließen", 266, 211, 55, 14, BS_PUSHBUTTON | kChild}}};
const kv::DialogTemplateRegistration kFtpUploadRegistration(IDD_FTP_UPLOAD, kFtpUploadTemplate);

}  // namespace

CFtpUploadDlg::CFtpUploadDlg(std::vector<std::string> pictures, CWnd* parent)
    : CDialog(IDD_FTP_UPLOAD, parent),
      m_pictures(std::move(pictures)),
      m_pClient(std::make_unique<CUT_FTPClient>()),
      m_pTree(std::make_unique<CFtpTreeCtrl>()) {}

// Defaulted here because the header only forward-declares the client and tree classes, and
// unique_ptr needs them complete to delete them. Members die in reverse order of declaration, so
// the tree goes before the client it may still point to.
CFtpUploadDlg::~CFtpUploadDlg() = default;

bool CFtpUploadDlg::IsConnected() const { return m_pClient->IsConnected(); }

BOOL CFtpUploadDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Binds the tree object to the control made from the template; the calls on m_pTree below rely
  // on that window.
  m_pTree->SubclassDlgItem(IDC_FTP_TREE, this);
  auto images = std::make_unique<CImageList>();
  // Resources 129 to 131 become image indexes 0 to 2 when all three load. White pixels become the
  // transparent mask.
  images->Create(16, 15, ILC_COLOR24 | ILC_MASK, 3, 0);
  for (UINT id = kFirstTreePicture; id < kFirstTreePicture + 3; ++id)
    if (auto bitmap = kv::LoadBitmapResource(id)) images->Add(bitmap.get(), RGB(255, 255, 255));
  m_pTree->SetItemImages(std::move(images));
  m_pTree->SetFtpClient(nullptr, {});
  SetDlgItemText(IDC_FTP_PORT, std::to_string(kDefaultPort));
  if (auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FTP_PICTURE))) {
    // The list shows bare file names. The box has no CBS_SORT style, so entry n stays
    // m_pictures[n], which OnUpload relies on; sorting the box would upload the wrong file.
    for (const std::string& picture : m_pictures) box->AddString(std::filesystem::path(picture).filename().string());
    box->SetCurSel(0);
  }
  EnableConnected(false);
  return TRUE;
}

// Switches the controls between two exclusive states: the login fields and the connect button work
// only while disconnected, the server commands only while connected. Uploading also needs at least
// one picture.
void CFtpUploadDlg::EnableConnected(bool connected) {
  for (UINT id : {IDC_FTP_DISCONNECT, IDC_FTP_NEW_FOLDER, IDC_FTP_DELETE}) GetDlgItem(int(id))->EnableWindow(connected);
  GetDlgItem(IDC_FTP_UPLOAD)->EnableWindow(connected && !m_pictures.empty());
  for (UINT id : {IDC_FTP_SERVER, IDC_FTP_PORT, IDC_FTP_USER, IDC_FTP_PASSWORD, IDC_FTP_CONNECT})
    GetDlgItem(int(id))->EnableWindow(!connected);
}

BOOL CFtpUploadDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_FTP_CONNECT: OnConnect(); return TRUE;
      case IDC_FTP_DISCONNECT: Disconnect(); return TRUE;
      case IDC_FTP_NEW_FOLDER: Report(m_pTree->CreateFolder()); return TRUE;
      case IDC_FTP_DELETE: Report(m_pTree->DeleteSelected()); return TRUE;
      case IDC_FTP_UPLOAD: OnUpload(); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Zero means success and a positive value is a client error code, so only positive values produce
// a message.
void CFtpUploadDlg::Report(int result) {
  // -1: nothing chosen to work on.
  if (result > 0) kv::ShowMessage(CUT_FTPClient::GetErrorText(result), kv::MB_OK | kv::MB_ICONERROR);
}

void CFtpUploadDlg::OnConnect() {
  const std::string server = GetDlgItemText(IDC_FTP_SERVER);
  const std::string user = GetDlgItemText(IDC_FTP_USER);
  std::string password = GetDlgItemText(IDC_FTP_PASSWORD);
  // The password is asked for each connection: it leaves the field at once.
  SetDlgItemText(IDC_FTP_PASSWORD, "");
  int port = 0;
  try {
    // An empty field or a number too large for int makes stoi throw; the port is then passed on as
    // 0.
    port = std::stoi(GetDlgItemText(IDC_FTP_PORT));
  } catch (const std::exception&) {
    port = 0;
  }
  const int result = m_pClient->Connect(server, port, user, password);
  // Wipes the local copy before the result is looked at, so success and failure are both covered.
  // A plain memset on a string that is not read again could be optimised away.
  explicit_bzero(password.data(), password.size());
  if (result != 0) {
    Report(result);
    return;
  }
  // An older link is dropped only once the new connection stands; a failed attempt keeps it.
  m_strLink.clear();
  m_pTree->DeleteAllItems();
  m_pTree->SetFtpClient(m_pClient.get(), {});
  EnableConnected(true);
  m_pTree->SetFocus();
}

void CFtpUploadDlg::Disconnect() {
  // Makes a second call harmless: closing the dialog after a click on the disconnect button does
  // not show the link window again.
  if (!m_pClient->IsConnected()) return;
  const HTREEITEM uploaded = m_pTree->GetUploadedItem();
  // The path must be read before DeleteAllItems, which invalidates the item handle.
  m_strLink = uploaded ? m_pTree->GetItemPath(uploaded) : std::string();
  m_pTree->DeleteAllItems();
  m_pClient->Close();
  m_pTree->SetFtpClient(nullptr, {});
  EnableConnected(false);
  if (!m_strLink.empty() && m_bShowLink) {
    CLinkDialog link(m_strLink, this);
    link.DoModal();
  }
}

void CFtpUploadDlg::OnUpload() {
  const auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FTP_PICTURE));
  // GetCurSel gives -1 when nothing is selected, for instance with an empty picture list; the
  // range check below then ends the upload quietly.
  const int index = box ? box->GetCurSel() : -1;
  if (index < 0 || index >= int(m_pictures.size())) return;
  const std::string& local = m_pictures[size_t(index)];
  Report(m_pTree->UploadFile(local, std::filesystem::path(local).filename().string()));
}

void CFtpUploadDlg::OnOK() {
  // Runs before the base class ends the dialog, because Disconnect still needs the tree items and
  // uses this window as parent of the link dialog.
  Disconnect();
  CDialog::OnOK();
}

void CFtpUploadDlg::OnCancel() {
  Disconnect();
  CDialog::OnCancel();
}

void CFtpUploadDlg::OnDestroy() {
  // Covers a window destroyed without OnOK or OnCancel; no link is collected on this path.
  m_pClient->Close();
  CDialog::OnDestroy();
}
