/*
 * Checks the catalogued template files of one project type and gathers or relocates the present
 * ones. OnCommand offers a click first to the shared frame, whose start button leads to OnStart;
 * that opens the report, checks the folders and calls TemplatesWalk once per selected paper kind.
 * The walk itself belongs to the frame, and this page only supplies the callbacks that decide what
 * is written and which files are carried. Tick boxes and folders live in members that mirror the
 * controls, so UpdateData(TRUE) has to come before they are read.
 */
#include "templates/analysis/ATTemplatesPage.h"

#include <filesystem>

#include "document/PrjType.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "templates/catalogue/XmlTplFamily.h"

IMPLEMENT_DYNAMIC(CATTemplatesPage, CPropertyPage)

namespace kvta = kv::templates::analysis;

namespace {

// The order must match ReportType: the selector's index is used as that enum and as the index into
// this array when a report block is headed.
const char* const kTemplateReportTypes[] = {"Invalid links", "Valid links", "corrupt files"};

// The layout is built on the first call and then kept, so the returned reference stays valid for
// the rest of the run.
const DialogTemplate& TemplatesPageTemplate() {
  static const DialogTemplate page = [] {
    DialogTemplate t{WS_CHILD | WS_CAPTION,     0, 0, 0, 337, 330, "Check templates", "MS Sans Serif", 8,
                     kvta::FrameItems(7, false)};
    const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
    const DWORD edit = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE;
    const DWORD push = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
    // The frame's controls begin at 7 and their last field ends at 149 (7 + 130 + 12), so the
    // page's own rows start at 156.
    t.items.insert(t.items.end(),
                   {{UINT(-1), "STATIC", "Report type", 7, 158, 106, 8, SS_LEFT | WS_VISIBLE},
                    {CATTemplatesPage::IDC_REPORT_TYPE, "COMBOBOX", "", 116, 156, 160, 60,
                     CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
                    {CATTemplatesPage::IDC_COPY, "BUTTON", "Copy files", 116, 174, 70, 10, check},
                    {CATTemplatesPage::IDC_MOVE, "BUTTON", "Move files", 190, 174, 70, 10, check},
                    {UINT(-1), "STATIC", "From folder", 7, 192, 106, 8, SS_LEFT | WS_VISIBLE},
                    {CATTemplatesPage::IDC_FROM_FOLDER, "EDIT", "", 116, 190, 190, 12, edit},
                    {CATTemplatesPage::IDC_CHOOSE_FROM, "BUTTON", "...", 310, 190, 20, 12, push},
                    {UINT(-1), "STATIC", "To folder", 7, 208, 106, 8, SS_LEFT | WS_VISIBLE},
                    {CATTemplatesPage::IDC_TO_FOLDER, "EDIT", "", 116, 206, 190, 12, edit},
                    {CATTemplatesPage::IDC_CHOOSE_TO, "BUTTON", "...", 310, 206, 20, 12, push}});
    return t;
  }();
  return page;
}
// Ties the dialog id to the layout function; the constructor below passes nothing but that id.
const kv::DialogTemplateRegistration kTemplatesRegistration(IDD_AT_TEMPLATES, TemplatesPageTemplate());

}  // namespace

CATTemplatesPage::CATTemplatesPage() : CPropertyPage(IDD_AT_TEMPLATES) {}

void CATTemplatesPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  frame_.Exchange(dx);
  DDX_Text(dx, IDC_FROM_FOLDER, m_strFromFolder);
  DDX_Text(dx, IDC_TO_FOLDER, m_strToFolder);
  DDX_Check(dx, IDC_COPY, m_bCopy);
  DDX_Check(dx, IDC_MOVE, m_bMove);
}

BOOL CATTemplatesPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (auto* reports = dynamic_cast<CComboBox*>(GetDlgItem(IDC_REPORT_TYPE))) {
    for (const char* text : kTemplateReportTypes) reports->AddString(text);
    reports->SetCurSel(0);
  }
  // Null leaves out an entry for all project types: this page works on one type at a time.
  frame_.FillSelectors(nullptr);
  UpdateData(FALSE);
  EnableFolderControls();
  return TRUE;
}

// Goes by the members, not by the tick boxes themselves, so a caller must have exchanged the data
// first. One tick is enough to enable all four controls.
void CATTemplatesPage::EnableFolderControls() {
  for (UINT id : {IDC_FROM_FOLDER, IDC_CHOOSE_FROM, IDC_TO_FOLDER, IDC_CHOOSE_TO})
    if (CWnd* control = GetDlgItem(int(id))) control->EnableWindow(m_bCopy || m_bMove);
}

BOOL CATTemplatesPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  const UINT id = LOWORD(wParam);
  // The frame's buttons are tried first; what it does not know comes back as false and is handled
  // below.
  if (frame_.OnClicked(id, [this] { OnStart(); })) return TRUE;
  switch (id) {
    case IDC_COPY:
    case IDC_MOVE:
      // With "Move files" ticked, a click on "Copy files" makes both members 1 here; the clicked
      // one wins, the other drops to 0, and the write back clears its box. Unticking leaves both
      // at 0.
      UpdateData(TRUE);
      // Copying and moving exclude each other.
      if (id == IDC_COPY && m_bCopy) m_bMove = 0;
      if (id == IDC_MOVE && m_bMove) m_bCopy = 0;
      UpdateData(FALSE);
      EnableFolderControls();
      return TRUE;
    case IDC_CHOOSE_FROM:
    case IDC_CHOOSE_TO:
      UpdateData(TRUE);
      // The conditional yields a reference to one of the two members, so the chosen folder lands
      // directly in it. A cancelled choice leaves the controls as they are.
      if (kvta::ChooseFolder(*this, id == IDC_CHOOSE_FROM ? m_strFromFolder : m_strToFolder)) UpdateData(FALSE);
      return TRUE;
    default:
      return CPropertyPage::OnCommand(wParam, lParam);
  }
}

void CATTemplatesPage::OnStart() {
  kvta::TextReport report;
  // BeginRun also brings the controls into the members, which the folder checks below rely on.
  if (!frame_.BeginRun(report)) return;
  // Moving needs both folders just as copying does.
  if (m_bCopy || m_bMove) {
    if (m_strFromFolder.empty()) {
      kv::ShowMessage("Source folder for copying files not found", kv::MB_OK);
      return;
    }
    if (m_strToFolder.empty()) {
      kv::ShowMessage("Destination folder for copying files not found", kv::MB_OK);
      return;
    }
  }
  auto* reports = dynamic_cast<CComboBox*>(GetDlgItem(IDC_REPORT_TYPE));
  // Without a selection this is -1, which TemplatesWalk turns down before it uses the value as an
  // index.
  const int reportType = reports ? reports->GetCurSel() : -1;
  const std::vector<CPrjType*> types = frame_.SelectedPrjTypes();
  CPrjType* type = types.size() == 1 ? types.front() : nullptr;
  for (int kind : kvta::KindsOf(frame_.SelectedKind())) TemplatesWalk(type, kind, reportType, report);
}

bool CATTemplatesPage::IsCorruptTemplate(const std::string& fullPath) {
  std::error_code ec;
  // A directory or an empty path counts as corrupt too. The error code overload keeps a failing
  // file query from throwing.
  if (fullPath.empty() || !std::filesystem::is_regular_file(fullPath, ec)) return true;
  // A template is an archive with entries; an empty file is none.
  const kv::ZipReader archive(fullPath);
  return !archive.IsOpen() || archive.EntryNames().empty();
}

// Writes one report block, with the work done by callbacks from the frame's walk. A null type or a
// report type out of range writes nothing and counts as finished.
bool CATTemplatesPage::TemplatesWalk(CPrjType* type, int kind, int reportType, kvta::TextReport& report) {
  if (!type || reportType < kInvalidLinks || reportType > kCorruptFiles) return true;
  const std::vector<std::string> fields = {type->GetName(), frame_.KindText(kind), kTemplateReportTypes[reportType]};
  report.Write(kvta::ReportStart(fields));
  const bool move = m_bMove != 0;
  // Files are carried only along with the valid links; with the other reports the ticks have no
  // effect.
  const bool carrying = reportType == kValidLinks && (m_bCopy || m_bMove);
  // Copies or moves one file of the catalogue between the folders; the name comes from
  // the catalogue and must not lead out of either folder.
  auto carry = [&](const std::string& name) {
    // PathBelow returns an empty string for a name such as "..\x" that climbs out of its folder;
    // such a file is reported and passed over, and the walk goes on.
    const std::string source = kvta::PathBelow(m_strFromFolder, name), target = kvta::PathBelow(m_strToFolder, name);
    if (source.empty() || target.empty()) {
      report.Write(kv::Format("ERROR: %s not %s, it lies outside the chosen folders\n", name.c_str(),
                              move ? "moved" : "copied"));
    } else if (!kvta::TransferFile(source, target, move)) {
      // TransferFile returned false, so the user chose not to continue; the walk ends after the
      // current callback.
      frame_.StopWalk();
    }
  };
  kvta::FamilyHooks hooks;
  hooks.before = [&](CXmlTplFamily& family, bool read) {
    // An unreadable family has no templates to visit: false skips it, and only the report of
    // invalid links names it.
    if (read) return true;
    if (reportType == kInvalidLinks) {
      frame_.ShowTemplate(family.GetPath());
      report.Write("\t family: " + family.GetPath() + "\n");
    }
    return false;
  };
  hooks.after = [&](CXmlTplFamily& family) {
    // Runs after the templates of the family, so a walk stopped among them leaves the family file
    // where it was. A single template has no family file to carry.
    if (carrying && !family.IsSingleTemplate()) carry(family.GetPath() + "." + type->GetFamilyExtension());
  };
  const bool finished = frame_.Walk(
      *type, kind,
      [&](const kvta::WalkItem& item) {
        frame_.ShowTemplate(item.relativePath);
        std::error_code ec;
        switch (reportType) {
          case kInvalidLinks:
            // An empty full path means that the catalogue entry could not be resolved to a file.
            if (item.fullPath.empty()) report.Write("\t" + item.relativePath + "\n");
            break;
          case kValidLinks:
            // A resolved path alone is not enough here, the file must exist as well.
            if (item.fullPath.empty() || !std::filesystem::exists(item.fullPath, ec)) break;
            report.Write("\t" + item.fullPath + "\n");
            // The catalogue names templates without extension, so the one of the project type is
            // added before the file is looked for in the source folder.
            if (carrying) carry(item.relativePath + "." + type->GetTemplateExtension());
            break;
          default:
            if (IsCorruptTemplate(item.fullPath)) report.Write("\t" + item.relativePath + "\n");
            break;
        }
      },
      false, &hooks);
  // A stopped walk leaves the block without its end line, which marks it as incomplete.
  if (!finished) return false;
  report.Write(kvta::ReportEnd(fields));
  frame_.ShowTemplate(kvta::kFinished);
  return true;
}
