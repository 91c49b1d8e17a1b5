/*
 * Asks the user which workspace to save, load or delete and carries the answer out.
 * RouteWorkspaceCommand runs a modal dialog, and only when DoModal returns IDOK does it read the
 * dialog's name or result kind and change the project-editing settings. The dialogs themselves
 * read the settings for their lists and for the overwrite question but never alter them. Texts and
 * dialog templates are registered by namespace-scope objects before any dialog can be opened by
 * its id.
 */
#include "shell/settings/WorkspaceDlgs.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ComboBox.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/settings/WorkspaceModuleSettings.h"

IMPLEMENT_DYNAMIC(CWorkspaceSaveDlg, CDialog)
IMPLEMENT_DYNAMIC(CWorkspaceLoadDlg, CDialog)
IMPLEMENT_DYNAMIC(CWorkspaceDeleteDlg, CDialog)

namespace {

constexpr unsigned kIdsAskOverwrite = 528;
constexpr unsigned kIdsAskDeleteAll = 529;
constexpr unsigned kIdsAskDelete = 530;
constexpr unsigned kIdsAll = 531;
const kv::StringEntry kWorkspaceStrings[] = {
    {kIdsAskOverwrite, "Der Arbeitsbereich '%s' ist bereits vorhanden. Möchten Sie diesen überschreiben?"},
    {kIdsAskDeleteAll, "Sollen alle Arbeitsbereiche gelöscht werden?"},
    {kIdsAskDelete, "Soll der Arbeitsbereich '%s' gelöscht werden?"},
    {kIdsAll, "Alle"},
};
const kv::StringRegistrar kWorkspaceStringRegistrar(kWorkspaceStrings);

constexpr const char* kSeparator = "-----------";
// Item data of the delete dialog's entries.
constexpr uintptr_t kOneEntry = 0;
constexpr uintptr_t kAllEntry = 1;
// A value of its own, so that both a choice and OK on the separator can be recognised without
// comparing texts.
constexpr uintptr_t kSeparatorEntry = uintptr_t(-1);

constexpr DWORD kDialog = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;

const DialogTemplate kSaveTemplate{kDialog,
                                   0,
                                   0,
                                   0,
                                   200,
                                   62,
                                   "Arbeitsbereich speichern",
                                   "MS Sans Serif",
                                   8,
                                   {
                                       {0xFFFF, "STATIC", "Name", 7, 9, 40, 8, kLabel},
                                       {IDC_WORKSPACE_NAME, "EDIT", "", 50, 7, 143, 13,
                                        ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
                                       {IDOK, "BUTTON", "Speichern", 89, 41, 50, 14, kDefault},
                                       {IDCANCEL, "BUTTON", "Abbrechen", 143, 41, 50, 14, kPush},
                                   }};
const kv::DialogTemplateRegistration kSaveRegistration(IDD_WORKSPACE_SAVE, kSaveTemplate);

// Builds the layout shared by the load and delete dialogs, which differ only in caption and button
// text. Both therefore have the same list control id, on which ListOf relies.
DialogTemplate ChooseTemplate(const char* caption, const char* button) {
  return DialogTemplate{kDialog,
                        0,
                        0,
                        0,
                        200,
                        62,
                        caption,
                        "MS Sans Serif",
                        8,
                        {
                            {0xFFFF, "STATIC", "Arbeitsbereich", 7, 9, 56, 8, kLabel},
                            {IDC_WORKSPACE_LIST, "COMBOBOX", "", 66, 7, 127, 100, kDropList},
                            {IDOK, "BUTTON", button, 89, 41, 50, 14, kDefault},
                            {IDCANCEL, "BUTTON", "Abbrechen", 143, 41, 50, 14, kPush},
                        }};
}
// Objects in one source file are initialised from top to bottom, so each template has to stand
// above the registration that uses it.
const DialogTemplate kDeleteTemplate = ChooseTemplate("Arbeitsbereich löschen", "Löschen");
const kv::DialogTemplateRegistration kDeleteRegistration(IDD_WORKSPACE_DELETE, kDeleteTemplate);
const DialogTemplate kLoadTemplate = ChooseTemplate("Arbeitsbereich laden", "Laden");
const kv::DialogTemplateRegistration kLoadRegistration(IDD_WORKSPACE_LOAD, kLoadTemplate);

// Null while there is no interface manager, so callers test the result before using it.
CEditProjModuleSettings* Settings() {
  return g_pInterfaceMgr ? g_pInterfaceMgr->GetEditProjModuleSettings() : nullptr;
}

bool AskYesNo(const std::string& text) {
  return kv::ShowMessage(text, kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES;
}

CComboBox* ListOf(const CDialog& dialog) {
  return static_cast<CComboBox*>(dialog.GetDlgItem(int(IDC_WORKSPACE_LIST)));
}

// Every saved workspace of project editing, in list order.
void AddWorkspaceNames(CComboBox& list) {
  // Without settings the list simply stays empty. The tag kOneEntry matters to the delete dialog,
  // which tells workspaces from its two extra rows by item data.
  if (CEditProjModuleSettings* settings = Settings())
    for (const auto& workspace : settings->GetWorkspaceList())
      list.SetItemData(list.AddString(workspace->GetName()), kOneEntry);
}

// With nothing selected the row is negative and the result is an empty text.
std::string SelectedText(const CComboBox& list) {
  const int row = list.GetCurSel();
  return row < 0 ? std::string() : list.GetLBText(row);
}

}  // namespace

// ---- save ----------------------------------------------------------------------------

CWorkspaceSaveDlg::CWorkspaceSaveDlg(CWnd* parent) : CDialog(IDD_WORKSPACE_SAVE, parent) {}

BOOL CWorkspaceSaveDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_WORKSPACE_NAME, m_strName);
  // Sets the button's first state explicitly instead of counting on a change notification from the
  // line before.
  UpdateOkButton();
  return TRUE;
}

void CWorkspaceSaveDlg::UpdateOkButton() {
  // Trimmed in the same way as in OnOK, so a name made of blanks alone leaves the button disabled.
  const bool named = !kv::Trim(GetDlgItemText(IDC_WORKSPACE_NAME)).empty();
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(named ? TRUE : FALSE);
}

BOOL CWorkspaceSaveDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_WORKSPACE_NAME && HIWORD(wParam) == EN_CHANGE) {
    UpdateOkButton();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CWorkspaceSaveDlg::OnOK() {
  // The member is overwritten before the question is asked. After a "No" it already holds the
  // refused name, so GetName counts only once DoModal has returned IDOK.
  m_strName = kv::Trim(GetDlgItemText(IDC_WORKSPACE_NAME));
  // Enter presses the default button even while it shows disabled.
  if (m_strName.empty()) return;
  const CEditProjModuleSettings* settings = Settings();
  // HasWorkspace ignores case: with "Plan" saved, entering "plan" asks too. Answering "No" returns
  // without EndDialog, which leaves the dialog open for another name. Without settings there is
  // nothing to compare and the dialog closes at once.
  if (settings && settings->HasWorkspace(m_strName) &&
      !AskYesNo(kv::Format(kv::LoadString(kIdsAskOverwrite).c_str(), m_strName.c_str())))
    return;
  EndDialog(IDOK);
}

// ---- load ----------------------------------------------------------------------------

CWorkspaceLoadDlg::CWorkspaceLoadDlg(CWnd* parent) : CDialog(IDD_WORKSPACE_LOAD, parent) {}

BOOL CWorkspaceLoadDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CComboBox* list = ListOf(*this);
  AddWorkspaceNames(*list);
  list->SetCurSel(0);
  return TRUE;
}

void CWorkspaceLoadDlg::OnOK() {
  // With an empty list the name stays empty and the dialog still ends with IDOK. The caller relies
  // on LoadWorkspace returning false for a name it cannot find.
  m_strName = SelectedText(*ListOf(*this));
  EndDialog(IDOK);
}

// ---- delete --------------------------------------------------------------------------

CWorkspaceDeleteDlg::CWorkspaceDeleteDlg(CWnd* parent) : CDialog(IDD_WORKSPACE_DELETE, parent) {}

CComboBox* CWorkspaceDeleteDlg::List() const { return ListOf(*this); }

BOOL CWorkspaceDeleteDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CComboBox* list = List();
  AddWorkspaceNames(*list);
  // The separator and the "all" row come after the names. With two workspaces, rows 0 and 1 are
  // names, row 2 is the separator and row 3 stands for all.
  list->SetItemData(list->AddString(kSeparator), kSeparatorEntry);
  list->SetItemData(list->AddString(kv::LoadString(kIdsAll)), kAllEntry);
  list->SetCurSel(0);
  return TRUE;
}

BOOL CWorkspaceDeleteDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT code = HIWORD(wParam);
  if (LOWORD(wParam) == IDC_WORKSPACE_LIST && (code == CBN_SELENDOK || code == CBN_SELCHANGE)) {
    // The separator under the last workspace gives the choice back to that workspace.
    CComboBox* list = List();
    const int row = list->GetCurSel();
    // In a list with two workspaces, choosing row 2 selects row 1 again. The test row > 0 covers a
    // list without workspaces, where the separator is row 0 and has no row above it.
    if (row > 0 && list->GetItemData(row) == kSeparatorEntry) list->SetCurSel(row - 1);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CWorkspaceDeleteDlg::OnOK() {
  CComboBox* list = List();
  const int row = list->GetCurSel();
  if (row < 0) return;
  m_strName = list->GetLBText(row);
  // The decision rests on the item data, not the text, so a workspace that is itself called "Alle"
  // is still deleted singly. A separator row matches neither branch below and the dialog stays
  // open, as it does after a "No".
  const uintptr_t kind = list->GetItemData(row);
  if (kind == kOneEntry && AskYesNo(kv::Format(kv::LoadString(kIdsAskDelete).c_str(), m_strName.c_str()))) {
    m_nResultKind = 0;
    EndDialog(IDOK);
  } else if (kind == kAllEntry && AskYesNo(kv::LoadString(kIdsAskDeleteAll))) {
    // m_strName now holds the label of the "all" row, not a workspace name, so callers must look
    // at the result kind before using the name.
    m_nResultKind = 1;
    EndDialog(IDOK);
  }
}

// ---- the main window's commands ------------------------------------------------------

namespace kv::shell {

namespace {
enum : UINT { kCmdLoad = 893, kCmdSave = 894, kCmdDelete = 895, kCmdResetPositions = 896 };
}  // namespace

// With probe set, the function only tells whether it would take the command; it opens no dialog
// and leaves cmdUI alone. The range test needs the four ids to stay consecutive, from 893 to 896.
bool RouteWorkspaceCommand(CMainWnd& main, UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (id < kCmdLoad || id > kCmdResetPositions) return false;
  CEditProjModuleSettings* settings = Settings();
  if (code == CN_UPDATE_COMMAND_UI) {
    // Only load and delete depend on there being saved workspaces. For save and reset the update
    // is left to others by returning false.
    if (id != kCmdLoad && id != kCmdDelete) return false;
    if (!probe && cmdUI) cmdUI->Enable(settings && !settings->GetWorkspaceList().empty() ? TRUE : FALSE);
    return true;
  }
  if (code != CN_COMMAND) return false;
  if (probe) return true;
  // The command still counts as taken, though without settings there is nothing to act on.
  if (!settings) return true;
  // Null when there is no such window or it is of another type, hence the test before each use of
  // group.
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main.GetEditTplProjGroupWnd());
  switch (id) {
    case kCmdSave: {
      // Adding and updating both copy the current workspace, so the tool window positions are
      // collected before either can happen.
      if (group) group->SaveToolWindowPositions();
      CWorkspaceSaveDlg dialog(&main);
      if (dialog.DoModal() != IDOK) break;
      // The dialog has already asked about overwriting. The name is looked up again here because
      // AddWorkspace does not check for duplicates and would append a second entry.
      if (settings->HasWorkspace(dialog.GetName()))
        settings->UpdateWorkspace(dialog.GetName());
      else
        settings->AddWorkspace(dialog.GetName());
      break;
    }
    case kCmdLoad: {
      CWorkspaceLoadDlg dialog(&main);
      // The order of the tests matters: without a group window LoadWorkspace is not called, so the
      // current positions remain as they were.
      if (dialog.DoModal() == IDOK && group && settings->LoadWorkspace(dialog.GetName()))
        group->ApplyWorkspacePositions(settings->GetCurrentWorkspace());
      break;
    }
    case kCmdDelete: {
      CWorkspaceDeleteDlg dialog(&main);
      if (dialog.DoModal() != IDOK) break;
      if (dialog.GetResultKind() == 0) settings->DeleteWorkspace(dialog.GetName());
      if (dialog.GetResultKind() == 1) settings->DeleteAllWorkspaces();
      break;
    }
    case kCmdResetPositions:
      // Resets only the current workspace, and the window is then told to apply it. Saved
      // workspaces are not touched.
      settings->ResetLayout();
      if (group) group->ApplyWorkspacePositions(settings->GetCurrentWorkspace());
      break;
    default: break;
  }
  return true;
}

}  // namespace kv::shell
