/*
 * Does the work the analysis pages share: it lays out their common controls, fills the selectors
 * and walks a project type's templates by category, album and family, calling the page back for
 * each. A page passes its clicks to OnClicked, opens the report with BeginRun and then calls Walk,
 * or ChangeWalk where templates are to be loaded, changed and saved. Status texts live in members
 * of the frame and reach the screen through the page's data exchange, so the page must call
 * Exchange in its DoDataExchange. Helpers for reports, file transfer and reading texts stand
 * beside it.
 */
#include "templates/analysis/AnalysisFrame.h"

#include <algorithm>
#include <filesystem>

#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/WritableCopy.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/DesktopOpen.h"
#include "foundation/FileHelpers.h"
#include "foundation/Log.h"
#include "foundation/SpreadSheet.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/GridCtrl.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/Shell.h"
#include "tables/DrawTable.h"
#include "tables/TableContent.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "ui/BmpComboBox.h"

namespace fs = std::filesystem;

namespace kv::templates::analysis {

namespace {

constexpr unsigned IDS_CHOOSE_COPY_FOLDER = 113;
const kv::StringEntry kAnalysisTexts[] = {
    {IDS_FOR_DESIGN_PAPER, "für Design-Papier"},
    {IDS_CHOOSE_COPY_FOLDER, "Wählen Sie bitte das Root-Verzeichnis aus ab dem die Liste erstellt werden soll."}};
const kv::StringRegistrar kAnalysisRegistrar(kAnalysisTexts);

constexpr unsigned IDS_ANALYSIS_BROWSER_FAILED = 31307;
// The worksheet name for Excel reports, handed out by SpreadsheetSheetArgument.
constexpr const char* kAnalysisSheetName = "tabela1";

// In the middle of a run the loader's and writer's messages would stop the walk at every
// damaged template: they go to the log, and the report names what failed.
class AnalysisLoggedMessages : public kv::MessagePresenter {
 public:
  // Installs itself for as long as the object lives and puts the previous presenter back
  // afterwards. Instances must therefore end in reverse order, as locals do; a copy would restore
  // a second time, so copying is off.
  AnalysisLoggedMessages() : previous_(kv::SetMessagePresenter(this)) {}
  ~AnalysisLoggedMessages() override { kv::SetMessagePresenter(previous_); }
  AnalysisLoggedMessages(const AnalysisLoggedMessages&) = delete;
  AnalysisLoggedMessages& operator=(const AnalysisLoggedMessages&) = delete;
  int Show(const kv::MessageRequest& request) override {
    WriteLog("Vorlagen-Analyse: %s\n", request.text.c_str());
    // Every question gets the default answer of its type, so nothing waits for the user.
    return kv::DefaultAnswer(request.type);
  }

 private:
  kv::MessagePresenter* previous_;
};

DialogItem AnalysisLabel(const char* text, short x, short y, short cx) {
  return {UINT(-1), "STATIC", text, x, y, cx, 8, SS_LEFT | WS_VISIBLE};
}
DialogItem AnalysisReadOnlyEdit(UINT id, short x, short y, short cx, DWORD extra = 0) {
  return {id, "EDIT", "", x, y, cx, 12, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | extra};
}

}  // namespace

// The block takes 142 units from `top` down (the last field at 130, 12 high). `swapLabels`
// exchanges just the two label texts: ids and places of the selectors stay the same.
std::vector<DialogItem> FrameItems(short top, bool swapLabels) {
  const short y = top;
  const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
  return {
      AnalysisLabel(swapLabels ? "Template type" : "Template category", 7, short(y + 2), 106),
      {IDC_AT_PRJ_TYPE, "COMBOBOX", "", 116, y, 160, 120, list},
      AnalysisLabel(swapLabels ? "Template category" : "Template type", 7, short(y + 18), 106),
      {IDC_AT_KIND, "COMBOBOX", "", 116, short(y + 16), 160, 60, list},
      AnalysisLabel("Choose report file", 7, short(y + 34), 106),
      AnalysisReadOnlyEdit(IDC_AT_REPORT, 116, short(y + 32), 190),
      {IDC_AT_CHOOSE_REPORT, "BUTTON", "...", 310, short(y + 32), 20, 12, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
      {IDC_AT_START, "BUTTON", "Start Analyze", 7, short(y + 52), 70, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
      {IDC_AT_SHOW_REPORT, "BUTTON", "Show report", 82, short(y + 52), 70, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
      {IDC_AT_PROGRESS, PROGRESS_CLASS, "", 7, short(y + 72), 323, 10, WS_BORDER | WS_VISIBLE},
      AnalysisLabel("Current category", 7, short(y + 90), 106),
      AnalysisReadOnlyEdit(IDC_AT_CATEGORY, 116, short(y + 88), 214),
      AnalysisLabel("Current subcategory", 7, short(y + 104), 106),
      AnalysisReadOnlyEdit(IDC_AT_ALBUM, 116, short(y + 102), 214),
      AnalysisLabel("Templates processed", 7, short(y + 118), 106),
      AnalysisReadOnlyEdit(IDC_AT_PROCESSED, 116, short(y + 116), 80, ES_CENTER),
      AnalysisLabel("Current template processed", 7, short(y + 132), 106),
      AnalysisReadOnlyEdit(IDC_AT_TEMPLATE, 116, short(y + 130), 214),
  };
}

// ---- reports --------------------------------------------------------------------------------

bool TextReport::Open(const std::string& path) {
  // Binary mode writes line ends exactly as given, and an existing file is emptied. A report still
  // open is closed first, so the object can be used again.
  Close();
  if (path.empty()) return false;
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

void TextReport::Write(const std::string& text) {
  // Without an open file the text is dropped, so callers need not check.
  if (!file_) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  // Flushed after each text, so that the report can be read up to the last entry even when the run
  // breaks off.
  std::fflush(file_);
}

void TextReport::Close() {
  if (file_) std::fclose(file_);
  // Cleared so that a second Close does nothing.
  file_ = nullptr;
}

// The case of the extension does not matter: "a.XLSX" gets the worksheet name, "a.csv" an empty
// one.
std::string SpreadsheetSheetArgument(const std::string& path) {
  const std::string extension = fs::path(path).extension().string();
  return kv::EqualsNoCase(extension, ".xls") || kv::EqualsNoCase(extension, ".xlsx") ? kAnalysisSheetName : "";
}

bool WriteSpreadsheetReport(const std::string& path, const std::vector<std::string>& header,
                            const std::vector<std::vector<std::string>>& rows, std::string* written) {
  // A report starts afresh; the user agreed to replace the file when choosing it.
  std::error_code ec;
  fs::remove(path, ec);
  CSpreadSheet sheet(path, SpreadsheetSheetArgument(path), false);
  sheet.BeginTransaction();
  bool ok = sheet.AddHeaders(header);
  // The first failure sticks: no further row is added and the transaction is not committed.
  for (const auto& row : rows) ok = ok && sheet.AddRow(row);
  ok = ok && sheet.Commit();
  if (!ok) WriteLog("Bericht nicht geschrieben: %s %s\n", path.c_str(), sheet.GetLastError().c_str());
  // Filled on failure too, and taken from the sheet, whose file name need not be the path passed
  // in.
  if (written) *written = sheet.GetFileName();
  return ok;
}

// Puts each field on a line of its own behind a tab, where ReportEnd joins them: "A" and "B" end
// as "REPORT END: (A,B)" and an empty line.
std::string ReportStart(const std::vector<std::string>& fields) {
  std::string line = "REPORT START: ";
  for (const std::string& field : fields) line += "\n\t" + field;
  return line + "\n";
}

std::string ReportEnd(const std::vector<std::string>& fields) {
  std::string line = "REPORT END: (";
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  return line + ")\n\n";
}

// Each entry carries its kind id as item data, so the selection can be read back without regard to
// position or to kinds left out.
void FillResourceKinds(CComboBox& box, const std::vector<int>& ids) {
  box.ResetContent();
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  for (int id : ids) {
    const CResType* type = manager ? manager->FindResType(id) : nullptr;
    if (!type) continue;  // a kind this installation does not have
    const int index = box.AddString(type->GetName());
    if (index >= 0) box.SetItemData(index, uintptr_t(intptr_t(id)));
  }
  const int all = box.AddString(kAllResources);
  // -1 marks the entry for all kinds; going through intptr_t keeps the sign, so it reads back as
  // -1.
  if (all >= 0) box.SetItemData(all, uintptr_t(intptr_t(-1)));
  box.SetCurSel(0);
}

// An empty result means that nothing is selected. "All" is resolved from the entries of the box
// itself, so it covers just the kinds listed there, in their order.
std::vector<int> SelectedResourceKinds(const CComboBox* box) {
  const int selected = box ? box->GetCurSel() : -1;
  if (selected < 0) return {};
  const int id = int(intptr_t(box->GetItemData(selected)));
  if (id >= 0) return {id};
  std::vector<int> all;
  for (int i = 0; i < box->GetCount(); ++i)
    if (int(intptr_t(box->GetItemData(i))) >= 0) all.push_back(int(intptr_t(box->GetItemData(i))));
  return all;
}

std::string ResourceKindText(const CComboBox* box, int id) {
  for (int i = 0; box && i < box->GetCount(); ++i)
    if (int(intptr_t(box->GetItemData(i))) == id) return box->GetLBText(i);
  return {};
}

// Joins a name to a folder, or returns an empty string if the result would not lie below it. With
// folder "/t", the name "a\b.x" gives "/t/a/b.x", while "..\c.x" gives "/c.x", which is "../c.x"
// seen from the folder and is refused. The check works on the text alone: the files need not
// exist, and links are not followed.
std::string PathBelow(const std::string& folder, const std::string& name) {
  auto slashes = [](std::string text) {
    // Backslashes separate folders on Windows only; elsewhere they would be part of a file name
    // and hide a "..".
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
  };
  const fs::path base = fs::path(slashes(folder)).lexically_normal();
  // Joined as text: a name that begins with a separator stays below the folder.
  const fs::path joined = fs::path(slashes(folder) + "/" + slashes(name)).lexically_normal();
  const fs::path rest = joined.lexically_relative(base);
  if (base.empty() || rest.empty() || rest == "." || *rest.begin() == "..") return {};
  return joined.string();
}

// True means "go on", not "transferred": it is also returned when the transfer failed and the user
// chose to continue. A copy replaces an existing target, a move does not and asks the question
// instead.
bool TransferFile(const std::string& source, const std::string& target, bool move) {
  std::error_code ec;
  const std::string folder = fs::path(target).parent_path().string();
  if (!fs::is_directory(folder, ec) && !EnsureFolderExists(folder, false))
    kv::ShowMessage(kv::Format("Failed to create folder %s", folder.c_str()), kv::MB_OK);
  bool done = false;
  if (!move) {
    done = fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  } else if (!fs::exists(target, ec) && fs::exists(source, ec)) {
    // Rename could silently replace an existing target, hence the test for one before it.
    fs::rename(source, target, ec);
    done = !ec;
    if (!done && ec == std::errc::cross_device_link) {
      // Another file system: a copy that becomes the target only when complete.
      const fs::path part = target + ".part";
      // The source is deleted last, after the copy has got its final name, so a failure on the way
      // does not lose the file. The comma expression makes the error code of the rename decide.
      done = fs::copy_file(source, part, ec) && (fs::rename(part, target, ec), !ec) && fs::remove(source, ec);
      if (!done) fs::remove(part, ec);
    }
  }
  if (done) return true;
  const char* question =
      move ? "Failed to move file %s to file %s. Continue processing?" : "Failed to copy file %s to file %s. Continue processing?";
  return kv::ShowMessage(kv::Format(question, source.c_str(), target.c_str()), kv::MB_YESNO) == kv::IDYES;
}

// `folder` is the starting point of the picker and changes only when the user confirms.
bool ChooseFolder(CWnd& owner, std::string& folder) {
  std::string chosen;
  if (!kv::PickFolder(owner.GetSafeHwnd(), folder, chosen, kv::LoadString(IDS_CHOOSE_COPY_FOLDER))) return false;
  while (chosen.size() > 1 && (chosen.back() == '/' || chosen.back() == '\\')) chosen.pop_back();
  folder = chosen;
  return true;
}

// Fills two lists of equal length in which entries with the same index belong together. Row 0
// holds the headings and is skipped.
void ReadGridPairs(const CGridCtrl& grid, int fromColumn, int toColumn, StringList& from, StringList& to) {
  from.clear();
  to.clear();
  for (int row = 1; row < grid.GetRowCount(); ++row) {
    const CGridCtrl::Item* find = grid.GetItem(row, fromColumn);
    const CGridCtrl::Item* replace = grid.GetItem(row, toColumn);
    // A row lacking a cell is passed over, whereas an empty text further down ends the reading.
    if (!find || !replace) continue;
    // Nothing is replaced by nothing: the first incomplete row ends the pairs.
    if (find->text.empty() || replace->text.empty()) break;
    from.push_back(find->text);
    to.push_back(replace->text);
  }
}

// ---- templates -----------------------------------------------------------------------------

bool CollectTexts(const CXmlProject& project, StringList& texts) {
  // Tells whether any object yielded text. The texts are appended, so what `texts` already held
  // stays.
  bool any = false;
  for (int p = 0; p < project.GetPageCount(); ++p) {
    const CXmlPage* page = project.GetPage(p);
    for (int s = 0; page && s < page->GetSheetCount(); ++s) {
      const CXmlSheet* side = page->GetSheet(s);
      if (!side) continue;
      for (const auto& object : side->GetObjectList()) {
        if (!object) continue;
        // Tables and the kinds built on them give their filled cells one by one.
        if (const auto* table = dynamic_cast<const CDrawTable*>(object.get())) {
          if (table->GetContent() && table->GetContent()->GetTexts(texts)) any = true;
          // A table is finished here even if its cells gave nothing; its own GetText is not asked.
          continue;
        }
        std::string text;
        if (!object->GetText(text)) continue;
        texts.push_back(text);
        any = true;
      }
    }
  }
  return any;
}

// Returns null for an item without path or category and for a project that cannot be created or
// loaded. Messages are diverted only until the return; the caller's own appear as usual.
std::unique_ptr<CXmlProject> LoadTemplate(const WalkItem& item) {
  if (item.fullPath.empty() || !item.category) return nullptr;
  AnalysisLoggedMessages quiet;
  std::unique_ptr<CXmlProject> project = item.category->CreateEmptyProject();
  if (!project) return nullptr;
  project->SetCategory(item.category);
  if (!project->Load(item.fullPath, false, true)) return nullptr;
  return project;
}

bool SaveTemplate(CXmlProject& project, const WalkItem& item, bool previews) {
  if (item.fullPath.empty()) return false;
  AnalysisLoggedMessages quiet;
  // The user's copy starts as the shipped file, so that what the save keeps of the old
  // archive (previews of pages not rendered now) is there.
  const fs::path target = kv::StartWritableCopy(item.fullPath);
  // Without a writable copy nothing is saved; the shipped file is never written in its place.
  if (target.empty()) return false;
  // The project is initialized only when previews are to be rendered with the save.
  if (previews) project.Initialize(-1, -1, nullptr);
  return project.SaveAs(target.string(), false, previews);
}

// ---- the frame ----------------------------------------------------------------------------

void AnalysisFrame::Exchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_AT_REPORT, m_strReportPath);
  DDX_Text(dx, IDC_AT_TEMPLATE, m_strTemplate);
  DDX_Text(dx, IDC_AT_CATEGORY, m_strCategory);
  DDX_Text(dx, IDC_AT_ALBUM, m_strAlbum);
  DDX_Text(dx, IDC_AT_PROCESSED, m_strProcessed);
  // FrameItems creates no preview box, so it is exchanged only on pages that add one; elsewhere
  // m_bPreview keeps its value.
  if (page_.GetDlgItem(IDC_AT_PREVIEW)) DDX_Check(dx, IDC_AT_PREVIEW, m_bPreview);
}

// The positions in the paper kind selector carry meaning: 0 is blank paper, 1 design paper, 2
// both. SelectedKind returns them unchanged and KindText looks its text up by them.
void AnalysisFrame::FillSelectors(const char* allTypesText) {
  if (auto* kinds = dynamic_cast<CComboBox*>(page_.GetDlgItem(IDC_AT_KIND))) {
    kinds->ResetContent();
    kinds->AddString(kv::LoadString(IDS_FOR_BLANK_PAPER));
    kinds->AddString(kv::LoadString(IDS_FOR_DESIGN_PAPER));
    kinds->AddString(kAllTypes);
    kinds->SetCurSel(0);
  }
  if (auto* types = dynamic_cast<CComboBox*>(page_.GetDlgItem(IDC_AT_PRJ_TYPE))) {
    types->ResetContent();
    if (const CKVObjMgr* manager = CKVObjMgr::Instance())
      for (CPrjType* type : manager->GetPrjTypeList()) {
        const int index = types->AddString(type->GetName());
        if (index >= 0) types->SetItemDataPtr(index, type);
      }
    if (allTypesText) {
      const int index = types->AddString(allTypesText);
      // The null pointer marks the entry for all types; SelectedPrjTypes recognises it by that.
      if (index >= 0) types->SetItemDataPtr(index, nullptr);
    }
    types->SetCurSel(0);
  }
}

// Gives one type, the manager's whole list for the entry without a pointer, or nothing when no
// entry is selected.
std::vector<CPrjType*> AnalysisFrame::SelectedPrjTypes() const {
  auto* types = dynamic_cast<CComboBox*>(page_.GetDlgItem(IDC_AT_PRJ_TYPE));
  const int selected = types ? types->GetCurSel() : -1;
  if (selected < 0) return {};
  if (auto* type = static_cast<CPrjType*>(types->GetItemDataPtr(selected))) return {type};
  std::vector<CPrjType*> all;
  if (const CKVObjMgr* manager = CKVObjMgr::Instance())
    all.assign(manager->GetPrjTypeList().begin(), manager->GetPrjTypeList().end());
  return all;
}

int AnalysisFrame::SelectedKind() const {
  auto* kinds = dynamic_cast<CComboBox*>(page_.GetDlgItem(IDC_AT_KIND));
  const int selected = kinds ? kinds->GetCurSel() : 0;
  // Blank paper is the fallback when the selector is missing or has no selection.
  return selected < 0 ? 0 : selected;
}

std::string AnalysisFrame::KindText(int kind) const {
  auto* kinds = dynamic_cast<CComboBox*>(page_.GetDlgItem(IDC_AT_KIND));
  if (kinds && kind < kinds->GetCount()) return kinds->GetLBText(kind);
  // Serves pages without the selector, so that report headings still get a text.
  return kv::LoadString(kind == 0 ? IDS_FOR_BLANK_PAPER : IDS_FOR_DESIGN_PAPER);
}

// True means the click is dealt with; on false the page looks at its own controls.
bool AnalysisFrame::OnClicked(UINT id, const std::function<void()>& start) {
  switch (id) {
    case IDC_AT_CHOOSE_REPORT:
      page_.UpdateData(TRUE);
      ChooseReportFile("txt", m_reportFilter);
      return true;
    case IDC_AT_START:
      // No data exchange here: `start` is expected to begin with BeginRun, which does it.
      start();
      return true;
    case IDC_AT_SHOW_REPORT:
      page_.UpdateData(TRUE);
      ShowReport();
      return true;
    case IDC_AT_PREVIEW:
      page_.UpdateData(TRUE);
      return true;
    default:
      return false;
  }
}

void AnalysisFrame::ChooseReportFile(const char* extension, const char* filter) {
  // The overwrite prompt obtains the user's consent here, since opening the report later replaces
  // the file without asking.
  CFileDialog dialog(FALSE, extension, m_strReportPath.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, &page_);
  if (dialog.DoModal() != IDOK) return;
  SetReportPath(dialog.GetPathName());
}

void AnalysisFrame::ShowReport() const { OpenFileOnDesktop(m_strReportPath, IDS_ANALYSIS_BROWSER_FAILED, 0); }

bool AnalysisFrame::OpenReport(TextReport& report) const {
  if (report.Open(m_strReportPath)) return true;
  kv::ShowMessage(kv::Format("Error opening file %s", m_strReportPath.c_str()), kv::MB_OK);
  return false;
}

// An empty report path ends the run without a message, one that cannot be opened with a message.
// After true the members hold what the controls show.
bool AnalysisFrame::BeginRun(TextReport& report) {
  page_.UpdateData(TRUE);
  return !m_strReportPath.empty() && OpenReport(report);
}

// The text must be in the member first, because the exchange writes all fields from the members. A
// walk runs inside the click handler, where no paint messages are handled, so the field is redrawn
// at once.
void AnalysisFrame::SetStatus(std::string& member, UINT id, const std::string& text) {
  member = text;
  page_.UpdateData(FALSE);
  if (CWnd* control = page_.GetDlgItem(int(id)))
    control->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Goes through categories, albums and families in catalogue order and returns false only when
// stopped by a callback. `visit` also receives entries that resolve to no file, with an empty
// fullPath. `quiet` leaves all status fields and the progress bar alone.
bool AnalysisFrame::Walk(CPrjType& type, int kind, const std::function<void(const WalkItem&)>& visit, bool quiet,
                         const FamilyHooks* hooks) {
  // Cleared so that a stop in an earlier walk does not end this one.
  stopped_ = false;
  // Any kind but 0 is taken as design paper, so a selection of both must be split into single
  // kinds beforehand.
  const bool blank = kind == 0;
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  const int total = manager && !quiet ? manager->GetPrjTypeTemplateCount(&type, blank) : 0;
  int done = 0;
  auto* progress = quiet ? nullptr : dynamic_cast<CProgressCtrl*>(page_.GetDlgItem(IDC_AT_PROGRESS));
  auto show = [&](std::string& member, UINT id, const std::string& text) {
    if (!quiet) SetStatus(member, id, text);
  };
  if (progress) {
    progress->SetRange32(0, total);
    progress->SetStep(1);
    progress->SetPos(0);
  }
  auto showCount = [&] { show(m_strProcessed, IDC_AT_PROCESSED, kv::Format("%d / %d", done, total)); };
  showCount();
  for (CKVCategory* category : blank ? type.GetBlankoCategories() : type.GetDesignPaperCategories()) {
    if (!category) continue;
    show(m_strCategory, IDC_AT_CATEGORY, category->GetName());
    for (const auto& entry : category->GetAlbumList()) {
      auto* album = dynamic_cast<CTplAlbum*>(entry.get());
      // Entries of the list that are not template albums are skipped.
      if (!album) continue;
      show(m_strAlbum, IDC_AT_ALBUM, album->GetName());
      for (const auto& family : album->GetFamilies()) {
        if (!family) continue;
        const bool read = family->Read(false);
        // On false the templates of the family are neither visited nor counted, and its `after`
        // hook is left out too. Without a `before` hook the family is walked whether or not it
        // could be read.
        if (hooks && hooks->before && !hooks->before(*family, read)) continue;
        // A copy of the list, so that a callback which touches the family does not disturb the
        // loop.
        const StringList paths = family->GetTemplateList();
        for (const std::string& path : paths) {
          if (progress) progress->StepIt();
          ++done;
          showCount();
          WalkItem item{&type, category, path, {}};
          if (manager && !path.empty()) item.fullPath = manager->GetTemplateFilePath(path, &type, false);
          visit(item);
          // Tested before the `after` hook, which therefore runs only for families visited
          // completely.
          if (stopped_) return false;
        }
        if (hooks && hooks->after) hooks->after(*family);
        // The `after` hook may ask for a stop as well.
        if (stopped_) return false;
      }
    }
  }
  showCount();
  return true;
}

// Writes one report block and takes the templates one at a time: load, change, save, release.
// `change` returns whether it altered anything; on false the file is not touched.
void AnalysisFrame::ChangeWalk(CPrjType& type, int kind, TextReport& report, const std::vector<std::string>& fields,
                               bool warnMissing, const std::function<bool(CXmlProject&)>& change,
                               const std::function<void(const WalkItem&)>& saved) {
  report.Write(ReportStart(fields));
  const std::string extension = type.GetTemplateExtension();
  Walk(type, kind, [&](const WalkItem& item) {
    if (item.relativePath.empty()) {
      if (warnMissing) report.Write(kv::Format("WARNING: template %s not found\n", item.relativePath.c_str()));
      return;
    }
    ShowTemplate(item.relativePath);
    std::unique_ptr<CXmlProject> project = LoadTemplate(item);
    if (!project || !change(*project)) return;
    // `saved` runs only after a successful save, so a page can rely on the new file being written.
    if (SaveAndReport(*project, item, report, item.relativePath + "." + extension + "\n") && saved) saved(item);
  });
  // The end line is written however the walk ended.
  report.Write(ReportEnd(fields));
  ShowTemplate(kFinished);
}

// Reports either the caller's line or an error, and returns whether the save worked. The preview
// tick of the page decides whether previews are rendered anew.
bool AnalysisFrame::SaveAndReport(CXmlProject& project, const WalkItem& item, TextReport& report,
                                  const std::string& line) {
  if (SaveTemplate(project, item, m_bPreview != 0)) {
    report.Write(line);
    return true;
  }
  report.Write(kv::Format("ERROR: template %s not saved\n", item.relativePath.c_str()));
  return false;
}

}  // namespace kv::templates::analysis
