/*
 * Searches the blank-paper templates of one calendar project type for month text formats that need
 * changing, and lists each hit in a grid. A click on the start button reaches Run through
 * OnCommand; Run hands a callback to the frame's walk, and the callback loads, checks, optionally
 * saves and lists one template at a time. The frame owns the status texts and progress, while the
 * grid holds the results that the edit button later reads back. The dialog layout is built in code
 * and registered during static initialisation, so it is known before a dialog is constructed.
 */
#include "templates/analysis/CheckMonthFontDlg.h"

#include "albums/KVObjMgr.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "templates/analysis/TemplateResults.h"

IMPLEMENT_DYNAMIC(CCheckMonthFontDlg, CDialog)

namespace kvta = kv::templates::analysis;

namespace {

// Built once on the first call and kept for the life of the program, so the reference handed to
// the registration below stays valid.
const DialogTemplate& CheckMonthFontTemplate() {
  static const DialogTemplate dialog = [] {
    const DWORD push = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
    auto label = [](const char* text, short y) {
      return DialogItem{UINT(-1), "STATIC", text, 7, y, 106, 8, SS_LEFT | WS_VISIBLE};
    };
    // The edit box starts two units above its label's y, which centres the 8-unit text on the
    // 12-unit box: for y 174 the label covers 174 to 182 and the box 172 to 184.
    auto field = [](UINT id, short y, short cx, DWORD extra = 0) {
      return DialogItem{id, "EDIT", "", 116, short(y - 2), cx, 12,
                        ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | extra};
    };
    using Dlg = CCheckMonthFontDlg;
    DialogTemplate t{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                     0,
                     0,
                     0,
                     300,
                     250,
                     "Check months",
                     "MS Sans Serif",
                     8,
                     {{Dlg::IDC_RESULTS, kGridWindowClass, "", 7, 7, 286, 110, WS_BORDER | WS_TABSTOP | WS_VISIBLE},
                      {kvta::IDC_AT_START, "BUTTON", "Start Analyze", 7, 122, 70, 14, push},
                      {Dlg::IDC_EDIT_TEMPLATE, "BUTTON", "Edit template", 82, 122, 70, 14, push},
                      {Dlg::IDC_REPAIR, "BUTTON", "Automatically change font size and save", 7, 142, 200, 10,
                       BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
                      {kvta::IDC_AT_PROGRESS, PROGRESS_CLASS, "", 7, 158, 286, 10, WS_BORDER | WS_VISIBLE},
                      label("Current category", 174),
                      field(kvta::IDC_AT_CATEGORY, 174, 177),
                      label("Current subcategory", 188),
                      field(kvta::IDC_AT_ALBUM, 188, 177),
                      label("Templates processed", 202),
                      field(kvta::IDC_AT_PROCESSED, 202, 80, ES_CENTER),
                      label("Current template processed", 216),
                      field(kvta::IDC_AT_TEMPLATE, 216, 177),
                      {IDCANCEL, "BUTTON", "Close", 243, 229, 50, 14, push}}};
    return t;
  }();
  return dialog;
}
const kv::DialogTemplateRegistration kCheckMonthFontRegistration(IDD_CHECK_MONTH_FONT, CheckMonthFontTemplate());

}  // namespace

CCheckMonthFontDlg::CCheckMonthFontDlg(CWnd* parent) : CDialog(IDD_CHECK_MONTH_FONT, parent) {}

void CCheckMonthFontDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  frame_.Exchange(dx);
}

BOOL CCheckMonthFontDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The grid member has to be attached to its control before the set-up calls below, so that they
  // act on the grid the user sees.
  m_results.SubclassDlgItem(IDC_RESULTS, this);
  kvta::SetUpResultGrid(m_results, "Templates modified", 400, 30);
  // Repair is on from the start: unless the user clears the box, the first run already saves
  // changed templates.
  CheckDlgButton(IDC_REPAIR, BST_CHECKED);
  return TRUE;
}

BOOL CCheckMonthFontDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kvta::IDC_AT_START:
        Run();
        return TRUE;
      case IDC_EDIT_TEMPLATE:
        // The selected row's path goes on as it is; an empty one, from no selection or a blank
        // row, opens nothing.
        kvta::EditTemplateInProjectEditing(kvta::SelectedResultPath(m_results),
                                           "Feature works only when dialog is started from edit template mode");
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CCheckMonthFontDlg::Run() {
  UpdateData(TRUE);
  // Read once before the walk, so the whole run either repairs or only lists, even if the box is
  // toggled meanwhile.
  const bool repair = IsDlgButtonChecked(IDC_REPAIR) == BST_CHECKED;
  // Clearing comes before the lookup of the calendar type, so old results also vanish when that
  // lookup ends the run early.
  kvta::ClearResultGrid(m_results, kResultRows);
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  CPrjType* calendars = manager ? manager->FindPrjType(kCalendarPrjTypeId) : nullptr;
  if (!calendars) return;
  // Result numbers double as grid rows, and row 0 is the header. The number rises only for listed
  // templates, so the list has no gaps.
  int n = 1;
  frame_.Walk(*calendars, 0, [&](const kvta::WalkItem& item) {
    if (item.relativePath.empty()) return;
    frame_.ShowTemplate(item.relativePath);
    std::unique_ptr<CXmlProject> project = kvta::LoadTemplate(item);
    if (!project || !project->UpdateMonthTextFormats(repair)) return;
    // The check has set the sizes equal already when asked to; the list leads to what
    // was saved, the user's copy.
    const bool saved = repair && kvta::SaveTemplate(*project, item, false);
    // When nothing was saved, because repair is off or the save failed, the row shows the path the
    // template was read from.
    kvta::AddResult(m_results, n++, saved ? kv::WritableCopyOf(item.fullPath).string() : item.fullPath);
  });
  frame_.ShowTemplate(kvta::kFinished);
}
