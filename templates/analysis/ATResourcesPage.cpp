/*
 * Checks which resources the templates refer to and reports all references, those found, or those
 * not found, optionally copying the found files to a folder. OnStart validates the choices and
 * calls RunResourceCheck, which goes through paper kinds, project types and resource kinds and
 * starts a ResourceWalk for each combination. An empty destination string means no copying all the
 * way down. Fonts are the special case throughout: they are matched by face name and never copied.
 */
#include "templates/analysis/ATResourcesPage.h"

#include <memory>

#include "albums/FontItems.h"
#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "tables/DrawTable.h"

IMPLEMENT_DYNAMIC(CATResourcesPage, CPropertyPage)

namespace kvta = kv::templates::analysis;

namespace {

const DialogTemplate& ResourcesPageTemplate() {
  static const DialogTemplate page = [] {
    DialogTemplate t{WS_CHILD | WS_CAPTION,     0, 0, 0, 337, 330, "Check resources", "MS Sans Serif", 8,
                     kvta::FrameItems(7, false)};
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
    t.items.insert(
        t.items.end(),
        {{UINT(-1), "STATIC", "Report type", 7, 158, 106, 8, SS_LEFT | WS_VISIBLE},
         {CATResourcesPage::IDC_REPORT_TYPE, "COMBOBOX", "", 116, 156, 160, 60, list},
         {UINT(-1), "STATIC", "Resource type", 7, 174, 106, 8, SS_LEFT | WS_VISIBLE},
         {CATResourcesPage::IDC_RES_TYPE, "COMBOBOX", "", 116, 172, 160, 120, list},
         {CATResourcesPage::IDC_COPY, "BUTTON", "Copy files", 116, 190, 100, 10,
          BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
         {UINT(-1), "STATIC", "To folder", 7, 206, 106, 8, SS_LEFT | WS_VISIBLE},
         {CATResourcesPage::IDC_TO_FOLDER, "EDIT", "", 116, 204, 190, 12,
          ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE},
         {CATResourcesPage::IDC_CHOOSE_TO, "BUTTON", "...", 310, 204, 20, 12,
          BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}});
    return t;
  }();
  return page;
}
const kv::DialogTemplateRegistration kResourcesRegistration(IDD_AT_RESOURCES, ResourcesPageTemplate());

// The album of font faces the installation offers; null without one.
const CKVAlbum* FontFaceAlbum(const CResType& type) {
  // The first album of font texts wins. Null, for another resource type or without such an album,
  // makes ResourceWalk count every font as found.
  if (const auto* fonts = dynamic_cast<const CFontResType*>(&type))
    for (const CKVAlbum* album : fonts->GetFontAlbumList())
      if (dynamic_cast<const CKVFontTextAlbum*>(album)) return album;
  return nullptr;
}

}  // namespace

CATResourcesPage::CATResourcesPage() : CPropertyPage(IDD_AT_RESOURCES) {}

void CATResourcesPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  frame_.Exchange(dx);
  DDX_Text(dx, IDC_TO_FOLDER, m_strToFolder);
  DDX_Check(dx, IDC_COPY, m_bCopy);
}

BOOL CATResourcesPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (auto* reports = dynamic_cast<CComboBox*>(GetDlgItem(IDC_REPORT_TYPE))) {
    for (const std::string& text : kvta::kResourceReportTypes) reports->AddString(text);
    reports->SetCurSel(0);
  }
  if (auto* kinds = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RES_TYPE))) {
    std::vector<int> ids = kvta::kItemReferenceKinds;
    // Fonts are not among the item reference kinds, so they are added to the choice separately.
    ids.push_back(kvta::kFontReferenceKind);
    kvta::FillResourceKinds(*kinds, ids);
  }
  frame_.FillSelectors("All categories");
  UpdateData(FALSE);
  // Starts disabled; choosing a report type in OnCommand decides whether it can be used.
  if (CWnd* copy = GetDlgItem(IDC_COPY)) copy->EnableWindow(FALSE);
  EnableCopyControls();
  return TRUE;
}

// Follows the tick alone and not the report type. The tick can outlast a change of report type, so
// OnStart tests both before it copies.
void CATResourcesPage::EnableCopyControls() {
  for (UINT id : {IDC_TO_FOLDER, IDC_CHOOSE_TO})
    if (CWnd* control = GetDlgItem(int(id))) control->EnableWindow(m_bCopy != 0);
}

BOOL CATResourcesPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Has to come before the click test below, which sends every other notification to the base
  // class.
  if (id == IDC_REPORT_TYPE && HIWORD(wParam) == CBN_SELCHANGE) {
    // The check mark stays; only the found files can be copied.
    auto* reports = dynamic_cast<CComboBox*>(GetDlgItem(IDC_REPORT_TYPE));
    if (CWnd* copy = GetDlgItem(IDC_COPY)) copy->EnableWindow(reports && reports->GetCurSel() == kValidLinks);
    return TRUE;
  }
  if (HIWORD(wParam) != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  if (frame_.OnClicked(id, [this] { OnStart(); })) return TRUE;
  switch (id) {
    case IDC_COPY:
      // Brings the new tick into m_bCopy, which EnableCopyControls reads next.
      UpdateData(TRUE);
      EnableCopyControls();
      return TRUE;
    case IDC_CHOOSE_TO:
      // Saves the current control values first, since the UpdateData(FALSE) after a choice writes
      // all members back to the controls.
      UpdateData(TRUE);
      if (kvta::ChooseFolder(*this, m_strToFolder)) UpdateData(FALSE);
      return TRUE;
    default:
      return CPropertyPage::OnCommand(wParam, lParam);
  }
}

void CATResourcesPage::OnStart() {
  kvta::TextReport report;
  if (!frame_.BeginRun(report)) return;
  auto* reports = dynamic_cast<CComboBox*>(GetDlgItem(IDC_REPORT_TYPE));
  const int reportType = reports ? reports->GetCurSel() : -1;
  if (reportType < 0) return;
  // A folder is required only when files will really be copied; a tick left over under another
  // report type does not block the run.
  if (m_bCopy && reportType == kValidLinks && m_strToFolder.empty()) {
    kv::ShowMessage("Destination folder for copying files not found", kv::MB_OK);
    return;
  }
  kvta::RunResourceCheck(frame_, dynamic_cast<CComboBox*>(GetDlgItem(IDC_RES_TYPE)), reportType, report,
                         m_bCopy && reportType == kValidLinks ? m_strToFolder : std::string());
}

// Gathers names from two sources, the font references of each sheet and the tables of its month
// objects. Names are appended without removing duplicates.
void kvta::CollectFontNames(const CXmlProject& project, StringList& names) {
  // Looked up by name; if no such class is registered this is null and only the sheets' own
  // references are collected.
  const CRuntimeClass* month = CRuntimeClass::FromName("CDrawMonth");
  for (int p = 0; p < project.GetPageCount(); ++p) {
    const CXmlPage* page = project.GetPage(p);
    for (int s = 0; page && s < page->GetSheetCount(); ++s) {
      const CXmlSheet* side = page->GetSheet(s);
      if (!side) continue;
      side->CollectResourceFiles(names, kFontReferenceKind);
      for (const auto& object : side->GetObjectList()) {
        const auto* table = dynamic_cast<const CDrawTable*>(object.get());
        if (!table || !month || !object->IsKindOf(month)) continue;
        // The calendar names each of its fonts once; a text beside it may share one.
        StringList fonts;
        table->GetFontNames(fonts);
        names.insert(names.end(), fonts.begin(), fonts.end());
      }
    }
  }
}

// An unknown resource kind is skipped. One report takes the output of all walks, one section after
// the other.
void kvta::RunResourceCheck(AnalysisFrame& frame, const CComboBox* kinds, int reportType, TextReport& report,
                            const std::string& copyTo) {
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  const std::vector<int> resTypes = SelectedResourceKinds(kinds);
  for (int kind : KindsOf(frame.SelectedKind()))
    for (CPrjType* type : frame.SelectedPrjTypes()) {
      // Only the first resource kind walked for a type and paper kind gets the missing-template
      // warning. With three resource kinds a missing template is thus warned of once, not three
      // times. A skipped kind leaves the flag set for the next one.
      bool first = true;
      for (int resType : resTypes) {
        const CResType* res = manager ? manager->FindResType(resType) : nullptr;
        if (!res) continue;
        // The files of each kind go below the kind's own folder, as in the data folders.
        std::string destination = copyTo.empty() ? copyTo : PathBelow(copyTo, res->GetFolder());
        // Without a usable folder for the kind the files go straight into copyTo. If copyTo is
        // empty the destination stays empty, which turns copying off.
        if (destination.empty()) destination = copyTo;
        ResourceWalk(frame, kinds, type, kind, resType, first, reportType, report, destination);
        first = false;
      }
    }
}

// Returns false only when the walk did not finish. Arguments that leave nothing to do, such as a
// null type or an unknown resource kind, return true without writing to the report.
bool kvta::ResourceWalk(AnalysisFrame& frame, const CComboBox* kinds, CPrjType* type, int kind, int resType,
                        bool warnMissing, int reportType, TextReport& report, const std::string& destination) {
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  const CResType* res = manager && resType >= 0 ? manager->FindResType(resType) : nullptr;
  // Also protects what follows: past this line the manager is not null and the report type is a
  // valid index into the list of names.
  if (!type || !res || reportType < 0 || reportType >= int(kResourceReportTypes.size())) return true;
  const std::vector<std::string> fields = {type->GetName(), frame.KindText(kind), ResourceKindText(kinds, resType),
                                           kResourceReportTypes[size_t(reportType)]};
  report.Write(ReportStart(fields));
  // Doubles as the value a reference must match to be listed: true keeps the found ones, false the
  // ones not found.
  const bool valid = reportType == CATResourcesPage::kValidLinks;
  const std::string extension = "." + type->GetTemplateExtension();
  const CKVAlbum* fonts = resType == kFontReferenceKind ? FontFaceAlbum(*res) : nullptr;
  // Fonts are names and have no located file, so they are left out of copying. Requiring valid
  // also means that a copied reference has a located path.
  const bool copy = !destination.empty() && valid && resType != kFontReferenceKind;
  const bool finished = frame.Walk(*type, kind, [&](const WalkItem& item) {
    if (item.relativePath.empty() && warnMissing) {
      report.Write(kv::Format("WARNING: template %s not found\n", item.relativePath.c_str()));
      return;
    }
    frame.ShowTemplate(item.relativePath);
    std::unique_ptr<CXmlProject> project = LoadTemplate(item);
    StringList refs;
    if (project && resType == kFontReferenceKind)
      kvta::CollectFontNames(*project, refs);
    else if (project)
      project->CollectResourceFiles(refs, resType);
    // Lists references without looking them up. A template without any gets no heading.
    if (reportType == CATResourcesPage::kAllLinks) {
      if (refs.empty()) return;
      report.Write(item.relativePath + "\n");
      for (const std::string& ref : refs) report.Write("\t" + ref + "\n");
      return;
    }
    bool first = true;
    for (const std::string& ref : refs) {
      // Filled inside the condition below, and only for files; the copy step then uses it as its
      // source.
      std::string located;
      // A font counts when the installation offers a face of that name (any case); no
      // font is missing where the installation lists none.
      const bool found = resType == kFontReferenceKind ? !fonts || fonts->ContainsTitle(ref)
                                                       : !(located = manager->LocateResFile(res, ref)).empty();
      // In a report of found files a found reference passes (true equals true) and a missing one
      // is skipped; in a report of missing files it is the reverse.
      if (found != valid) continue;
      std::string refused;
      if (copy) {
        // The reference comes from the template: it must not lead the copy out of the folder.
        const std::string target = PathBelow(destination, ref);
        // An empty target refuses this one copy. The reference is still listed, with the error
        // line under it, and the walk goes on.
        if (target.empty()) {
          refused = kv::Format("ERROR: %s not copied, its target lies outside %s\n", ref.c_str(), destination.c_str());
        } else if (!TransferFile(located, target, false)) {
          // A failed transfer, unlike a refused one, ends the whole walk, and the reference at
          // hand is not listed.
          frame.StopWalk();
          return;
        }
      }
      // The heading is written with the first reference that matches, so templates without a match
      // do not appear. Unlike the list of all links, it carries the template extension.
      if (first) report.Write(item.relativePath + extension + "\n");
      first = false;
      report.Write("\t" + ref + "\n" + refused);
    }
  });
  // An unfinished walk leaves the section without its end line, and the finished text is not
  // shown.
  if (!finished) return false;
  report.Write(ReportEnd(fields));
  frame.ShowTemplate(kFinished);
  return true;
}
