#pragma once
// The print manager: the print targets of the machine and the current one. One instance
// serves the program.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "output/PrinterMapping.h"
#include "output/PrinterObject.h"
#include "output/PrintSettings.h"

class CBaseProject;
class CDC;
class CParticipant;
class CPrinterPageType;
class CPrintDlg;
class CPrjType;
class CPrnSheetMemDC;
class CWnd;
class CXmlPage;
class CXmlSheet;
namespace kv {
class ProjectCategory;
}

// Job flags besides those the targets read.
constexpr uint32_t kPrintJobMirror = 0x01;   // "Spiegelverkehrt"
constexpr uint32_t kPrintJobContour = 0x02;  // "Kontur drucken"
constexpr uint32_t kPrintJobSerial = 0x04;   // "Seriendruck": one card per participant of the occasion
constexpr uint32_t kPrintJobTurn = 0x10;     // "180° drehen"

// One print job, filled by its owner (the print dialog) before it is printed.
struct _tPRINT_INFO {
  CPrinterObject* pPrinter = nullptr;   // the target; set when its context is created
  CPrnSheetMemDC* pSheetDC = nullptr;   // the side rendered for printing, owned by the job
  uint32_t dwFlags = 0;                 // 1 mirror, 2 contour, 4 serial print, 16 turn, 64 collate, 128 grey
  uint32_t dwDevFields = 0;             // 0x100: the device makes the copies
  CPrinterPageType* pPageType = nullptr;
  CXmlPage* pSheet = nullptr;
  int nFirst = 1;
  int nLast = 1;
  int nSides = 1;
  int nCopies = 1;
  int nOverfill = 0;
  float fScaleX = 1;
  float fScaleY = 1;
  uint8_t bPlaceholders = 0;
  std::string strDocName;  // the job's name in the print queue; empty: the project's
  // The pages of a book or newspaper the job prints, in their order: each takes the next
  // card position from nFirst on, once. Empty: the sheet fills its positions.
  std::vector<CXmlPage*> vPages;
};

// Physical sheets for `count` cards from position `first` on, `positions` to a sheet.
int PhysicalSheets(int count, int first, int positions);

// Makes the device context of `target` for the job's paper format unless the target has
// one already: the paper through the page mapping, orientation and resolution limits from
// the job and the settings. On success the target becomes the job's target; otherwise the
// user is told that the paper is not supported.
bool CreatePrinterDC(CPrinterObject* target, _tPRINT_INFO* job);
// The finest resolution a print is made at (x, y in dots per inch): the Settings values
// "MAX_HRESOLUTION" and "MAX_VRESOLUTION", the programs' limit where they are not set.
std::pair<int, int> PrintResolutionLimit();

// While a job runs: lets the progress window handle what waits for it; false once the
// user cancelled the job there (Esc).
bool PrintAbortProc(void* dc, int code);
// Moves the bar of the progress window `progress` (any other window answers false): a
// negative position steps it, any other value sets it; the bar is redrawn at once.
bool StepProgress(CWnd* progress, int position);

// Steps of the progress bar while a side is rendered: its background, its frame and
// each object.
int SideProgressRange(const CXmlSheet* side);

using ParticipantList = std::vector<CParticipant*>;

// The parts of a print job that card printing supplies: how one physical sheet is put on
// the target (from the job's own sheet, from its card pages, or one card per participant),
// how a side is rendered for printing, the prompt before the back sides and the
// participants of the selected occasion. The print manager's job loop calls them.
class CPrintJobParts {
 public:
  virtual ~CPrintJobParts() = default;
  // `cardCount` grows by one for every card printed while the side has counters.
  virtual bool PrintSheet(_tPRINT_INFO* job, int side, int sheetIndex, int* cardCount) = 0;
  // The cards of the manager's card pages (CPrintManager::CardPages).
  virtual bool PrintCards(_tPRINT_INFO* job, int side, int sheetIndex) = 0;
  virtual bool PrintParticipantSheet(_tPRINT_INFO* job, int side, const ParticipantList* participants,
                                     int sheetIndex) = 0;
  // The side rendered for printing; null when it cannot be rendered.
  virtual std::unique_ptr<CPrnSheetMemDC> CreateSheetMemDC(CXmlPage* page, int side, bool sizeDiffers,
                                                           _tPRINT_INFO* job, CPrintDlg* progress) = 0;
  // Asks the user to turn the paper before the back sides; false when they cancel.
  virtual bool ConfirmBackSide() = 0;
  // The participants of the selected occasion; null without an occasion.
  virtual const ParticipantList* LoadParticipants() = 0;
};

class CPrintManager {
 public:
  CPrintManager();
  ~CPrintManager();
  CPrintManager(const CPrintManager&) = delete;
  CPrintManager& operator=(const CPrintManager&) = delete;

  // The instance of the running program; null before it was created.
  static CPrintManager* GetInstance();
  // The progress window of print jobs, one for the whole run of the program.
  static CPrintDlg& GetProgressDialog();

  // The window disabled while a job runs and parent of the progress window.
  void SetMainWindow(CWnd* window) { m_pMainWnd = window; }
  CWnd* GetMainWindow() const { return m_pMainWnd; }
  // Card printing; without it a job fails.
  void SetJobParts(std::unique_ptr<CPrintJobParts> parts) { m_pJobParts = std::move(parts); }

  // ---- the job's context, set before the print dialog opens ---------------------------
  void SetPrjType(CPrjType* type) { m_pPrjType = type; }
  CPrjType* GetPrjType() const { return m_pPrjType; }
  void SetSheet(CXmlPage* sheet) { m_pSheet = sheet; }
  CXmlPage* GetSheet() const { return m_pSheet; }
  bool HasSheet() const { return m_pSheet != nullptr; }
  // 1 the job's own sheet, 2 the motifs of the print list.
  void SetPrintMode(const int& mode) { m_nPrintMode = mode; }
  int GetPrintMode() const { return m_nPrintMode; }
  void SetNewMotifPending(const int& pending) { m_nNewMotifPending = pending; }
  int GetNewMotifPending() const { return m_nNewMotifPending; }
  void SetPrintFront(bool front);
  void SetPrintBack(bool back);
  bool IsPrintFront() const { return (m_nSideFlags & 1) != 0; }
  bool IsPrintBack() const { return (m_nSideFlags & 2) != 0; }
  // Set while back sides are printed: card positions are mirrored.
  bool IsBackSidePass() const { return m_bBackSidePass; }
  // The project the user works on, for the print list's format.
  void SetCurrentProjectSource(std::function<CBaseProject*()> source) { m_currentProject = std::move(source); }
  // The project the user works on now; null without one.
  CBaseProject* GetCurrentProject() const { return CurrentProject(); }

  // The pages whose cards fill the positions one after the other, each once: the motifs of
  // the print list while motifs are mixed, else the pages the job prints of a book or
  // newspaper; null when the job's sheet fills them (or the participants do).
  const std::vector<CXmlPage*>* CardPages(const _tPRINT_INFO& job) const;

  // The first position last chosen in the print dialog, and whether the current sheet is
  // already among the motifs.
  int m_nLastFirst = 1;
  bool m_bMotifAdded = false;

  // The calibration of the chosen printer in whole millimetres: what the user measured
  // for lines printed 10 mm from the paper's edges. 10 is no shift; 0 leaves that axis
  // unshifted.
  void SetPrintOffset(int x, int y) {
    m_fPrintOffsetX = float(x);
    m_fPrintOffsetY = float(y);
  }
  float GetPrintOffsetX() const { return m_fPrintOffsetX; }
  float GetPrintOffsetY() const { return m_fPrintOffsetY; }

  // ---- printing ---------------------------------------------------------------------
  // Prints the whole job on its target, every physical sheet as a document of its own.
  // A job that fails after it started is reported to the user once, unless they
  // cancelled it.
  bool Print(_tPRINT_INFO* job);
  bool PrintSheet(_tPRINT_INFO* job, int side, int sheetIndex, int* cardCount);
  bool PrintCards(_tPRINT_INFO* job, int side, int sheetIndex);
  bool PrintParticipantSheet(_tPRINT_INFO* job, int side, const ParticipantList* participants, int sheetIndex);
  // A new rendering of the side for printing, owned by the caller; null on failure.
  CPrnSheetMemDC* CreateSheetMemDC(CXmlPage* page, int side, bool sizeDiffers, _tPRINT_INFO* job,
                                   CPrintDlg* progress);

  // ---- sides rendered ahead ------------------------------------------------------------
  // While the print dialog waits for the user, the sides `job` prints of its own sheet are
  // rendered, one a call: true while another is still to come. A print of such a side
  // with the same settings takes its rendering instead of making it again; a side with
  // counters or a print of the motif list, of a book's pages or of participants renders
  // as it prints.
  bool PrepareNextSide(_tPRINT_INFO* job);
  // Forgets the sides rendered ahead.
  void DropPreparedSides();

  // ---- the print preview --------------------------------------------------------------
  // Draws physical sheet `sheetIndex` of the job as it will come out of the printer into
  // `dc`, whose mapping works in tenths of a millimetre of the paper: every card position
  // filled with side `side` rendered at `zoom` (pixels per tenth of a millimetre), with
  // counters, shape clip and contour. The counters and the participant record are as
  // before afterwards. False without context, job, paper type or sheet.
  bool RenderSheetPreview(CDC* dc, _tPRINT_INFO* job, int side, int sheetIndex, double zoom);
  // The participants of the selected occasion that serial print makes cards for; null
  // without an occasion.
  const ParticipantList* GetParticipants() { return m_pJobParts ? m_pJobParts->LoadParticipants() : nullptr; }

  // The user's length unit that the preview shows lengths in: tenths of a millimetre to
  // it, and its name. Millimetres until the program says otherwise.
  void SetUserUnits(std::function<double(double)> toUserUnits, std::function<std::string()> unitName,
                    std::function<double(double)> fromUserUnits = {}) {
    m_toUserUnits = std::move(toUserUnits);
    m_unitName = std::move(unitName);
    m_fromUserUnits = std::move(fromUserUnits);
  }
  double ToUserUnits(double tenthMm) const { return m_toUserUnits ? m_toUserUnits(tenthMm) : tenthMm / 10.0; }
  // The way back: a length in the user's unit in tenths of a millimetre.
  double FromUserUnits(double value) const { return m_fromUserUnits ? m_fromUserUnits(value) : value * 10.0; }
  std::string GetUnitName() const { return m_unitName ? m_unitName() : std::string("mm"); }

  // ---- the print list: motifs of one format mixed on the positions of a sheet ---------
  // True when printing may go on with the list; asks to start a new list when the format
  // changed (No returns to printing one motif).
  bool CheckPrintListFormat();
  // Asks whether the print list may go for motifs of another format (message 31392); Yes
  // empties it and starts the motifs over.
  bool ConfirmNewPrintList();
  // The motif pages when there is at least one, else null.
  const std::vector<CXmlPage*>* GetMotifPages() const;
  void NewMotifPages();
  // Appends `page` (the last motif without one) to the list; a page new to the motifs
  // becomes one. `projectCopy`, when given, is the copy of the project `page` belongs to,
  // which the list keeps while any of its pages is a motif.
  bool AddToPrintList(CXmlPage* page, std::unique_ptr<CBaseProject> projectCopy = nullptr);
  // Removes the last entry of `page` (without one: the last entry's page).
  bool RemoveFromPrintList(CXmlPage* page);
  void ClearPrintList();
  void ResetPrintList();
  bool RestartPrintList();
  int GetPrintListCount() const { return int(m_printList.size()); }
  const std::vector<CXmlPage*>& GetPrintList() const { return m_printList; }
  bool SetListCategory();
  kv::ProjectCategory* GetListCategory() const { return m_pListCategory; }
  bool IsListFormat() const;

  // Fills the list of targets: every installed printer that can be used, in the spooler's
  // order, then the PDF target and the image-file target. Without `refresh` an existing
  // list stays. 0 when the list holds targets, 3 when none could be made.
  int LoadPrinters(bool refresh);
  CPrinterObjectList& GetPrinterList() { return m_printers; }
  CPrinterObject* GetCurrentPrinter() const { return m_printers.GetAt(m_nCurrentPrinter); }
  CPrinterObject* GetPrinterAt(int index) const { return m_printers.GetAt(index); }
  bool SetCurrentPrinter(int index);
  int GetCurrentPrinterIndex() const { return m_nCurrentPrinter; }
  bool SelectPrinterByName(const std::string& name);
  // The current target of a printer list whose first `listed` targets a dialog shows: the
  // one chosen before, else the system's default printer, else the first; made current.
  // -1 when the list is empty.
  int ChooseListedPrinter(int listed);
  // With `keep` remembers a clone of every target; without, gives every target the
  // settings of the remembered clone of the same printer name.
  void SaveTargetSettings(bool keep);
  // The name of the machine's default printer; empty without one.
  std::string GetDefaultPrinter() const;

  CPrinterMappingList& GetPrinterMappingList() { return m_mapping; }
  CPrintSettingsList& GetPrintSettingsList() { return m_printSettings; }

  // The page mapping, the paper choices, the overfill per driver and the poster program;
  // true when the mapping and the paper choices were read.
  bool LoadSettings();
  // True when the mapping and the paper choices were written.
  bool SaveSettings();
  int GetOverfill(const std::string& driverName) const;
  int* SetOverfill(const std::string& driverName, int percent);
  int GetWin9xShape() const { return m_nWin9xShape; }
  // The poster program: the program folder joined with "tessaloexe" of "Settings".
  std::string GetPosterProgramPath() const;

 private:
  // The loops of a job: its own sheet, the print list, the participants.
  bool PrintOwnSheet(_tPRINT_INFO* job, int sheets, bool verso, bool sizeDiffers);
  bool PrintListSheets(_tPRINT_INFO* job, int sheets, bool verso);
  bool PrintParticipants(_tPRINT_INFO* job, int positions, bool verso);
  // True when the backs are to be printed: without fronts, or when the user turned the paper.
  bool ConfirmBackSides();
  // The paper-turning prompt before a back side; a file target needs none.
  bool AskBackSide();
  // Runs `print` with the back-side pass set for side 1; false when it fails or the user
  // cancelled the job meanwhile.
  template <class Print>
  bool WithSidePass(int side, Print print);
  // Every copy, sheet after sheet, each front followed by its back.
  template <class PrintOne>
  bool PrintCollated(const _tPRINT_INFO& job, int sheets, bool printBack, PrintOne printOne);
  // The copies of one side of a sheet; one when the device makes the copies.
  template <class PrintOne>
  bool PrintCopies(const _tPRINT_INFO& job, int side, int s, PrintOne printOne);
  // Renders `side` of the job's sheet into the job, replacing the one before; a side
  // rendered ahead with the job's settings is taken as it is.
  bool RenderSide(_tPRINT_INFO* job, int side, bool sizeDiffers);
  // A side of a sheet rendered with the settings that change its rendering.
  struct PreparedSide {
    CXmlPage* page = nullptr;
    int side = 0;
    bool sizeDiffers = false;
    uint32_t flags = 0;
    bool placeholders = false;
    // Null when it could not be rendered.
    std::unique_ptr<CPrnSheetMemDC> plan;
    bool SameAs(const PreparedSide& other) const;
  };
  // The sides `job` renders for its own sheet before it prints them, without renderings.
  std::vector<PreparedSide> SidesToRender(const _tPRINT_INFO& job) const;
  CBaseProject* CurrentProject() const { return m_currentProject ? m_currentProject() : nullptr; }

  CWnd* m_pMainWnd = nullptr;
  std::unique_ptr<CPrintJobParts> m_pJobParts;
  CPrjType* m_pPrjType = nullptr;
  CXmlPage* m_pSheet = nullptr;
  int m_nPrintMode = 1;
  int m_nNewMotifPending = 0;
  int m_nSideFlags = 3;
  bool m_bBackSidePass = false;
  bool m_bFileTargetJob = false;
  float m_fPrintOffsetX = 0;
  float m_fPrintOffsetY = 0;
  std::function<CBaseProject*()> m_currentProject;
  std::function<double(double)> m_toUserUnits;
  std::function<std::string()> m_unitName;
  std::function<double(double)> m_fromUserUnits;
  kv::ProjectCategory* m_pListCategory = nullptr;
  int m_nListPrjTypeId = -1;
  std::unique_ptr<std::vector<CXmlPage*>> m_pMotifPages;
  std::vector<CXmlPage*> m_printList;
  std::vector<std::unique_ptr<CBaseProject>> m_motifProjects;
  std::vector<PreparedSide> m_prepared;

  CPrinterObjectList m_printers;
  CPrinterObjectList m_keptTargets;
  // None until a dialog chooses one: the first dialog then takes the system's default printer.
  int m_nCurrentPrinter = -1;
  CPrinterMappingList m_mapping;
  CPrintSettingsList m_printSettings;
  std::map<std::string, int> m_overfill;
  int m_nWin9xShape = 2;
};
