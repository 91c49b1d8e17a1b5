/*
 * Shows a property page that gathers album names from the catalogue and writes them to a report.
 * Both start buttons take the same path: UpdateData(TRUE) refreshes the report path in frame_, the
 * names are collected into a tree of structResReport1, and WriteReport turns the tree into text or
 * a spreadsheet. Without a report path neither button collects anything. frame_ also holds the
 * category and album shown during the run, which the page's data exchange copies to the read-only
 * fields.
 */
#include "templates/analysis/ATAlbumsPage.h"

#include <filesystem>
#include <list>

#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ProgressCtrl.h"

IMPLEMENT_DYNAMIC(CATAlbumsPage, CPropertyPage)

namespace kvta = kv::templates::analysis;

namespace {

// The resource types in the order the selector shows them.
constexpr int kAlbumResTypes[] = {6, 11, 7, 0, 3, 1, 2, 8, 13};
// Stored as item data beside the real type ids, so it must differ from them; 0 would not do, since
// the list above contains it.
constexpr int kAlbumsAllResources = -1;

// The local static is built at the first call, which the registration below makes during static
// initialization, and it lives until the program ends.
const DialogTemplate& AlbumsPageTemplate() {
  static const DialogTemplate page = [] {
    const DWORD push = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
    // Sits two units below the y it is given, so that a label and its field can share one y: 83
    // puts the text at 85, beside a field reaching from 83 to 95.
    auto label = [](const char* text, short y) {
      return DialogItem{UINT(-1), "STATIC", text, 7, short(y + 2), 106, 8, SS_LEFT | WS_VISIBLE};
    };
    // The user cannot type here; the three fields get their text from frame_ through
    // DoDataExchange.
    auto field = [](UINT id, short y, short cx) {
      return DialogItem{id, "EDIT", "", 116, y, cx, 12, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE};
    };
    using Page = CATAlbumsPage;
    return DialogTemplate{WS_CHILD | WS_CAPTION,
                          0,
                          0,
                          0,
                          337,
                          330,
                          "Check albums for templates and resources",
                          "MS Sans Serif",
                          8,
                          {label("Template category", 7),
                           {kvta::IDC_AT_PRJ_TYPE, "COMBOBOX", "", 116, 7, 160, 120, list},
                           {Page::IDC_START_TEMPLATES, "BUTTON", "Start Analyze", 116, 23, 70, 14, push},
                           label("Resource type", 45),
                           {Page::IDC_RES_TYPE, "COMBOBOX", "", 116, 45, 160, 120, list},
                           {Page::IDC_START_RESOURCES, "BUTTON", "Start Analyze", 116, 61, 70, 14, push},
                           label("Choose report file", 83),
                           field(kvta::IDC_AT_REPORT, 83, 190),
                           {kvta::IDC_AT_CHOOSE_REPORT, "BUTTON", "...", 310, 83, 20, 12, push},
                           {kvta::IDC_AT_SHOW_REPORT, "BUTTON", "Show report", 116, 99, 70, 14, push},
                           {kvta::IDC_AT_PROGRESS, PROGRESS_CLASS, "", 7, 119, 323, 10, WS_BORDER | WS_VISIBLE},
                           label("Current category", 135),
                           field(kvta::IDC_AT_CATEGORY, 135, 214),
                           label("Current subcategory", 149),
                           field(kvta::IDC_AT_ALBUM, 149, 214)}};
  }();
  return page;
}
// The constructor hands only the id to CPropertyPage, so the template has to be registered under
// that id beforehand.
const kv::DialogTemplateRegistration kAlbumsRegistration(IDD_AT_ALBUMS, AlbumsPageTemplate());

}  // namespace

CATAlbumsPage::CATAlbumsPage() : CPropertyPage(IDD_AT_ALBUMS) { frame_.m_reportFilter = kvta::kExportReportFilter; }

void CATAlbumsPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // The page has no count and no template field: its second "Start Analyze" wears the
  // count's id.
  DDX_Text(dx, kvta::IDC_AT_REPORT, frame_.m_strReportPath);
  DDX_Text(dx, kvta::IDC_AT_CATEGORY, frame_.m_strCategory);
  DDX_Text(dx, kvta::IDC_AT_ALBUM, frame_.m_strAlbum);
}

BOOL CATAlbumsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RES_TYPE))) {
    const CKVObjMgr* manager = CKVObjMgr::Instance();
    for (int id : kAlbumResTypes) {
      const CResType* type = manager ? manager->FindResType(id) : nullptr;
      // A type that is not found still gets an entry, with empty text. The id travels as item data
      // and goes through intptr_t so that -1 survives the unsigned type; ReportResourceAlbums
      // casts back the same way.
      types->SetItemData(types->AddString(type ? type->GetName() : std::string()), uintptr_t(intptr_t(id)));
    }
    types->SetItemData(types->AddString("All resources"), uintptr_t(intptr_t(kAlbumsAllResources)));
    types->SetCurSel(0);
  }
  frame_.FillSelectors("All categories");
  UpdateData(FALSE);
  return TRUE;
}

BOOL CATAlbumsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Other notifications, such as a changed combo box selection, go to the base class, because the
  // switch below looks at the control id alone.
  if (HIWORD(wParam) != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_START_TEMPLATES:
      ReportTemplateAlbums();
      return TRUE;
    case IDC_START_RESOURCES:
      ReportResourceAlbums();
      return TRUE;
    default:
      // The page has no frame "Start Analyze" of its own.
      if (frame_.OnClicked(LOWORD(wParam), [] {})) return TRUE;
      return CPropertyPage::OnCommand(wParam, lParam);
  }
}

void CATAlbumsPage::ShowNames(const std::string& category, const std::string& album) {
  frame_.m_strCategory = category;
  frame_.m_strAlbum = album;
  UpdateData(FALSE);
  // The report loops run inside the button handler, so no paint message is handled until they end.
  // RDW_UPDATENOW paints the two fields at once.
  for (UINT id : {UINT(kvta::IDC_AT_CATEGORY), UINT(kvta::IDC_AT_ALBUM)})
    if (CWnd* control = GetDlgItem(int(id))) control->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Called anew for each type, so the bar starts again at 0 for every one. With a step of 1, total
// must equal the number of StepProgress calls that follow.
void CATAlbumsPage::StartProgress(int total) {
  if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(kvta::IDC_AT_PROGRESS))) {
    progress->SetRange32(0, total);
    progress->SetStep(1);
    progress->SetPos(0);
  }
}

void CATAlbumsPage::StepProgress() {
  if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(kvta::IDC_AT_PROGRESS))) progress->StepIt();
}

void CATAlbumsPage::ReportTemplateAlbums() {
  UpdateData(TRUE);
  if (frame_.m_strReportPath.empty()) return;
  std::vector<structResReport1> entries;
  for (CPrjType* type : frame_.SelectedPrjTypes()) {
    // top stays valid for this pass because entries grows only at the start of the next one. The
    // same holds for child and top.children below.
    structResReport1& top = entries.emplace_back(structResReport1{type->GetName(), {}});
    // Counted ahead with the same null check as the loop below, so that the bar ends full:
    // categories with 3 and 2 albums give a range of 0 to 5 and five steps.
    int total = 0;
    for (const CKVCategory* category : type->GetBlankoCategories())
      if (category) total += int(category->GetAlbumList().size());
    StartProgress(total);
    for (const CKVCategory* category : type->GetBlankoCategories()) {
      if (!category) continue;
      structResReport1& child = top.children.emplace_back(structResReport1{category->GetName(), {}});
      // Announces the category before its first album; until then, and for a category without
      // albums, the previous album name stays visible.
      ShowNames(category->GetName(), frame_.m_strAlbum);
      for (const auto& album : category->GetAlbumList()) {
        child.children.push_back({album->GetName(), {}});
        ShowNames(category->GetName(), album->GetName());
        StepProgress();
      }
    }
  }
  WriteReport(entries, true);
}

void CATAlbumsPage::ReportResourceAlbums() {
  UpdateData(TRUE);
  if (frame_.m_strReportPath.empty()) return;
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  auto* selector = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RES_TYPE));
  const int selected = selector ? selector->GetCurSel() : -1;
  // With no selector or no selection the report covers all resources.
  const int id = selected >= 0 ? int(intptr_t(selector->GetItemData(selected))) : kAlbumsAllResources;
  std::list<CResType*> types;
  // Without a manager the list gets a single null entry, which becomes one block with an empty
  // name.
  if (id == kAlbumsAllResources && manager)
    manager->GetResTypes(types);
  else
    types.push_back(manager ? manager->FindResType(id) : nullptr);
  std::vector<structResReport1> entries;
  for (const CResType* type : types) {
    // A kind the installation does not know gives an empty block.
    structResReport1& top = entries.emplace_back(structResReport1{type ? type->GetName() : std::string(), {}});
    if (!type) continue;
    // The size includes null albums, and the loop steps for those too, so the bar still reaches
    // its end.
    StartProgress(int(type->GetAlbumList().size()));
    for (const CKVAlbum* album : type->GetAlbumList()) {
      if (album) top.children.push_back({album->GetTitle(), {}});
      StepProgress();
    }
  }
  WriteReport(entries, false);
}

void CATAlbumsPage::WriteReport(const std::vector<structResReport1>& entries, bool albumRows) {
  const std::string& path = frame_.m_strReportPath;
  // The case of the extension does not matter, so ".TXT" also gives text; every other extension,
  // or none, gives a spreadsheet.
  if (!kv::EqualsNoCase(std::filesystem::path(path).extension().string(), ".txt")) {
    // The top-level names stay out of the spreadsheet; album rows go in a second column.
    std::vector<std::vector<std::string>> rows;
    // Category "A" with albums "x" and "y" gives the rows {"A"}, {"", "x"} and {"", "y"}. Resource
    // entries have no third level, so their rows keep to one column.
    for (const auto& top : entries)
      for (const auto& child : top.children) {
        rows.push_back({child.name});
        for (const auto& album : child.children) rows.push_back({std::string(), album.name});
      }
    const std::vector<std::string> header =
        albumRows ? std::vector<std::string>{"Text", "Album"} : std::vector<std::string>{"Text"};
    std::string written;
    // The writer hands back the path it wrote, and the page takes that over when it differs from
    // the requested one. path refers to the member in frame_, so do not count on its old value
    // after SetReportPath.
    if (kvta::WriteSpreadsheetReport(path, header, rows, &written) && written != path) frame_.SetReportPath(written);
    return;
  }
  kvta::TextReport report;
  if (!frame_.OpenReport(report)) return;
  // Unlike the spreadsheet, the text names the top level, in the start and end line of each block;
  // one tab marks the second level and two tabs the third.
  for (const auto& top : entries) {
    report.Write(kv::Format("REPORT START: \n\t%s\n\n", top.name.c_str()));
    for (const auto& child : top.children) {
      report.Write("\t" + child.name + "\n");
      for (const auto& album : child.children) report.Write("\t\t" + album.name + "\n");
    }
    report.Write(kv::Format("REPORT END: (%s)\n\n", top.name.c_str()));
  }
}
