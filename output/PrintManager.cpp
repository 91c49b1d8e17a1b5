/*
 * Runs print jobs from the choice of a target to the last side, and keeps the print list of motifs
 * collected for a shared sheet. CreatePrinterDC sets the target up for the job's paper and enters
 * it in the job, which Print requires. Print then shows the progress window, picks the routine for
 * the kind of job and cleans up after it; the drawing itself is left to m_pJobParts. While the
 * print dialog is open, PrepareNextSide can render sides ahead, which RenderSide later takes over.
 * The side flags, the back-side flag and the file-target flag are shared state that the routines
 * rely on during a job.
 */
#include "output/PrintManager.h"

#include <algorithm>
#include <chrono>

#include "document/BaseProject.h"
#include "document/PrjType.h"
#include "document/ProjectCategory.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "document/XmlSheetDrawPrint.h"
#include "foundation/Log.h"
#include "foundation/PictureBlocks.h"
#include "output/PrintDlg.h"
#include "output/PrinterFile.h"
#include "output/PrinterInstalled.h"
#include "output/PrinterPageType.h"
#include "output/PrintTexts.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/gfx/QueueResolutions.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

namespace {
CPrintManager* g_pPrintManager = nullptr;

// Counts the message boxes shown while it lives and passes them on, so that a failed
// job the user has already been told about is not reported a second time.
class PrintMessageWatch : public kv::MessagePresenter {
 public:
  PrintMessageWatch() : previous_(kv::SetMessagePresenter(this)) {}
  ~PrintMessageWatch() override { kv::SetMessagePresenter(previous_); }
  int Show(const kv::MessageRequest& request) override {
    ++shown_;
    // The previous presenter is put back for the length of the box; with this one still installed,
    // ShowMessage would come straight back here.
    kv::SetMessagePresenter(previous_);
    const int answer = kv::ShowMessage(request.text, request.type, request.caption);
    kv::SetMessagePresenter(this);
    return answer;
  }
  int Shown() const { return shown_; }

 private:
  kv::MessagePresenter* previous_;
  int shown_ = 0;
};

// The wait cursor for the length of a job.
class PrintWaitCursor {
 public:
  PrintWaitCursor() : old_(SetCursor(IDC_WAIT)) {}
  ~PrintWaitCursor() { SetCursor(old_); }

 private:
  HCURSOR old_;
};

// A side that prints something: objects, a background, design paper, a frame or a colour.
bool IsPrintableSide(const CXmlSheet* side) { return side && !side->IsEmpty(); }

}  // namespace

// Counts the paper sheets for a number of cards when the first sheet is already used up to a
// position. Ten cards from position 3 on sheets of four: two fit on the first sheet, the other
// eight fill two more, which makes three. From position 1 the first sheet needs no special case
// and the count is simply rounded up.
int PhysicalSheets(int count, int first, int positions) {
  if (positions <= 0) return 0;
  int sheets = 0;
  if (first > 1) {
    const int onFirst = std::max(0, std::min(positions - first + 1, count));
    sheets = 1;
    count -= onFirst;
  }
  if (count > 0) sheets += count / positions + (count % positions ? 1 : 0);
  return sheets;
}

// Background, design paper and a colour other than white together make one step, however many of
// them apply. A coloured side with a frame and five objects gives 7.
int SideProgressRange(const CXmlSheet* side) {
  if (!side) return 0;
  const bool ground = side->HasBackground() || side->HasDesignPaperBackground() || side->GetBackgroundColor() != 0xFFFFFF;
  return (ground ? 1 : 0) + (side->HasFrame() ? 1 : 0) + int(side->GetObjectList().size());
}

// The first manager created becomes the global one; a further one neither replaces it nor clears
// it when destroyed.
CPrintManager::CPrintManager() {
  if (!g_pPrintManager) g_pPrintManager = this;
}

CPrintManager::~CPrintManager() {
  SaveSettings();
  ResetPrintList();
  if (g_pPrintManager == this) g_pPrintManager = nullptr;
}

bool CPrintManager::LoadSettings() {
  // Both results are taken before they are combined, so a failure of the mapping does not keep the
  // print choices from being loaded.
  const bool mapping = m_mapping.LoadFromRegistry();
  const bool choices = m_printSettings.Load();
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  m_nWin9xShape = settings.GetProfileInt("Settings", "Win9xShape", 2);
  m_overfill.clear();
  std::vector<uint8_t> bytes;
  if (settings.GetProfileBinary("Settings\\Print", "Overfill", bytes) && !ReadOverfillValue(bytes, m_overfill))
    WriteLog("CPrintManager: the overfill settings are damaged\n");
  return mapping && choices;
}

bool CPrintManager::SaveSettings() {
  const bool mapping = m_mapping.SaveToRegistry();
  const bool choices = m_printSettings.Save();
  // An empty table is not written, which leaves the stored value as it is.
  if (!m_overfill.empty())
    kv::SettingsStore::Instance().WriteProfileBinary("Settings\\Print", "Overfill", WriteOverfillValue(m_overfill));
  return mapping && choices;
}

int CPrintManager::GetOverfill(const std::string& driverName) const {
  const auto found = m_overfill.find(driverName);
  return found == m_overfill.end() ? 0 : found->second;
}

// The pointer leads into the table and ends when LoadSettings clears it.
int* CPrintManager::SetOverfill(const std::string& driverName, int percent) {
  int& stored = m_overfill[driverName];
  stored = percent;
  return &stored;
}

CPrintManager* CPrintManager::GetInstance() { return g_pPrintManager; }

// Returns 0 for success and 3 when the list stays empty. A refresh destroys the printer objects,
// so pointers to them must not be kept across it. Queues that fail to initialise are left out, and
// positions in the list therefore need not match those in the names.
int CPrintManager::LoadPrinters(bool refresh) {
  WriteLog("CPrintManager::LoadPrinters: bRefresh = %d\n", refresh ? 1 : 0);
  if (!refresh && m_printers.GetCount() > 0) return 0;
  m_printers.RemoveAll();
  const std::vector<std::string> names = kv::PrinterQueueNames();
  if (names.empty()) WriteLog("ERROR: EnumPrinters failed while retrieving info buffer.\n");
  for (const std::string& name : names) {
    WriteLog("\nprinter %s - get info \n", name.c_str());
    auto printer = std::make_unique<CPrinterInstalled>();
    if (printer->Initialize(name.c_str())) m_printers.Add(std::move(printer));
  }
  // The file targets are offered also when no printer is installed or the spooler is
  // not running.
  auto pdf = std::make_unique<CPrinterPDF>();
  if (pdf->Initialize("")) m_printers.Add(std::move(pdf));
  auto image = std::make_unique<CPrinterImageFile>();
  // Set before Initialize, so that the target already knows the program when it initialises.
  image->SetPosterProgram(GetPosterProgramPath());
  if (image->Initialize("")) m_printers.Add(std::move(image));
  // The new objects start without the user's settings; this copies back those kept by an earlier
  // call with true.
  SaveTargetSettings(false);
  return m_printers.GetCount() > 0 ? 0 : 3;
}

bool CPrintManager::SetCurrentPrinter(int index) {
  if (index < 0 || index >= m_printers.GetCount()) return false;
  m_nCurrentPrinter = index;
  return true;
}

bool CPrintManager::SelectPrinterByName(const std::string& name) {
  for (int i = 0; i < m_printers.GetCount(); ++i)
    if (m_printers.GetAt(i)->GetPrinterName() == name) {
      m_nCurrentPrinter = i;
      return true;
    }
  return false;
}

// The default printer is looked up just while nothing has been chosen (-1). A choice outside the
// first entries listed falls back to the first: with five listed, index 6 becomes 0. The result is
// -1 when nothing is listed.
int CPrintManager::ChooseListedPrinter(int listed) {
  if (listed <= 0) return -1;
  if (m_nCurrentPrinter == -1) {
    const std::string name = GetDefaultPrinter();
    if (!name.empty()) SelectPrinterByName(name);
  }
  if (m_nCurrentPrinter < 0 || m_nCurrentPrinter >= listed) SetCurrentPrinter(0);
  return m_nCurrentPrinter;
}

// Works in both directions: true keeps clones of the present targets, false copies the kept
// settings back to the targets of the same name. Targets without a kept namesake stay as they are.
void CPrintManager::SaveTargetSettings(bool keep) {
  if (keep) {
    m_keptTargets.RemoveAll();
    for (int i = 0; i < m_printers.GetCount(); ++i) m_keptTargets.Add(m_printers.GetAt(i)->Clone());
    return;
  }
  for (int i = 0; i < m_printers.GetCount(); ++i) {
    CPrinterObject* target = m_printers.GetAt(i);
    for (int k = 0; k < m_keptTargets.GetCount(); ++k)
      if (m_keptTargets.GetAt(k)->GetPrinterName() == target->GetPrinterName()) {
        target->Copy(*m_keptTargets.GetAt(k));
        break;
      }
  }
}

std::string CPrintManager::GetPosterProgramPath() const {
  const std::string name = kv::SettingsStore::Instance().GetProfileString("Settings", "tessaloexe");
  if (name.empty()) return {};
  // Joining a folder with an absolute path would drop the folder. Taking the relative part turns
  // "/tools/x" into a path below the program folder.
  return (kv::ProgramFolder() / kv::FromDataPath(name).relative_path()).string();
}

std::string CPrintManager::GetDefaultPrinter() const {
  WriteLog("CPrintManager::GetDefaultPrinter started\n");
  std::string name = kv::DefaultPrinterQueueName();
  WriteLog("CPrintManager::GetDefaultPrinter ended\n");
  return name;
}

std::pair<int, int> PrintResolutionLimit() {
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  return {settings.GetProfileInt("Settings", "MAX_HRESOLUTION", kv::gfx::kPrintResolutionLimit),
          settings.GetProfileInt("Settings", "MAX_VRESOLUTION", kv::gfx::kPrintResolutionLimit)};
}

// Gives the target a device context for the job's paper. A target that already has one is accepted
// unchanged, without a new paper setup. Otherwise the paper number comes from the printer mapping;
// without a page type or a manager there is no mapping, and the user is told that the paper is not
// supported.
bool CreatePrinterDC(CPrinterObject* target, _tPRINT_INFO* job) {
  if (!target || !job) return false;
  if (target->GetDC()) return true;
  const auto [maxX, maxY] = PrintResolutionLimit();
  CPrintManager* manager = CPrintManager::GetInstance();
  _tPRINTER_MAPPING* mapping = nullptr;
  if (manager && job->pPageType)
    mapping = manager->GetPrinterMappingList().GetMapping(*target, job->pPageType->m_strPaperFormat, job->pPageType);
  const short orientation = job->pPageType && job->pPageType->IsPortrait() ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
  if (!mapping || !target->SetPaperFormat(mapping->paperId, maxX, maxY, job->dwFlags, job->dwDevFields, orientation,
                                          uint16_t(job->nCopies))) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  job->pPrinter = target;
  return true;
}

// ---- printing ---------------------------------------------------------------------------

CPrintDlg& CPrintManager::GetProgressDialog() {
  // A single window for all jobs, so that PrintAbortProc, a free function without a context, can
  // reach the one in use.
  static CPrintDlg dialog;
  return dialog;
}

// Bit 1 stands for the front and bit 2 for the back. Clearing the front of 3 leaves 2, a job of
// backs alone.
void CPrintManager::SetPrintFront(bool front) { m_nSideFlags = front ? (m_nSideFlags | 1) : (m_nSideFlags & ~1); }

void CPrintManager::SetPrintBack(bool back) { m_nSideFlags = back ? (m_nSideFlags | 2) : (m_nSideFlags & ~2); }

namespace {

using EventClock = std::chrono::steady_clock;
constexpr auto kEventRoundEvery = std::chrono::milliseconds(100);

// When the running job last let the window system's events through.
EventClock::time_point& LastEventRound() {
  static EventClock::time_point at;
  return at;
}

}  // namespace

// Returns false to stop the job. The printer gets it as its callback, and the print routines also
// call it themselves after a side, so that Esc takes effect between sides. Without a window it
// handles no events and just reports the flag.
bool PrintAbortProc(void*, int) {
  CPrintDlg& progress = CPrintManager::GetProgressDialog();
  // The events get through at most every tenth of a second: a job of a few cards is not
  // held up by the repaints its start set off (the windows the print dialog uncovered),
  // and Esc in the progress window still ends a longer job after a card.
  if (progress.GetSafeHwnd() && !progress.IsCancelled() && EventClock::now() - LastEventRound() >= kEventRoundEvery) {
    kv::ProcessPendingUiEvents();
    // Taken after the events were handled, so that a slow round is not followed at once by
    // another.
    LastEventRound() = EventClock::now();
  }
  return !progress.IsCancelled();
}

// A negative position means one step further; other values are set as they are. A null pointer or
// a window of another type gives false and is left alone.
bool StepProgress(CWnd* progress, int position) {
  auto* dialog = dynamic_cast<CPrintDlg*>(progress);
  if (!dialog || !dialog->GetSafeHwnd()) return false;
  if (position < 0)
    dialog->m_Progress.StepIt();
  else
    dialog->m_Progress.SetPos(position);
  dialog->m_Progress.Invalidate();
  dialog->m_Progress.UpdateWindow();
  return true;
}

// The count reported through cardCount is what PrintOwnSheet uses to set the counters back before
// another copy of the sheet.
bool CPrintManager::PrintSheet(_tPRINT_INFO* job, int side, int sheetIndex, int* cardCount) {
  if (!m_pJobParts) {
    WriteLog("CPrintManager: card printing is not available\n");
    return false;
  }
  return m_pJobParts->PrintSheet(job, side, sheetIndex, cardCount);
}

bool CPrintManager::PrintCards(_tPRINT_INFO* job, int side, int sheetIndex) {
  if (!m_pJobParts) {
    WriteLog("CPrintManager: card printing is not available\n");
    return false;
  }
  return m_pJobParts->PrintCards(job, side, sheetIndex);
}

bool CPrintManager::PrintParticipantSheet(_tPRINT_INFO* job, int side, const ParticipantList* participants,
                                          int sheetIndex) {
  if (!m_pJobParts) {
    WriteLog("CPrintManager: card printing is not available\n");
    return false;
  }
  return m_pJobParts->PrintParticipantSheet(job, side, participants, sheetIndex);
}

// The caller owns the result. RenderSide stores it in the job and deletes the previous one before
// making another.
CPrnSheetMemDC* CPrintManager::CreateSheetMemDC(CXmlPage* page, int side, bool sizeDiffers, _tPRINT_INFO* job,
                                                CPrintDlg* progress) {
  if (!page || !job || !m_pJobParts) return nullptr;
  return m_pJobParts->CreateSheetMemDC(page, side, sizeDiffers, job, progress).release();
}

namespace {

// The settings of a job that change how its sides render.
constexpr uint32_t kRenderingFlags = kPrintJobMirror | kPrintJobTurn | kPrintJobGrayscale;

// Whether the job's sheet is rendered for a paper of another size than its own.
bool SheetSizeDiffers(const _tPRINT_INFO& job) {
  // The job must have a sheet and a page type. The paper's measures are scaled by 100 and cut to
  // whole numbers before comparing, so a width of 21.0 matches a sheet width of 2100.
  const CPrinterPageType& paper = *job.pPageType;
  const CSize sheetSize = job.pSheet->GetSize();
  return sheetSize.cx != int(paper.m_fWidth * 100) || sheetSize.cy != int(paper.m_fHeight * 100);
}

bool IsVerso(const CXmlPage& page) {
  const CBaseProject* project = page.GetProject();
  return project && project->GetCategory() && project->GetCategory()->IsVerso();
}

}  // namespace

// Compares what was asked for and leaves out the rendering itself, so an entry whose rendering
// failed still matches its request.
bool CPrintManager::PreparedSide::SameAs(const PreparedSide& other) const {
  return page == other.page && side == other.side && sizeDiffers == other.sizeDiffers && flags == other.flags &&
         placeholders == other.placeholders;
}

// Lists the sides worth rendering before the job starts: those of a single sheet printed in mode
// 1. Sides with a counter are left out, because their content changes from card to card and one
// rendering cannot serve them all.
std::vector<CPrintManager::PreparedSide> CPrintManager::SidesToRender(const _tPRINT_INFO& job) const {
  std::vector<PreparedSide> sides;
  // The pages of a book render as they print, one after the other: held ahead they would
  // take the memory of every page at once.
  if (m_nPrintMode != 1 || !job.pSheet || !job.pPageType || (job.dwFlags & kPrintJobSerial) || !job.vPages.empty() ||
      job.pPageType->m_nRows * job.pPageType->m_nColumns <= 0)
    return sides;
  CXmlPage* page = job.pSheet;
  CXmlSheet* front = page->GetSheet(0);
  CXmlSheet* back = page->GetSheet(1);
  // As the job's own sheet prints them.
  const bool printBack = IsVerso(*page) && (job.nSides & 2);
  // Has to follow the same rule as PrintOwnSheet; otherwise a side would be rendered ahead that
  // the job never takes, or one would be missing.
  const bool printFront = (job.nSides & 1) && (IsPrintableSide(front) || !printBack || !IsPrintableSide(back));
  const auto add = [&](int index, const CXmlSheet* side) {
    if (side && !side->HasCounter())
      sides.push_back({page, index, SheetSizeDiffers(job), job.dwFlags & kRenderingFlags, job.bPlaceholders != 0, nullptr});
  };
  if (printFront) add(0, front);
  if (printBack && IsPrintableSide(back)) add(1, back);
  return sides;
}

// Renders at most one side per call, so that the caller gets control back in between, and returns
// whether another is waiting. With front and back wanted and nothing prepared, the first call
// renders the front and returns true, the second renders the back and returns false.
bool CPrintManager::PrepareNextSide(_tPRINT_INFO* job) {
  if (!job) return false;
  std::vector<PreparedSide> wanted = SidesToRender(*job);
  // Renderings for settings the user has changed since go.
  std::erase_if(m_prepared, [&wanted](const PreparedSide& done) {
    return std::none_of(wanted.begin(), wanted.end(), [&done](const PreparedSide& w) { return w.SameAs(done); });
  });
  // Failed entries match as well and are removed here, which keeps them from being tried again.
  std::erase_if(wanted, [this](const PreparedSide& w) {
    return std::any_of(m_prepared.begin(), m_prepared.end(), [&w](const PreparedSide& done) { return w.SameAs(done); });
  });
  if (wanted.empty()) return false;
  PreparedSide& next = wanted.front();
  // A side that cannot be rendered is kept without a rendering: the print tries it again
  // and says what went wrong, the dialog does not try it at every pause.
  next.plan.reset(CreateSheetMemDC(next.page, next.side, next.sizeDiffers, job, nullptr));
  WriteLog("Print Manager: side %d rendered ahead%s\n", next.side, next.plan ? "" : " failed");
  m_prepared.push_back(std::move(next));
  return wanted.size() > 1;
}

void CPrintManager::DropPreparedSides() { m_prepared.clear(); }

// Leaves the side's rendering in the job's pSheetDC, taken from the prepared ones or made now. The
// previous rendering is freed first, so the job holds one at a time.
bool CPrintManager::RenderSide(_tPRINT_INFO* job, int side, bool sizeDiffers) {
  delete job->pSheetDC;
  job->pSheetDC = nullptr;
  // Built from the same values as in SidesToRender; a setting added to one place and not the other
  // would stop the match. Entries without a rendering are skipped below, so a side that failed
  // earlier gets its second attempt here.
  const PreparedSide wanted{job->pSheet, side, sizeDiffers, job->dwFlags & kRenderingFlags, job->bPlaceholders != 0, nullptr};
  const auto prepared = std::find_if(m_prepared.begin(), m_prepared.end(),
                                     [&wanted](const PreparedSide& done) { return done.plan && done.SameAs(wanted); });
  if (prepared != m_prepared.end()) {
    // Taken once: a further rendering of the side (for a further copy) is made anew.
    job->pSheetDC = prepared->plan.release();
    m_prepared.erase(prepared);
    return true;
  }
  CPrintDlg& progress = GetProgressDialog();
  progress.SetText(kv::LoadString(kIdsRenderingSide));
  progress.m_Progress.SetRange32(0, SideProgressRange(job->pSheet->GetSheet(side)));
  progress.m_Progress.SetStep(1);
  job->pSheetDC = CreateSheetMemDC(job->pSheet, side, sizeDiffers, job, &progress);
  return job->pSheetDC != nullptr;
}

// Needs a job with printer, page type and sheet, and returns false at once without them. From
// BeginJob on there is no early return: whatever the print routine reports, EndJob runs, the main
// window is enabled again and the progress window goes.
bool CPrintManager::Print(_tPRINT_INFO* job) {
  WriteLog("Print Manager: Start Print\n");
  if (!job || !job->pPrinter || !job->pPageType || !job->pSheet) return false;
  // May empty the print list or switch back to mode 1 after asking the user, so it stands before
  // anything is set up that would need undoing.
  if (m_nPrintMode == 2 && !CheckPrintListFormat()) return false;
  SetPrintFront(job->nSides & 1);
  SetPrintBack(job->nSides & 2);
  PrintWaitCursor waitCursor;
  // Clears the mark of an earlier job, since the printer is asked at the end whether the user
  // cancelled this one.
  job->pPrinter->ForgetUserCancel();
  job->pPrinter->SetAbortProc(PrintAbortProc);
  job->pPrinter->SetStretchBltMode(COLORONCOLOR);
  // A file target takes the whole job, both sides of every sheet, into one output.
  m_bFileTargetJob = job->pPrinter->IsFileTarget();
  job->pPrinter->BeginJob();

  CPrintDlg& progress = GetProgressDialog();
  if (!progress.GetSafeHwnd()) progress.Create(IDD_PRINT_PROGRESS, m_pMainWnd);
  progress.SetText("");
  progress.m_Progress.SetPos(0);
  progress.m_Progress.SetRange32(0, 0);
  // PrintAbortProc lets events through during the job; with the main window disabled the user
  // cannot start another command from it meanwhile.
  if (m_pMainWnd) m_pMainWnd->EnableWindow(FALSE);
  progress.CenterWindow();
  progress.ShowWindow(SW_SHOW);
  progress.UpdateWindow();
  // Starts the interval now, so the first round of events comes a tenth of a second into the job
  // at the earliest.
  LastEventRound() = EventClock::now();

  PrintMessageWatch messages;
  const CPrinterPageType& paper = *job->pPageType;
  const bool sizeDiffers = SheetSizeDiffers(*job);
  const bool verso = IsVerso(*job->pSheet);
  const int positions = paper.m_nRows * paper.m_nColumns;
  bool result = false;
  // Tested first because PrintParticipants divides by the number of positions. The serial flag
  // then goes before the print mode. For a single sheet nFirst and nLast are card positions: 3 to
  // 10 on sheets of four are eight cards on three sheets.
  if (positions <= 0)
    WriteLog("Print Manager: the paper format has no card positions\n");
  else if (job->dwFlags & kPrintJobSerial)
    result = PrintParticipants(job, positions, verso);
  else if (m_nPrintMode == 1 && !job->vPages.empty())
    result = PrintListSheets(job, PhysicalSheets(int(job->vPages.size()), job->nFirst, positions), verso);
  else if (m_nPrintMode == 1)
    result = PrintOwnSheet(job, PhysicalSheets(job->nLast - job->nFirst + 1, job->nFirst, positions), verso,
                           sizeDiffers);
  else if (m_nPrintMode == 2)
    result = PrintListSheets(job, PhysicalSheets(GetPrintListCount(), job->nFirst, positions), verso);
  // Ending the job can fail as well, for instance when the output is completed there, and then
  // counts as a failed job.
  if (!job->pPrinter->EndJob(result)) result = false;
  m_bFileTargetJob = false;
  DropPreparedSides();
  // The sides at the printer's resolution and the photos computed at their own size for
  // them are of no use once the job is done: their blocks go back to the system rather
  // than staying with the idle program.
  kv::ReleaseSparePictureBlocks();

  // Enabled before the progress window is destroyed, so that the activation can return to it.
  if (m_pMainWnd) m_pMainWnd->EnableWindow(TRUE);
  const bool cancelled = progress.IsCancelled() || job->pPrinter->WasCancelledByUser();
  if (progress.GetSafeHwnd()) progress.DestroyWindow();
  // A failure is reported here just when the user neither cancelled nor has already seen a message
  // during the job.
  if (!result && !cancelled && messages.Shown() == 0) kv::ShowMessage(kIdsPrintJobFailed, kv::MB_OK | kv::MB_ICONERROR);
  return result;
}

// Prints the job's single sheet, filling the paper with its cards. Collated, each copy is a
// complete set with the front and back of a sheet in turn; otherwise all fronts with their copies
// come first and the backs follow after one prompt.
bool CPrintManager::PrintOwnSheet(_tPRINT_INFO* job, int sheets, bool verso, bool sizeDiffers) {
  CXmlPage* page = job->pSheet;
  CXmlSheet* front = page->GetSheet(0);
  CXmlSheet* back = page->GetSheet(1);
  CPrintDlg& progress = GetProgressDialog();
  const bool deviceCopies = (job->dwDevFields & kPrintResultDeviceCopies) != 0;
  const auto showPrinting = [&progress] {
    progress.SetText(kv::LoadString(kIdsPrintingCards));
    progress.m_Progress.SetPos(0);
  };
  const auto dropSide = [job] {
    delete job->pSheetDC;
    job->pSheetDC = nullptr;
  };
  const bool printBack = verso && IsPrintBack();
  // An empty front is left out when a back carries the job; printed on its own it comes
  // out as the blank sheet it is, rather than a job that ends without a page.
  const bool printFront =
      IsPrintFront() && (IsPrintableSide(front) || !printBack || !IsPrintableSide(back));

  if (job->dwFlags & kPrintJobCollate) {
    for (int copy = 0; copy < job->nCopies; ++copy) {
      // Each set starts from the same counter values, so that the copies are alike.
      page->ResetCounters();
      for (int s = 0; s < sheets; ++s) {
        if (printFront) {
          // A side with a counter gets no common rendering here, as its cards differ from one
          // another.
          if (!front->HasCounter() && !RenderSide(job, 0, sizeDiffers)) return false;
          showPrinting();
          int count = 0;
          if (!PrintSheet(job, 0, s, &count)) return false;
          dropSide();
          if (!PrintAbortProc(nullptr, 0)) return false;
        }
        if (!printBack) continue;
        // Declining leaves out the back of this sheet alone: the page's counters move on by one
        // step and the next sheet follows.
        if (IsPrintFront() && !AskBackSide()) {
          page->AdvanceCounters(1);
          continue;
        }
        const bool wasBackPass = m_bBackSidePass;
        m_bBackSidePass = true;
        // An empty back needs no rendering but still goes to PrintSheet, unlike in the uncollated
        // branch below, which leaves it out and does not ask.
        bool ok = !IsPrintableSide(back) || back->HasCounter() || RenderSide(job, 1, sizeDiffers);
        if (ok) {
          showPrinting();
          int count = 0;
          ok = PrintSheet(job, 1, s, &count);
        }
        // Restored before the result is looked at, so a failed side does not leave the flag set
        // for the next job.
        m_bBackSidePass = wasBackPass;
        if (!ok || !PrintAbortProc(nullptr, 0)) return false;
      }
    }
    page->ResetCounters();
    return true;
  }

  // Every copy of a sheet carries the same counter values: before a further copy the
  // side's counters go back by the steps the copy before took.
  const auto printSideSheets = [&](int sideIndex, CXmlSheet* side) {
    showPrinting();
    for (int s = 0; s < sheets; ++s) {
      int count = 0;
      for (int copy = 0; copy < job->nCopies; ++copy) {
        // The count is 0 for the first copy, which therefore moves nothing. If that copy took four
        // steps, the second goes back by four and prints the same values.
        side->AdvanceCounters(-count);
        count = 0;
        progress.m_Progress.SetPos(0);
        if (!PrintSheet(job, sideIndex, s, &count)) return false;
        if (!PrintAbortProc(nullptr, 0)) return false;
        // The device makes the copies itself, so one pass per sheet is enough; repeating it would
        // multiply them.
        if (deviceCopies) break;
      }
    }
    return true;
  };
  page->ResetCounters();
  if (printFront) {
    if (!front->HasCounter() && !RenderSide(job, 0, sizeDiffers)) return false;
    if (!printSideSheets(0, front)) return false;
  }
  if (printBack) {
    const bool wasBackPass = m_bBackSidePass;
    m_bBackSidePass = true;
    bool ok = true;
    // The prompt is the last condition, so it does not appear for an empty back or for a job of
    // backs alone.
    if (IsPrintableSide(back) && (!IsPrintFront() || AskBackSide())) {
      ok = back->HasCounter() || RenderSide(job, 1, sizeDiffers);
      ok = ok && printSideSheets(1, back);
    }
    m_bBackSidePass = wasBackPass;
    if (!ok) return false;
  }
  page->ResetCounters();
  return true;
}

// Prints sheets whose cards come from several pages, either the job's vPages or the print list.
bool CPrintManager::PrintListSheets(_tPRINT_INFO* job, int sheets, bool verso) {
  const auto printOne = [this, job](int side, int s) {
    GetProgressDialog().m_Progress.SetPos(0);
    return WithSidePass(side, [&] { return PrintCards(job, side, s); });
  };
  const bool printBack = verso && IsPrintBack();
  // A file has no paper to turn over: each sheet's back follows its front, as the pages of
  // a newspaper are read.
  if ((job->dwFlags & kPrintJobCollate) || (m_bFileTargetJob && printBack))
    return PrintCollated(*job, sheets, printBack, printOne);
  // All fronts, then after one prompt all backs.
  for (int side = 0; side < 2; ++side) {
    // The question about the backs is part of the condition and so comes once, after the last
    // front has been printed. Declining it skips the second round without failing the job.
    if (side == 0 ? !IsPrintFront() : !(printBack && ConfirmBackSides())) continue;
    for (int s = 0; s < sheets; ++s)
      if (!PrintCopies(*job, side, s, printOne)) return false;
  }
  job->pSheet->ResetCounters();
  for (CXmlPage* page : job->vPages) page->ResetCounters();
  return true;
}

// Prints one card per participant, rounding the sheets up: ten participants at four positions need
// three. When there is no participant list the job counts as successful and prints nothing, so
// Print reports no failure.
bool CPrintManager::PrintParticipants(_tPRINT_INFO* job, int positions, bool verso) {
  const ParticipantList* participants = m_pJobParts ? m_pJobParts->LoadParticipants() : nullptr;
  if (!participants) return true;
  const int count = int(participants->size());
  const int sheets = count / positions + (count % positions ? 1 : 0);
  const auto printOne = [this, job, participants](int side, int s) {
    return WithSidePass(side, [&] { return PrintParticipantSheet(job, side, participants, s); });
  };
  const bool printBack = verso && IsPrintBack();
  if (job->dwFlags & kPrintJobCollate) return PrintCollated(*job, sheets, printBack, printOne);
  // Sheet after sheet: the copies of its front, then after a prompt those of its back.
  for (int s = 0; s < sheets; ++s) {
    if (IsPrintFront() && !PrintCopies(*job, 0, s, printOne)) return false;
    if (printBack && ConfirmBackSides() && !PrintCopies(*job, 1, s, printOne)) return false;
  }
  return true;
}

// A job of backs alone has no fronts to turn over and needs no question.
bool CPrintManager::ConfirmBackSides() { return !IsPrintFront() || AskBackSide(); }

// A file target answers yes without asking. For a printer without job parts the answer is no.
bool CPrintManager::AskBackSide() { return m_bFileTargetJob || (m_pJobParts && m_pJobParts->ConfirmBackSide()); }

// Runs one side with the back-side flag set for side 1 and puts the old value back even when the
// side failed. The result is also false when the user cancelled meanwhile.
template <class Print>
bool CPrintManager::WithSidePass(int side, Print print) {
  const bool wasBackPass = m_bBackSidePass;
  if (side == 1) m_bBackSidePass = true;
  const bool ok = print();
  m_bBackSidePass = wasBackPass;
  return ok && PrintAbortProc(nullptr, 0);
}

// The copies form the outer loop: two copies of three sheets come out as 1, 2, 3, 1, 2, 3.
template <class PrintOne>
bool CPrintManager::PrintCollated(const _tPRINT_INFO& job, int sheets, bool printBack, PrintOne printOne) {
  for (int copy = 0; copy < job.nCopies; ++copy)
    for (int s = 0; s < sheets; ++s) {
      if (IsPrintFront() && !printOne(0, s)) return false;
      if (printBack && ConfirmBackSides() && !printOne(1, s)) return false;
    }
  return true;
}

// The counterpart to PrintCollated: it repeats a sheet before the next one follows, giving 1, 1,
// 2, 2. If the device makes the copies, the sheet is sent once.
template <class PrintOne>
bool CPrintManager::PrintCopies(const _tPRINT_INFO& job, int side, int s, PrintOne printOne) {
  for (int copy = 0; copy < job.nCopies; ++copy) {
    if (!printOne(side, s)) return false;
    if (job.dwDevFields & kPrintResultDeviceCopies) break;
  }
  return true;
}

// The result points to the list itself, not to a copy, so it must not be kept beyond changes to
// the list. Null means that the cards do not come from a list of pages.
const std::vector<CXmlPage*>* CPrintManager::CardPages(const _tPRINT_INFO& job) const {
  if (job.dwFlags & kPrintJobSerial) return nullptr;
  if (m_nPrintMode == 2) return GetMotifPages() ? &m_printList : nullptr;
  return job.vPages.empty() ? nullptr : &job.vPages;
}

// ---- the print list ---------------------------------------------------------------------

bool CPrintManager::SetListCategory() {
  CBaseProject* project = CurrentProject();
  if (!project) return false;
  m_pListCategory = project->GetCategory();
  return true;
}

// Compares the sizes and not the categories themselves, so a project of another category with the
// same size still fits the list.
bool CPrintManager::IsListFormat() const {
  CBaseProject* project = CurrentProject();
  if (!project || !m_pListCategory || !project->GetCategory()) return false;
  return project->GetCategory()->GetSize(-1) == m_pListCategory->GetSize(-1);
}

// Checks whether the current project may join the print list. The first project with a type fixes
// the list's type and category. A later one that differs in type or size leads to a question in
// mode 2: yes empties the list and takes over the new format, no returns to mode 1 and gives
// false.
bool CPrintManager::CheckPrintListFormat() {
  if (!m_pSheet) return true;
  if (m_pPrjType && (m_nListPrjTypeId == -1 || !m_pListCategory)) {
    m_nListPrjTypeId = m_pPrjType->GetId();
    if (!SetListCategory()) return false;
  }
  const int typeId = m_pPrjType ? m_pPrjType->GetId() : -1;
  if (m_nPrintMode == 2 && (typeId != m_nListPrjTypeId || !IsListFormat())) {
    if (ConfirmNewPrintList()) {
      m_nListPrjTypeId = typeId;
      return SetListCategory();
    }
    m_nPrintMode = 1;
    return false;
  }
  return true;
}

bool CPrintManager::ConfirmNewPrintList() {
  if (kv::ShowMessage(kIdsPrintListOtherFormat, kv::MB_YESNO | kv::MB_ICONQUESTION) != kv::IDYES) return false;
  ResetPrintList();
  m_bMotifAdded = false;
  return true;
}

const std::vector<CXmlPage*>* CPrintManager::GetMotifPages() const {
  return m_pMotifPages && !m_pMotifPages->empty() ? m_pMotifPages.get() : nullptr;
}

// An existing collection is reset first, which also frees the project copies it owned.
void CPrintManager::NewMotifPages() {
  if (m_pMotifPages) ResetPrintList();
  m_pMotifPages = std::make_unique<std::vector<CXmlPage*>>();
}

// Puts a page on the list once more; null repeats the motif added last. Motifs are kept once while
// the list keeps repeats: adding A, A, B gives the motifs A, B and the list A, A, B. The manager
// takes ownership of a project copy, which has to live as long as its pages are motifs. Fails
// before NewMotifPages was called.
bool CPrintManager::AddToPrintList(CXmlPage* page, std::unique_ptr<CBaseProject> projectCopy) {
  if (!m_pMotifPages) return false;
  if (!page) {
    if (m_pMotifPages->empty()) return false;
    page = m_pMotifPages->back();
  } else if (std::find(m_pMotifPages->begin(), m_pMotifPages->end(), page) == m_pMotifPages->end()) {
    m_pMotifPages->push_back(page);
  }
  if (projectCopy) m_motifProjects.push_back(std::move(projectCopy));
  m_printList.push_back(page);
  return true;
}

bool CPrintManager::RemoveFromPrintList(CXmlPage* page) {
  if (m_printList.empty()) return false;
  if (!page) page = m_printList.back();
  const auto entry = std::find(m_printList.rbegin(), m_printList.rend(), page);
  // A reverse iterator's base lies one element behind it, hence the step before converting. For
  // the list A, B, A this removes the last A.
  if (entry != m_printList.rend()) m_printList.erase(std::next(entry).base());
  // As long as another entry shows the page, it remains a motif and its project is kept.
  if (std::find(m_printList.begin(), m_printList.end(), page) != m_printList.end()) return true;
  // The page is no motif any more; its project copy goes with the last of its motifs.
  if (m_pMotifPages) {
    const auto motif = std::find(m_pMotifPages->begin(), m_pMotifPages->end(), page);
    if (motif != m_pMotifPages->end()) m_pMotifPages->erase(motif);
  }
  // Read before anything is freed. Several motifs can belong to one project, so the copy goes when
  // the last of them has gone.
  CBaseProject* project = page->GetProject();
  const bool stillMotif = m_pMotifPages && std::any_of(m_pMotifPages->begin(), m_pMotifPages->end(),
                                                       [project](CXmlPage* p) { return p->GetProject() == project; });
  if (!stillMotif)
    std::erase_if(m_motifProjects, [project](const auto& owned) { return owned.get() == project; });
  return true;
}

// Empties the list but keeps the motif collection and the project copies, so AddToPrintList can go
// on at once.
void CPrintManager::ClearPrintList() {
  m_printList.clear();
  if (m_pMotifPages) m_pMotifPages->clear();
}

// Each call with null takes the last entry off, so the loop ends. The collection itself goes too,
// and AddToPrintList refuses pages until NewMotifPages is called.
void CPrintManager::ResetPrintList() {
  while (!m_printList.empty()) RemoveFromPrintList(nullptr);
  m_pMotifPages.reset();
  m_motifProjects.clear();
}

// Starts an empty list in the current project's format. Without a current project the list is
// emptied all the same, but the result is false and the category stays the old one.
bool CPrintManager::RestartPrintList() {
  if (m_pPrjType) m_nListPrjTypeId = m_pPrjType->GetId();
  ResetPrintList();
  m_bMotifAdded = false;
  return SetListCategory();
}
