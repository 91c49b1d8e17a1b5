/*
 * Lets the user choose printer, paper, counts, pages and options, keeps them in a job record and
 * shows the result in an embedded preview. Values move in two stages: DoDataExchange carries them
 * between controls and members, UpdatePrintInfo between members and record. Storing also prepares
 * the printer target and asks for a new preview. OnInitDialog fills printers, producers and
 * formats in that order, then sets the ranges that depend on the format. Free functions load and
 * save a category's paper list, and PrintSheetWithDialog runs the dialog and then the job while
 * the record still lives.
 */
#include "output/print/KVPrintDialog.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <sstream>

#include "document/BaseProject.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/ProjectKinds.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "foundation/Log.h"
#include "output/PrintTexts.h"
#include "output/PrinterFile.h"
#include "output/print/CardPrinting.h"
#include "output/print/InkTestPage.h"
#include "output/print/KVPreviewView.h"
#include "output/print/PageMapDialog.h"
#include "output/print/PaperFormatDialog.h"
#include "output/print/PrintPreviewDocument.h"
#include "output/print/PrnJustieren.h"
#include "pageobjects/OutputRendering.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/Text.h"

namespace {

constexpr unsigned kIdsTabGeneral = 560;
constexpr unsigned kIdsTabMixing = 562;
constexpr unsigned kIdsSidesBoth = 61501;
constexpr unsigned kIdsSidesFront = 61502;
constexpr unsigned kIdsSidesBack = 61503;
constexpr unsigned kIdsNoPrinter = 31344;
constexpr unsigned kIdsNoPaperFormat = 31343;
constexpr unsigned kIdsNoPdfCalibration = 568;
constexpr unsigned kIdsInkSavingLevel = 574;
constexpr unsigned kIdsPaperChanged = 539;
constexpr unsigned kIdsNoCheapInk = 587;

const kv::StringEntry kPrintDialogTexts[] = {
    {kIdsTabGeneral, "Allgemein"},
    {kIdsTabMixing, "Motive mischen"},
    {kIdsSidesBoth, "beide"},
    {kIdsSidesFront, "nur Vorderseite"},
    {kIdsSidesBack, "nur Rückseite"},
    {kIdsNoPrinter, "Kein Drucker installiert!"},
    {kIdsNoPaperFormat, "Für diese Kategorie gibt es kein passendes Papierformat"},
    {kIdsNoPdfCalibration, "Für die PDF-Erzeugung gibt es keine Justierungs-Optionen"},
    {kIdsInkSavingLevel, "Einsparung - %d %%"},
    {kIdsPaperChanged,
     "Sie haben die Papierauswahl von '%s'  to '%s'  geändert. Möchten Sie das wirklich tun?"},
    {kIdsNoCheapInk, "Dieser Drucker unterstützt die Option \"Günstige Tinten kaufen\" nicht."},
};
const kv::StringRegistrar kPrintDialogRegistrar(kPrintDialogTexts);

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEditStyle = ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP | kChild;
constexpr DWORD kSpinStyle = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | kChild;
constexpr DWORD kCheckStyle = BS_AUTOCHECKBOX | WS_TABSTOP | kChild;
constexpr DWORD kButtonStyle = BS_PUSHBUTTON | WS_TABSTOP | kChild;
// This style and the ones below lack WS_VISIBLE: such controls stay hidden until the code shows
// them, as ShowTabPage does for the chosen tab.
constexpr DWORD kHiddenButton = BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD;
constexpr DWORD kHiddenText = SS_LEFT | WS_CHILD;
constexpr DWORD kPageRadioStyle = BS_AUTORADIOBUTTON | WS_CHILD;
constexpr DWORD kPageSpinStyle = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | WS_CHILD;

// The dialog lays its pages out around fixed pixel rectangles: the preview on the left,
// the page controls from x = 495 on. Mixing and ink-saving controls are put in place when
// the dialog opens; the rest stands here in dialog units.
const DialogTemplate kPrintDialogTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    536,
    372,
    "Drucken...",
    "MS Sans Serif",
    8,
    {{IDC_PRINT_TABS, "SysTabControl32", "", 5, 5, 523, 345, WS_TABSTOP | kChild},
     {IDC_PRINT_PREVIEW_PLACE, "BUTTON", "Vorschau", 12, 32, 297, 240, BS_GROUPBOX | WS_CHILD},
     {IDC_PRINT_PRINTER_GROUP, "BUTTON", "Drucker", 322, 26, 200, 60, BS_GROUPBOX | kChild},
     {IDC_PRINT_PRINTER_TEXT, "STATIC", "Auf welchem Drucker soll gedruckt werden?", 328, 37, 188, 8, SS_LEFT | kChild},
     {IDC_PRINT_PRINTERS, "COMBOBOX", "", 328, 48, 188, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kChild},
     {IDC_PRINT_PROPERTIES, "BUTTON", "Eigenschaften", 328, 66, 60, 14, kButtonStyle},
     {IDC_PRINT_CALIBRATE, "BUTTON", "Justieren", 391, 66, 50, 14, kButtonStyle},
     {IDC_PRINT_PAGE_MAPPING, "BUTTON", "Seiten zuordnen", 444, 66, 72, 14, kButtonStyle},
     {IDC_PRINT_PAPER_GROUP, "BUTTON", "Papier-Typ", 322, 90, 200, 102, BS_GROUPBOX | kChild},
     {IDC_PRINT_PRODUCER_LABEL, "STATIC", "Hersteller:", 328, 103, 40, 8, SS_LEFT | kChild},
     {IDC_PRINT_PRODUCERS, "COMBOBOX", "", 370, 101, 146, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kChild},
     {IDC_PRINT_FORMAT_LABEL, "STATIC", "Papier-Typ:", 328, 119, 40, 8, SS_LEFT | kChild},
     {IDC_PRINT_FORMATS, "LISTBOX", "", 370, 118, 146, 52, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | kChild},
     {IDC_PRINT_PAPER_INFO, "BUTTON", "Papier-Info", 370, 173, 70, 14, kButtonStyle},
     {IDC_PRINT_FORMAT_EDITOR, "BUTTON", "Druck-Format", 446, 173, 70, 14, kButtonStyle},
     {IDC_PRINT_OPTIONS_GROUP, "BUTTON", "Ausdruck:", 322, 196, 200, 118, BS_GROUPBOX | kChild},
     {IDC_PRINT_OVERFILL_LABEL, "STATIC", "Überfüllung (%):", 328, 209, 66, 8, SS_LEFT | kChild},
     {IDC_PRINT_OVERFILL, "EDIT", "", 396, 207, 30, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kChild},
     {IDC_PRINT_OVERFILL_SPIN, "msctls_updown32", "", 426, 207, 10, 12, kSpinStyle},
     {IDC_PRINT_COPIES_LABEL, "STATIC", "Kopien:", 328, 225, 66, 8, SS_LEFT | kChild},
     {IDC_PRINT_COPIES, "EDIT", "", 396, 223, 30, 12, kEditStyle},
     {IDC_PRINT_COPIES_SPIN, "msctls_updown32", "", 426, 223, 10, 12, kSpinStyle},
     {IDC_PRINT_COUNT_LABEL, "STATIC", "Dokument:", 328, 241, 66, 8, SS_LEFT | kChild},
     {IDC_PRINT_COUNT, "EDIT", "", 396, 239, 30, 12, kEditStyle},
     {IDC_PRINT_COUNT_SPIN, "msctls_updown32", "", 426, 239, 10, 12, kSpinStyle},
     {IDC_PRINT_FIRST_LABEL, "STATIC", "Erste Position:", 328, 257, 66, 8, SS_LEFT | kChild},
     {IDC_PRINT_FIRST, "EDIT", "", 396, 255, 30, 12, kEditStyle},
     {IDC_PRINT_FIRST_SPIN, "msctls_updown32", "", 426, 255, 10, 12, kSpinStyle},
     {IDC_PRINT_MIRROR, "BUTTON", "Spiegelverkehrt", 442, 207, 76, 10, kCheckStyle},
     {IDC_PRINT_CONTOUR, "BUTTON", "Kontur drucken", 442, 219, 76, 10, kCheckStyle},
     {IDC_PRINT_ROTATE, "BUTTON", "180° drehen", 442, 231, 76, 10, kCheckStyle},
     {IDC_PRINT_SERIAL, "BUTTON", "Seriendruck", 442, 243, 76, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_CHILD},
     {IDC_PRINT_COLLATE, "BUTTON", "Sortieren", 442, 255, 76, 10, kCheckStyle},
     {IDC_PRINT_GRAYSCALE, "BUTTON", "Graustufen", 442, 267, 76, 10, kCheckStyle},
     {IDC_PRINT_SIDES_LABEL, "STATIC", "Vorder-/Rückseite:", 328, 287, 74, 8, SS_LEFT | WS_CHILD},
     {IDC_PRINT_SIDES, "COMBOBOX", "", 404, 285, 112, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_CHILD},
     {IDC_PRINT_PAGES_ALL, "BUTTON", "Alle Seiten", 328, 301, 58, 10, kPageRadioStyle | WS_GROUP | WS_TABSTOP},
     {IDC_PRINT_PAGES_CURRENT, "BUTTON", "Aktuelle Seite", 392, 301, 70, 10, kPageRadioStyle},
     {IDC_PRINT_PAGES_RANGE, "BUTTON", "Seiten von", 328, 316, 58, 10, kPageRadioStyle},
     {IDC_PRINT_PAGES_FROM, "EDIT", "", 388, 315, 26, 12,
      ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP | WS_CHILD},
     {IDC_PRINT_PAGES_FROM_SPIN, "msctls_updown32", "", 414, 315, 10, 12, kPageSpinStyle},
     {IDC_PRINT_PAGES_TO_LABEL, "STATIC", "bis", 430, 317, 14, 8, kHiddenText},
     {IDC_PRINT_PAGES_TO, "EDIT", "", 446, 315, 26, 12, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_CHILD},
     {IDC_PRINT_PAGES_TO_SPIN, "msctls_updown32", "", 472, 315, 10, 12, kPageSpinStyle},
     {IDC_PRINT_ORIENTATION, "STATIC", "", 328, 300, 40, 8, kHiddenText},
     {IDC_PRINT_MIX_TEXT1, "STATIC",
      "Mit \"Motive mischen\" drucken Sie verschiedene Entwürfe desselben Papierformats auf einen Bogen.", 330, 30,
      193, 37, kHiddenText},
     {IDC_PRINT_MIX_TEXT2, "STATIC",
      "\"<< Neu\" legt den aktuellen Entwurf auf die nächste freie Position, \"Löschen >>\" nimmt den letzten "
      "wieder herunter. Mit \"Neues Motiv\" öffnen Sie zuerst einen anderen Entwurf.",
      330, 74, 193, 49, kHiddenText},
     {IDC_PRINT_MIX, "BUTTON", "Motive mischen", 380, 135, 97, 14, BS_AUTOCHECKBOX | WS_TABSTOP | WS_CHILD},
     {IDC_PRINT_ADD_MOTIF, "BUTTON", "<< Neu", 380, 154, 56, 14, kHiddenButton},
     {IDC_PRINT_REMOVE_MOTIF, "BUTTON", "Löschen >>", 380, 172, 56, 14, kHiddenButton},
     {IDC_PRINT_NEW_MOTIF, "BUTTON", "Neues Motiv", 380, 191, 56, 14, kHiddenButton},
     {IDC_PRINT_REMOVE_ALL_MOTIFS, "BUTTON", "Alle Löschen", 380, 209, 56, 14, kHiddenButton},
     {IDC_PRINT_INK_TEXT1, "STATIC",
      "Damit reduzieren Sie die \"versprühte\" Tintenmenge je Ausdruck.\nMittels des Testausdruckes erhalten Sie "
      "ein Blatt auf dem die Wirkung der verschiedenen Einstellungen für Ihren Drucker zu ersehen ist.",
      330, 30, 193, 43, kHiddenText},
     {IDC_PRINT_INK_TEXT2, "STATIC",
      "Über den Schieberegler können Sie dann Ihren individuellen Ersparniswert einstellen.", 330, 74, 193, 18,
      kHiddenText},
     {IDC_PRINT_INK_TEXT3, "STATIC",
      "Mit einem Klick auf den Button \"Günstige Tinte dafür finden\" erhalten Sie eine Liste von preiswerten "
      "Patronen für Ihren Drucker.",
      330, 95, 193, 25, kHiddenText},
     {IDC_PRINT_INK_SHOP, "BUTTON", "Günstige Tinte dafür finden", 383, 123, 103, 14, kHiddenButton},
     {IDC_PRINT_INK_SAVING, "BUTTON", "Tintensparmodus aktivieren", 383, 148, 123, 12,
      BS_AUTOCHECKBOX | WS_TABSTOP | WS_CHILD},
     {IDC_PRINT_INK_LEVEL_LABEL, "STATIC", "Einsparung ( % )", 393, 166, 123, 12, kHiddenText},
     {IDC_PRINT_INK_SLIDER, "msctls_trackbar32", "", 393, 175, 27, 123, TBS_VERT | TBS_AUTOTICKS | WS_TABSTOP | WS_CHILD},
     {IDC_PRINT_INK_0, "STATIC", "0 %", 423, 178, 37, 9, kHiddenText},
     {IDC_PRINT_INK_25, "STATIC", "25 %", 423, 212, 37, 9, kHiddenText},
     {IDC_PRINT_INK_50, "STATIC", "50 %", 423, 250, 37, 9, kHiddenText},
     {IDC_PRINT_INK_75, "STATIC", "75 %", 423, 286, 37, 9, kHiddenText},
     {IDC_PRINT_INK_TEST, "BUTTON", "Testseite drucken", 383, 301, 93, 14, kHiddenButton},
     {IDC_PRINT_POSTER, "BUTTON", "Poster-Druck", 5, 353, 70, 14, kHiddenButton},
     {IDOK, "BUTTON", "Drucken", 406, 353, 58, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | kChild},
     {IDCANCEL, "BUTTON", "Abbrechen", 470, 353, 58, 14, kButtonStyle}}};
const kv::DialogTemplateRegistration kPrintDialogRegistration(IDD_KV_PRINT, kPrintDialogTemplate);

// The controls of each page of the dialog.
constexpr UINT kPrinterPageIds[] = {IDC_PRINT_PRINTER_GROUP, IDC_PRINT_PRINTER_TEXT, IDC_PRINT_PRINTERS,
                                    IDC_PRINT_PROPERTIES,    IDC_PRINT_CALIBRATE,    IDC_PRINT_PAGE_MAPPING};
constexpr UINT kPaperPageIds[] = {IDC_PRINT_PAPER_GROUP, IDC_PRINT_PRODUCER_LABEL, IDC_PRINT_FORMAT_LABEL,
                                  IDC_PRINT_PRODUCERS,   IDC_PRINT_FORMATS,        IDC_PRINT_PAPER_INFO,
                                  IDC_PRINT_FORMAT_EDITOR};
constexpr UINT kOptionIds[] = {IDC_PRINT_OPTIONS_GROUP, IDC_PRINT_OVERFILL_LABEL, IDC_PRINT_COPIES_LABEL,
                               IDC_PRINT_COUNT_LABEL,   IDC_PRINT_FIRST_LABEL,    IDC_PRINT_OVERFILL,
                               IDC_PRINT_OVERFILL_SPIN, IDC_PRINT_COPIES,         IDC_PRINT_COPIES_SPIN,
                               IDC_PRINT_COUNT,         IDC_PRINT_COUNT_SPIN,     IDC_PRINT_FIRST,
                               IDC_PRINT_FIRST_SPIN,    IDC_PRINT_MIRROR,         IDC_PRINT_CONTOUR,
                               IDC_PRINT_ROTATE,        IDC_PRINT_COLLATE,        IDC_PRINT_GRAYSCALE};
// Shown only for a sheet with more than one side; see m_bVersoVisible.
constexpr UINT kSidesIds[] = {IDC_PRINT_SIDES_LABEL, IDC_PRINT_SIDES};
// Shown only for projects with a page choice; see m_bPagesVisible. The first three ids are the
// radio buttons, in the order of the choice values.
constexpr UINT kPageIds[] = {IDC_PRINT_PAGES_ALL,  IDC_PRINT_PAGES_CURRENT,   IDC_PRINT_PAGES_RANGE,
                             IDC_PRINT_PAGES_FROM, IDC_PRINT_PAGES_FROM_SPIN, IDC_PRINT_PAGES_TO_LABEL,
                             IDC_PRINT_PAGES_TO,   IDC_PRINT_PAGES_TO_SPIN};
// The group of the print options, with the rows of the page choice below it (dialog units).
constexpr RECT kOptionsGroupWithPages = {322, 196, 322 + 200, 196 + 136};
constexpr UINT kMixingIds[] = {IDC_PRINT_MIX_TEXT1,    IDC_PRINT_MIX_TEXT2, IDC_PRINT_MIX,
                               IDC_PRINT_ADD_MOTIF,    IDC_PRINT_REMOVE_MOTIF, IDC_PRINT_NEW_MOTIF,
                               IDC_PRINT_REMOVE_ALL_MOTIFS};
constexpr UINT kInkIds[] = {IDC_PRINT_INK_TEXT1, IDC_PRINT_INK_TEXT2,        IDC_PRINT_INK_TEXT3, IDC_PRINT_INK_SHOP,
                            IDC_PRINT_INK_SAVING, IDC_PRINT_INK_LEVEL_LABEL, IDC_PRINT_INK_SLIDER, IDC_PRINT_INK_0,
                            IDC_PRINT_INK_25,     IDC_PRINT_INK_50,          IDC_PRINT_INK_75,    IDC_PRINT_INK_TEST};

// Where the mixing and ink-saving controls stand (client pixels).
struct PlacedControl {
  UINT id;
  RECT rect;
};
constexpr PlacedControl kPlacedControls[] = {
    {IDC_PRINT_MIX_TEXT1, {495, 50, 785, 110}},        {IDC_PRINT_MIX_TEXT2, {495, 120, 785, 200}},
    {IDC_PRINT_MIX, {570, 220, 715, 243}},             {IDC_PRINT_ADD_MOTIF, {570, 250, 654, 273}},
    {IDC_PRINT_REMOVE_MOTIF, {570, 280, 654, 303}},    {IDC_PRINT_NEW_MOTIF, {570, 310, 654, 333}},
    {IDC_PRINT_REMOVE_ALL_MOTIFS, {570, 340, 654, 363}}, {IDC_PRINT_INK_TEXT1, {495, 50, 785, 115}},
    {IDC_PRINT_INK_TEXT2, {495, 120, 785, 150}},       {IDC_PRINT_INK_TEXT3, {495, 155, 785, 195}},
    {IDC_PRINT_INK_SHOP, {575, 200, 714, 223}},        {IDC_PRINT_INK_SAVING, {575, 240, 760, 260}},
    {IDC_PRINT_INK_LEVEL_LABEL, {590, 270, 775, 290}}, {IDC_PRINT_INK_SLIDER, {590, 285, 630, 485}},
    {IDC_PRINT_INK_0, {635, 290, 690, 305}},           {IDC_PRINT_INK_25, {635, 345, 690, 360}},
    {IDC_PRINT_INK_50, {635, 407, 690, 422}},          {IDC_PRINT_INK_75, {635, 465, 690, 480}},
    {IDC_PRINT_INK_TEST, {575, 490, 714, 513}},
};

// Taking the array by reference lets the compiler supply its length, so an id list can grow
// without a count to maintain.
template <size_t N>
bool Contains(const UINT (&ids)[N], UINT id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// The settings of the printer: the calibration in hundredths of a millimetre, 1000 when
// the printer was never calibrated.
int StoredPrintOffset(const std::string& printerName, const char* entry) {
  return kv::SettingsStore::Instance().GetProfileInt(CPrnJustieren::PrinterSection(printerName), entry, 1000);
}

// The key of a paper format on the maker's information pages: the producer's first three
// characters and the article number, letters and digits only.
std::string PaperInfoKey(const CPrinterPageType& paper) {
  std::string key = paper.m_strProducer.substr(0, 3) + "-" + paper.m_strOrderNumber;
  // The hyphen put in above goes again here, together with spaces and other signs: "Muster" with
  // number "12-34 a" gives "Mus1234a". The cast is needed because isalnum is undefined for
  // negative char values.
  key.erase(std::remove_if(key.begin(), key.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
            key.end());
  return key;
}

// The category of the project the print manager's sheet belongs to, with its project type.
CKVCategory* CategoryOfManagerSheet() {
  // The manager may be missing, and callers have to expect null.
  CPrintManager* manager = CPrintManager::GetInstance();
  return manager ? CategoryOfPage(manager->GetSheet()) : nullptr;
}

}  // namespace

// Index of the image-file target in the print manager's list, -1 until FillComboPrinters has met
// one. The target is left out of the combo box and is reached through OnPrintAsPoster.
int CKVPrintDialog::s_nImageFileTarget = -1;

CKVPrintDialog::CKVPrintDialog(CWnd* parent)
    : CDialog(IDD_KV_PRINT, parent),
      m_pPageTypes(std::make_unique<CPrinterPageTypeList>()),
      m_lpPrintInfo(new _tPRINT_INFO{}) {
  // A bit set: 1 is the front, 2 the back, 3 both.
  m_lpPrintInfo->nSides = 3;
}

CKVPrintDialog::~CKVPrintDialog() {
  // The target is closed while the record that names it still exists. The record owns its paper
  // format and sheet context, which are freed here; sheet and printer belong to others.
  CloseJobTarget();
  delete m_lpPrintInfo->pPageType;
  delete m_lpPrintInfo->pSheetDC;
  delete m_lpPrintInfo;
}

void CKVPrintDialog::SetSheet(CXmlPage* sheet) {
  m_lpPrintInfo->pSheet = sheet;
  // More than one side means there is a back to choose. The visibility is applied at once if the
  // window exists, otherwise FillComboSides does it on opening.
  m_bVersoVisible = sheet && sheet->GetSheetCount() > 1;
  if (GetSafeHwnd()) ShowControls({IDC_PRINT_SIDES, IDC_PRINT_SIDES_LABEL}, m_bVersoVisible);
  const CBaseProject* project = sheet ? sheet->GetProject() : nullptr;
  // Books and newspapers can print a choice of pages, starting with the full range; other projects
  // keep the range 1 to 1.
  m_bPagesVisible = kv::IsBookOrNewspaper(project);
  m_nPageChoice = kAllPages;
  m_nFromPage = 1;
  m_nToPage = m_bPagesVisible ? std::max(1, project->GetPageCount()) : 1;
}

CRect CKVPrintDialog::PreviewRectOfTab(int tab) {
  // In client pixels. On the mixing tab the preview is 452 pixels high, on the general tab 360.
  return tab == kTabMixing ? CRect(18, 48, 464, 500) : CRect(18, 48, 464, 408);
}

int CKVPrintDialog::Positions() const {
  const CPrinterPageType* paper = m_lpPrintInfo->pPageType;
  // Two columns and five rows give 10 positions. The result is 0 without a paper format, so
  // callers that need a usable range raise it to 1.
  return paper ? std::max(0, paper->m_nColumns * paper->m_nRows) : 0;
}

void CKVPrintDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // The controls are bound before the values are moved, because the code that follows a first
  // exchange works with the spin and list members.
  DDX_Control(dx, IDC_PRINT_TABS, m_Tabs);
  DDX_Control(dx, IDC_PRINT_PRINTERS, m_Printers);
  DDX_Control(dx, IDC_PRINT_PRODUCERS, m_Producers);
  DDX_Control(dx, IDC_PRINT_FORMATS, m_Formats);
  DDX_Control(dx, IDC_PRINT_SIDES, m_Sides);
  DDX_Control(dx, IDC_PRINT_OVERFILL_SPIN, m_OverfillSpin);
  DDX_Control(dx, IDC_PRINT_COPIES_SPIN, m_CopiesSpin);
  DDX_Control(dx, IDC_PRINT_COUNT_SPIN, m_CountSpin);
  DDX_Control(dx, IDC_PRINT_FIRST_SPIN, m_FirstSpin);
  DDX_Control(dx, IDC_PRINT_PAGES_FROM_SPIN, m_FromPageSpin);
  DDX_Control(dx, IDC_PRINT_PAGES_TO_SPIN, m_ToPageSpin);
  DDX_Control(dx, IDC_PRINT_INK_SLIDER, m_InkSlider);
  DDX_Text(dx, IDC_PRINT_COPIES, m_nCopies);
  // A range check has to follow the exchange of its own field directly, since it reports on the
  // field handled last. A value outside the range makes UpdateData fail, and ReadControls then
  // returns false.
  DDV_MinMaxInt(dx, m_nCopies, 1, 255);
  DDX_Text(dx, IDC_PRINT_OVERFILL, m_nOverfill);
  DDV_MinMaxInt(dx, m_nOverfill, -9, 9);
  DDX_Text(dx, IDC_PRINT_COUNT, m_nCount);
  DDX_Text(dx, IDC_PRINT_FIRST, m_nFirst);
  DDX_Check(dx, IDC_PRINT_CONTOUR, m_bContour);
  DDX_Check(dx, IDC_PRINT_MIRROR, m_bMirror);
  DDX_Check(dx, IDC_PRINT_ROTATE, m_bRotate);
  DDX_Check(dx, IDC_PRINT_SERIAL, m_bSerial);
  DDX_Check(dx, IDC_PRINT_COLLATE, m_bCollate);
  DDX_Check(dx, IDC_PRINT_MIX, m_bMix);
  DDX_Check(dx, IDC_PRINT_GRAYSCALE, m_bGrayscale);
  DDX_Check(dx, IDC_PRINT_INK_SAVING, m_bInkSaving);
  DDX_Text(dx, IDC_PRINT_ORIENTATION, m_strOrientation);
  // The member is the index within the radio group, 0 to 2. The group starts at the button with
  // WS_GROUP in the template, which has to stay the first one.
  DDX_Radio(dx, IDC_PRINT_PAGES_ALL, m_nPageChoice);
  DDX_Text(dx, IDC_PRINT_PAGES_FROM, m_nFromPage);
  DDX_Text(dx, IDC_PRINT_PAGES_TO, m_nToPage);
}

void CKVPrintDialog::RefreshControls() {
  if (!GetSafeHwnd()) return;
  // Writing the edits raises EN_CHANGE, which OnCommand drops while the flag is set. The old value
  // is put back rather than false, because OnInitDialog keeps the flag set across its own calls of
  // this method.
  const bool was = m_bRefreshing;
  m_bRefreshing = true;
  UpdateData(FALSE);
  m_bRefreshing = was;
}

bool CKVPrintDialog::ReadControls() {
  // Without a window the members are the only values there are, so this counts as success.
  if (!GetSafeHwnd()) return true;
  return UpdateData(TRUE) != FALSE;
}

void CKVPrintDialog::ShowControls(std::initializer_list<UINT> ids, bool show) {
  for (UINT id : ids)
    if (CWnd* control = GetDlgItem(int(id))) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CKVPrintDialog::SetCountRange(int lower, int upper) {
  // The 32-bit range is needed because callers pass INT_MAX as upper end.
  if (m_CountSpin.GetSafeHwnd()) m_CountSpin.SetRange32(lower, upper);
}

void CKVPrintDialog::EnableCount(bool enable) {
  // Edit and spin are switched together; an active spin would otherwise still change a disabled
  // edit.
  if (CWnd* edit = GetDlgItem(IDC_PRINT_COUNT)) edit->EnableWindow(enable);
  if (m_CountSpin.GetSafeHwnd()) m_CountSpin.EnableWindow(enable);
}

void CKVPrintDialog::EnableMotifButtons(bool enable) {
  for (UINT id : {IDC_PRINT_ADD_MOTIF, IDC_PRINT_REMOVE_MOTIF, IDC_PRINT_REMOVE_ALL_MOTIFS, IDC_PRINT_NEW_MOTIF})
    if (CWnd* button = GetDlgItem(int(id))) button->EnableWindow(enable);
}

void CKVPrintDialog::EnableRemoveButtons() {
  // Goes by m_nCount, so the caller must have put the length of the print list there first.
  for (UINT id : {IDC_PRINT_REMOVE_MOTIF, IDC_PRINT_REMOVE_ALL_MOTIFS})
    if (CWnd* button = GetDlgItem(int(id))) button->EnableWindow(m_nCount >= 1);
}

bool CKVPrintDialog::SheetHasCounter() const {
  const CXmlPage* sheet = m_lpPrintInfo->pSheet;
  return sheet && sheet->HasCounter();
}

bool CKVPrintDialog::SheetAllowsMixing() const {
  CPrintManager* manager = CPrintManager::GetInstance();
  // Mixing needs at least two positions on the paper, and a sheet at the manager, because that is
  // where OnAddMotif takes the motif from.
  return manager && manager->HasSheet() && Positions() > 1;
}

// Mixing and serial printing decide by themselves what fills the positions, so the page choice
// rests while either is on.
bool CKVPrintDialog::PrintsPages() const { return m_bPagesVisible && !m_bMix && !m_bSerial; }

std::vector<CXmlPage*> CKVPrintDialog::ChosenPages() const {
  std::vector<CXmlPage*> pages;
  CXmlPage* sheet = m_lpPrintInfo->pSheet;
  CBaseProject* project = sheet ? sheet->GetProject() : nullptr;
  // An empty result means that the job does not print by pages; UpdatePrintInfo then goes by the
  // count instead.
  if (!PrintsPages() || !project) return pages;
  if (m_nPageChoice == kCurrentPage) return {sheet};
  const bool range = m_nPageChoice == kPageRange;
  // The user's page numbers start at 1, the project's at 0: pages 3 to 5 become indices 2 to 4.
  // The loop also stops at the project's end, so a range that is too long yields just the pages
  // that exist.
  const int first = range ? m_nFromPage - 1 : 0;
  const int last = range ? m_nToPage - 1 : project->GetPageCount() - 1;
  for (int i = std::max(0, first); i <= last && i < project->GetPageCount(); ++i)
    if (CXmlPage* page = project->GetPage(i)) pages.push_back(page);
  return pages;
}

void CKVPrintDialog::ApplyPageChoice() {
  if (!m_bPagesVisible || !GetSafeHwnd()) return;
  const bool pages = PrintsPages();
  for (UINT id : {IDC_PRINT_PAGES_ALL, IDC_PRINT_PAGES_CURRENT, IDC_PRINT_PAGES_RANGE})
    if (CWnd* choice = GetDlgItem(int(id))) choice->EnableWindow(pages);
  // The two number fields count only for the range choice, so they are greyed for the whole
  // project and for the current page.
  const bool range = pages && m_nPageChoice == kPageRange;
  for (UINT id : {IDC_PRINT_PAGES_FROM, IDC_PRINT_PAGES_FROM_SPIN, IDC_PRINT_PAGES_TO_LABEL, IDC_PRINT_PAGES_TO,
                  IDC_PRINT_PAGES_TO_SPIN})
    if (CWnd* control = GetDlgItem(int(id))) control->EnableWindow(range);
  // Count and its range then stay as the caller has set them for mixing or serial printing.
  if (!pages) return;
  // Every page takes a position of its own: the count is the pages'.
  m_nCount = std::max(1, int(ChosenPages().size()));
  SetCountRange(1, m_nCount);
  EnableCount(false);
  RefreshControls();
  // Set after the range, because a spin limits its position to the range it has at that moment.
  if (m_CountSpin.GetSafeHwnd()) m_CountSpin.SetPos32(m_nCount);
}

CPrinterPageType* CKVPrintDialog::SelectedPaperFormat() const {
  if (!m_Formats.GetSafeHwnd()) return nullptr;
  const int index = m_Formats.GetCurSel();
  // The item data points into m_pPageTypes. The pointer is borrowed and ends with that list, so
  // whoever replaces the list has to empty the list box.
  return index < 0 ? nullptr : static_cast<CPrinterPageType*>(m_Formats.GetItemDataPtr(index));
}

void CKVPrintDialog::CloseJobTarget() {
  // Called before a change that the prepared target depends on, such as printer, paper or
  // collation; the next CreatePrinterDC then starts from a closed target. A record without a
  // printer needs nothing.
  if (m_lpPrintInfo && m_lpPrintInfo->pPrinter) m_lpPrintInfo->pPrinter->Close();
}

// ---- opening ------------------------------------------------------------------------------

BOOL CKVPrintDialog::OnInitDialog() {
  // Filling the edits and their spins is no edit of the user's: the change handlers
  // wait until the dialog stands.
  struct Quiet {
    bool& flag;
    // Runs at every return below, failures included, so the change handlers are not left switched
    // off.
    ~Quiet() { flag = false; }
  } quiet{m_bRefreshing = true};
  // The base class runs the first data exchange, which binds the control members; none of them can
  // be used before it.
  CDialog::OnInitDialog();
  auto fail = [this](const char* line) {
    if (line) WriteLog("%s", line);
    // The dialog closes as if cancelled, so PrintSheetWithDialog prints nothing. TRUE is the
    // normal answer of this handler and no sign of success.
    EndDialog(IDCANCEL);
    return TRUE;
  };
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager) return fail("Print dialog: no print manager\n");
  // Taken back in OnDestroy, which also runs when a step below fails.
  kv::SetPrintDialogOpen(true);
  WriteLog("Print dialog: start\n");
  m_Tabs.InsertItem(kTabGeneral, kv::LoadString(kIdsTabGeneral));
  m_Tabs.InsertItem(kTabMixing, kv::LoadString(kIdsTabMixing));
  // One card per participant of the occasion chosen last in the occasions dialog.
  if (CWnd* serial = GetDlgItem(IDC_PRINT_SERIAL)) serial->ShowWindow(SW_SHOW);

  if (!FillComboSides()) return fail("ERROR: on FillComboSides\n");
  if (!FillComboPrinters()) {
    kv::ShowMessage(kIdsNoPrinter, kv::MB_OK | kv::MB_ICONINFORMATION);
    return fail("ERROR: on FillComboPrinters\n");
  }

  // The producer and format chosen last time for this product.
  std::string producer, format;
  // Without a stored entry both names stay empty, no list item matches them below, and the first
  // item is chosen.
  if (CKVCategory* category = CategoryOfManagerSheet())
    if (CPrjType* type = category->GetPrjType())
      if (CPrintSettings* remembered = manager->GetPrintSettingsList().Find(type->GetId(), category->GetId())) {
        producer = remembered->GetProducer();
        format = remembered->GetFormat();
      }

  // The list has to be loaded before the producers, which are gathered from it, and the producers
  // before the formats, which are filtered by producer.
  if (!LoadPageTypes()) {
    WriteLog("ERROR: on LoadPageTypes\n");
    kv::ShowMessage(kIdsNoPaperFormat, kv::MB_OK | kv::MB_ICONERROR);
    return fail(nullptr);
  }
  if (!FillComboProducers()) {
    WriteLog("ERROR: on FillComboProducers\n");
    kv::ShowMessage(kIdsNoPaperFormat, kv::MB_OK | kv::MB_ICONERROR);
    return fail(nullptr);
  }
  int producerIndex = 0;
  // Compared without case; a producer that is no longer in the list leaves the index at 0.
  for (int i = 0; i < m_Producers.GetCount(); ++i)
    if (kv::EqualsNoCase(m_Producers.GetLBText(i), producer)) {
      producerIndex = i;
      break;
    }
  m_Producers.SetCurSel(producerIndex);
  FillListPaperFormats();
  int formatIndex = 0;
  for (int i = 0; i < m_Formats.GetCount(); ++i)
    if (kv::EqualsNoCase(m_Formats.GetText(i), format)) {
      formatIndex = i;
      break;
    }
  if (m_Formats.GetCount() > 0) m_Formats.SetCurSel(formatIndex);
  // SetCurSel sends no notification, so the handler is called by hand. As m_bOpened is still
  // false, it sets the record and the counts but draws no preview.
  OnSelchangeListPaperFormats();

  // Known only now that a paper format is chosen.
  const int positions = Positions();
  m_lpPrintInfo->nCopies = 1;
  // The position used last may lie beyond the new paper: position 12 on a paper of 10 becomes 10.
  m_lpPrintInfo->nFirst = std::clamp(manager->m_nLastFirst, 1, std::max(1, positions));
  // The last position is inclusive and may run past the sheet: first 3 with 10 positions gives 12,
  // which UpdatePrintInfo turns back into a count of 12 - 3 + 1 = 10.
  m_lpPrintInfo->nLast = m_lpPrintInfo->nFirst + positions - 1;
  UpdatePrintInfo(false);

  // The order is buddy, range, position: setting the position writes the number into the buddy
  // edit, limited to the range.
  m_OverfillSpin.SetBuddy(GetDlgItem(IDC_PRINT_OVERFILL));
  m_OverfillSpin.SetRange32(-9, 9);
  m_OverfillSpin.SetPos32(m_nOverfill);
  m_CopiesSpin.SetBuddy(GetDlgItem(IDC_PRINT_COPIES));
  m_CopiesSpin.SetRange32(1, 255);
  m_CopiesSpin.SetPos32(m_nCopies);
  m_CountSpin.SetBuddy(GetDlgItem(IDC_PRINT_COUNT));

  // A sheet with a counter may go on past one piece of paper, so its count has no practical upper
  // limit; others stop at the positions of one sheet.
  const int counterRange = SheetHasCounter() ? INT_MAX : std::max(1, positions);
  auto mixingOff = [&] {
    EnableMotifButtons(false);
    EnableCount(!m_bSerial);
    SetCountRange(1, counterRange);
  };
  // Mode 2 is motif mixing, as set in OnMixMotifs; mode 1 is the ordinary print.
  if (manager->GetPrintMode() != 2) {
    mixingOff();
  } else if (manager->CheckPrintListFormat()) {
    // While mixing, the count is the length of the print list. It can fall to 0 when motifs are
    // removed, hence the lower end of 0.
    SetCountRange(0, INT_MAX);
    // The dialog may have been opened for another design, so the first motif added now has to be
    // cloned afresh; see OnAddMotif.
    manager->m_bMotifAdded = false;
    EnableMotifButtons(true);
    m_bSerial = 0;
    if (CWnd* serial = GetDlgItem(IDC_PRINT_SERIAL)) serial->EnableWindow(FALSE);
    EnableCount(false);
    m_nCount = manager->GetPrintListCount();
    EnableRemoveButtons();
    RefreshControls();
    if (manager->GetNewMotifPending() == 1) {
      // OnNewMotif left this mark before it closed the previous dialog. It is cleared before the
      // design is added, so that the design goes onto the list once.
      manager->SetNewMotifPending(0);
      OnAddMotif();
    }
  } else {
    // The list does not go with the paper format chosen now, so the dialog opens with mixing
    // switched off.
    m_bMix = 0;
    RefreshControls();
    mixingOff();
  }

  if (m_bPagesVisible) {
    // The page choice is visible only when SetSheet found a sheet with a project, so both pointers
    // hold here.
    const int pageCount = std::max(1, m_lpPrintInfo->pSheet->GetProject()->GetPageCount());
    m_FromPageSpin.SetBuddy(GetDlgItem(IDC_PRINT_PAGES_FROM));
    m_FromPageSpin.SetRange32(1, pageCount);
    m_FromPageSpin.SetPos32(m_nFromPage);
    m_ToPageSpin.SetBuddy(GetDlgItem(IDC_PRINT_PAGES_TO));
    m_ToPageSpin.SetRange32(1, pageCount);
    m_ToPageSpin.SetPos32(m_nToPage);
    // The rows of the page choice stand in the group of the print options.
    CRect group(kOptionsGroupWithPages);
    // The rectangle is in dialog units like the template, while MoveWindow needs pixels.
    MapDialogRect(&group);
    if (CWnd* options = GetDlgItem(IDC_PRINT_OPTIONS_GROUP)) options->MoveWindow(&group, TRUE);
    ApplyPageChoice();
  }

  m_FirstSpin.SetBuddy(GetDlgItem(IDC_PRINT_FIRST));
  m_FirstSpin.SetRange32(1, std::max(1, positions));
  m_FirstSpin.SetPos32(m_nFirst);
  // The range was set in one of the branches above; before that the spin could have cut the value.
  m_CountSpin.SetPos32(m_nCount);

  // Everything below asks for the preview; it is drawn once, at the end.
  HoldPreview();
  if (!InitPreviewFrame()) {
    // The hold is taken back directly: ReleasePreview would try to draw, and there is no frame to
    // draw in.
    --m_nPreviewHold;
    return fail("InitDialog ended with error.InitPreviewFrame\n");
  }
  // From here on OnSelchangeListPaperFormats stores a new choice and redraws the preview.
  m_bOpened = true;

  UpdatePrintInfo(true);
  // The same limits as ClampInkSaving uses.
  m_InkSlider.SetRange(0, 75);
  m_InkSlider.SetPos(m_nInkSavingLevel);
  if (CWnd* slider = GetDlgItem(IDC_PRINT_INK_SLIDER)) slider->EnableWindow(m_bInkSaving);
  ShowTabPage();
  PlacePageControls();
  ShowControls({IDC_PRINT_POSTER}, true);
  // The paper-information button needs the maker's address template.
  if (CWnd* info = GetDlgItem(IDC_PRINT_PAPER_INFO))
    info->EnableWindow(!kv::SettingsStore::Instance().GetProfileString("Settings", "Web").empty());
  RequestBestFitAgain();
  ReleasePreview();
  WriteLog("Print dialog: launched.\n");
  return TRUE;
}

bool CKVPrintDialog::FillComboSides() {
  if (!m_Sides.GetSafeHwnd()) return false;
  m_Sides.ResetContent();
  // The item data is the bit set for nSides, so the order of the texts can change without touching
  // the handler.
  const std::pair<unsigned, int> sides[] = {{kIdsSidesBoth, 3}, {kIdsSidesFront, 1}, {kIdsSidesBack, 2}};
  for (const auto& [text, data] : sides) {
    const int index = m_Sides.AddString(kv::LoadString(text));
    if (index < 0) return false;
    m_Sides.SetItemData(index, uintptr_t(data));
  }
  m_Sides.SetCurSel(0);
  // Selecting an item in code raises no CBN_SELCHANGE, so the record is set to match by hand.
  m_lpPrintInfo->nSides = 3;
  ShowControls({IDC_PRINT_SIDES, IDC_PRINT_SIDES_LABEL}, m_bVersoVisible);
  return true;
}

bool CKVPrintDialog::FillComboPrinters() {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager || manager->LoadPrinters(false) != 0) return false;
  CPrinterObjectList& targets = manager->GetPrinterList();
  if (targets.GetCount() == 0) return false;
  m_Printers.ResetContent();
  for (int i = 0; i < targets.GetCount(); ++i) {
    CPrinterObject* target = targets.GetAt(i);
    // The combo index is passed on to SelectPrinter as an index into the manager's list. The two
    // agree as long as the image-file target, which is skipped here, stands behind the listed
    // printers.
    if (dynamic_cast<CPrinterImageFile*>(target))
      s_nImageFileTarget = i;
    else
      m_Printers.AddString(target->GetPrinterName());
  }
  m_Printers.SetCurSel(manager->ChooseListedPrinter(m_Printers.GetCount()));
  m_pPrinter = manager->GetCurrentPrinter();
  // Needs m_pPrinter, since the offsets are stored under the printer's name.
  LoadPrintOffsets();
  return true;
}

void CKVPrintDialog::LoadPrintOffsets() { LoadStoredPrintOffsets(m_pPrinter); }

void LoadStoredPrintOffsets(CPrinterObject* printer) {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager || !printer) return;
  const std::string name = printer->GetPrinterName();
  // Hundredths of a millimetre become whole millimetres, rounded: the default 1000 gives 10, and
  // 1050 gives 11.
  const int x = int(StoredPrintOffset(name, "PrintOffsetX") / 100.0 + 0.5);
  const int y = int(StoredPrintOffset(name, "PrintOffsetY") / 100.0 + 0.5);
  manager->SetPrintOffset(x, y);
}

void CKVPrintDialog::SelectPrinter(int index) {
  CPrintManager* manager = CPrintManager::GetInstance();
  // Choosing the current printer again does nothing, and a failed change leaves members, record
  // and target as they were.
  if (!manager || index == manager->GetCurrentPrinterIndex() || !manager->SetCurrentPrinter(index)) return;
  m_pPrinter = manager->GetCurrentPrinter();
  // The record still names the target of the previous printer at this point; UpdatePrintInfo below
  // prepares one for the new printer.
  CloseJobTarget();
  LoadPrintOffsets();
  // The overfill is kept per driver, so the field has to change with the printer.
  m_nOverfill = m_pPrinter ? manager->GetOverfill(m_pPrinter->GetDriverName()) : 0;
  RefreshControls();
  if (m_OverfillSpin.GetSafeHwnd()) m_OverfillSpin.SetPos32(m_nOverfill);
  const int selected = m_Formats.GetSafeHwnd() ? m_Formats.GetCurSel() : -1;
  WriteLog("nPaperIndex = %d\n", selected);
  if (CPrinterPageType* paper = SelectedPaperFormat()) {
    // The record keeps a copy of its own: UpdatePrintInfo writes the orientation into it, and the
    // format editor may replace the list. Clone hands over a unique_ptr; release passes the object
    // to the record, whose old copy is deleted first.
    delete m_lpPrintInfo->pPageType;
    m_lpPrintInfo->pPageType = paper->Clone().release();
    WriteLog("m_lpPrintInfo->pPageType = 0x%p\n", static_cast<void*>(m_lpPrintInfo->pPageType));
    UpdatePrintInfo(true);
    RequestBestFitAgain();
  }
}

// ---- paper formats ------------------------------------------------------------------------

bool CKVPrintDialog::LoadPageTypes() {
  // The sheet's own category goes first; the one of the manager's sheet is the fallback.
  CKVCategory* category = CategoryOfPage(m_lpPrintInfo->pSheet);
  if (!category) category = CategoryOfManagerSheet();
  return LoadCategoryPageTypes(category, *m_pPageTypes);
}

// Appends one format per line of the category's file. False stands for no category, no readable
// file or a list that is still empty, and OnInitDialog answers it with a message and closes.
bool LoadCategoryPageTypes(CKVCategory* category, CPrinterPageTypeList& list) {
  if (!category || category->GetPrintFilePath().empty()) return false;
  const std::string dataPath = kv::ServicesOf(category).GetDataPath();
  const std::filesystem::path file = kv::DataFileForReading(dataPath + category->GetPrintFilePath());
  if (file.empty()) return false;
  std::string bytes;
  if (!kv::ReadWholeFile(file, bytes)) return false;
  // The lines are read by the paper format's own parser, which knows only the point as
  // decimal separator whatever the user's settings.
  std::istringstream in(kv::TextFileToUtf8(bytes));
  std::string line;
  while (std::getline(in, line)) {
    // The file has Windows line ends, and getline removes the line feed only. Without this the
    // carriage return would stay in the last field and blank lines would not be recognised.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    auto type = std::make_unique<CPrinterPageType>();
    type->Parse(line);
    list.Add(std::move(type));
  }
  return list.GetCount() > 0;
}

// Counterpart of LoadCategoryPageTypes: one line per format, in the current order of the list. The
// early returns leave the error text untouched, so a caller cannot count on a message when the
// result is false.
bool SaveCategoryPageTypes(CKVCategory* category, const CPrinterPageTypeList& list, std::string* error) {
  if (!category || category->GetPrintFilePath().empty()) return false;
  const std::string dataPath = kv::ServicesOf(category).GetDataPath();
  const std::filesystem::path file = kv::DataFileForWriting(dataPath + category->GetPrintFilePath());
  if (file.empty()) return false;
  // The file keeps the code page it is shipped in; it is replaced whole or not at all.
  std::string bytes;
  for (int i = 0; i < list.GetCount(); ++i) bytes += kv::Utf8ToCp1252(list.GetAt(i)->FormatLine()) + "\r\n";
  return kv::WriteFileAtomically(file, bytes, error);
}

bool CKVPrintDialog::FillComboProducers() {
  m_Producers.ResetContent();
  std::vector<std::string> seen;
  for (int i = 0; i < m_pPageTypes->GetCount(); ++i) {
    const std::string& producer = m_pPageTypes->GetAt(i)->m_strProducer;
    // Names are compared exactly, so spellings that differ in case make separate entries. They
    // appear in the order in which the list first has them.
    if (std::find(seen.begin(), seen.end(), producer) != seen.end()) continue;
    seen.push_back(producer);
    m_Producers.AddString(producer);
  }
  return m_Producers.GetCount() > 0;
}

bool CKVPrintDialog::FillListPaperFormats() {
  const int producerIndex = m_Producers.GetCurSel();
  if (producerIndex < 0) {
    WriteLog("ERROR: FillListPaperFormats nCurSel = %d\n\n", producerIndex);
    return false;
  }
  const std::string producer = m_Producers.GetLBText(producerIndex);
  m_Formats.ResetContent();
  // Sorting changes the order in the list, so it comes before the box is filled; the items hold
  // pointers rather than list indices.
  m_pPageTypes->SortByDescription(true);
  for (int i = 0; i < m_pPageTypes->GetCount(); ++i) {
    CPrinterPageType* paper = m_pPageTypes->GetAt(i);
    if (paper->m_strProducer != producer) continue;
    const int index = m_Formats.AddString(paper->m_strDescription);
    if (index >= 0) m_Formats.SetItemDataPtr(index, paper);
  }
  return true;
}

void CKVPrintDialog::OnSelchangeComboProducers() {
  FillListPaperFormats();
  // Another producer starts with its first format. The handler is called by hand because selecting
  // in code sends no message.
  if (m_Formats.GetCount() > 0) m_Formats.SetCurSel(0);
  WriteLog("PaperFormats count = %d\n", m_Formats.GetCount());
  OnSelchangeListPaperFormats();
}

void CKVPrintDialog::OnSelchangeListPaperFormats() {
  CPrinterPageType* paper = SelectedPaperFormat();
  if (!paper) {
    WriteLog("OnSelchangeListPaperFormats ended with error. nSelect = %d\n\n",
             m_Formats.GetSafeHwnd() ? m_Formats.GetCurSel() : -1);
    return;
  }
  CPrintManager* manager = CPrintManager::GetInstance();
  const CPrinterPageType* old = m_lpPrintInfo->pPageType;
  // Orientation and paper name decide whether the target can stay open; formats that differ only
  // in the layout of their cards share it. This is worked out before the old format is deleted.
  const bool rebuild =
      !old || old->IsPortrait() != paper->IsPortrait() || old->m_strPaperFormat != paper->m_strPaperFormat;
  if (rebuild) {
    WriteLog("OnSelchangeListPaperFormats CreatePrinterDC started\n");
    CloseJobTarget();
  }
  // The pointer named old is dead after this line.
  delete m_lpPrintInfo->pPageType;
  m_lpPrintInfo->pPageType = paper->Clone().release();
  // Reads the record back into the members. The count it gives belongs to the previous paper and
  // is corrected below.
  UpdatePrintInfo(false);

  const int positions = std::max(1, Positions());
  // A first position beyond the new paper moves back to its last one.
  m_nFirst = std::min(m_nFirst, positions);
  if (m_FirstSpin.GetSafeHwnd()) m_FirstSpin.SetRange32(1, positions);
  if (m_bMix) {
    SetCountRange(0, INT_MAX);
    EnableCount(false);
    // The new paper has too few positions to mix on: the manager goes back to the ordinary mode,
    // and the controls that mixing had locked are freed again.
    if (!SheetAllowsMixing()) {
      if (manager) manager->SetPrintMode(1);
      m_bMix = 0;
      if (CWnd* mix = GetDlgItem(IDC_PRINT_MIX)) mix->EnableWindow(FALSE);
      EnableMotifButtons(false);
      if (CWnd* serial = GetDlgItem(IDC_PRINT_SERIAL)) serial->EnableWindow(TRUE);
      EnableCount(true);
      m_nFirst = 1;
      m_nCount = positions;
    }
  } else {
    // Outside mixing, a new format proposes a full sheet, whatever count was entered before.
    m_nCount = positions;
    SetCountRange(1, SheetHasCounter() ? INT_MAX : positions);
    EnableCount(!m_bSerial);
  }
  // Comes after the count is set, because a job of pages replaces it by the number of pages and
  // locks the field.
  ApplyPageChoice();
  RefreshControls();
  // The positions follow after the ranges are in place, otherwise the spins could cut them to the
  // old limits.
  if (m_FirstSpin.GetSafeHwnd()) m_FirstSpin.SetPos32(m_nFirst);
  if (m_CountSpin.GetSafeHwnd()) m_CountSpin.SetPos32(m_nCount);
  // Once the dialog stands (its preview made), every choice is stored at once.
  if (m_bOpened) {
    HoldPreview();
    PreviewFirstPage();
    UpdatePrintInfo(true);
    // Another paper needs another scale for the best view, whether the target was
    // prepared again or not.
    RequestBestFitAgain();
    ReleasePreview();
  }
  WriteLog("OnSelchangeListPaperFormats ended with success.\n\n");
}

void CKVPrintDialog::OnSelchangeComboSides() {
  const int index = m_Sides.GetCurSel();
  if (index < 0) return;
  m_lpPrintInfo->nSides = int(m_Sides.GetItemData(index));
  CPrintPreviewDocument* document = m_pPreviewFrame ? m_pPreviewFrame->GetPreviewDocument() : nullptr;
  if (!document) return;
  // The front is tested first, so with both sides (3) the preview shows the front; only 2 alone
  // leads to the back.
  if (m_lpPrintInfo->nSides & 1)
    document->SetSide(0);
  else if (m_lpPrintInfo->nSides & 2)
    document->SetSide(1);
}

// ---- the job record -----------------------------------------------------------------------

void CKVPrintDialog::UpdatePrintInfo(bool store, bool preview) {
  _tPRINT_INFO& job = *m_lpPrintInfo;
  CPrintManager* manager = CPrintManager::GetInstance();
  // With store the members go into the record and the target is prepared from it; without it the
  // record goes into the members and controls. Callers that have new text in the controls read
  // them first.
  if (store) {
    job.nCopies = m_nCopies;
    job.nFirst = m_nFirst;
    job.vPages = ChosenPages();
    // The last position is inclusive: first 3 and a count of 8 give 10. A list of pages overrides
    // the count field.
    job.nLast = m_nFirst + (job.vPages.empty() ? m_nCount : int(job.vPages.size())) - 1;
    if (job.pPageType) job.pPageType->m_strOrientation = m_strOrientation;
    uint32_t flags = 0;
    if (m_bMirror) flags |= kPrintJobMirror;
    if (m_bContour) flags |= kPrintJobContour;
    if (m_bSerial) flags |= kPrintJobSerial;
    if (m_bRotate) flags |= kPrintJobTurn;
    if (m_bCollate) flags |= kPrintJobCollate;
    if (m_bGrayscale) flags |= kPrintJobGrayscale;
    job.dwFlags = flags;
    job.nOverfill = m_nOverfill;
    // The scale brings the sheet to the size of a card on the paper: a card width of 85 and a
    // sheet width of 8500 give 85 * 100 / 8500 = 1. A side of length 0 keeps the old scale, which
    // avoids a division by zero.
    if (job.pSheet && job.pPageType) {
      const CSize size = job.pSheet->GetSize();
      if (size.cx > 0) job.fScaleX = job.pPageType->m_fWidth * 100 / float(size.cx);
      if (size.cy > 0) job.fScaleY = job.pPageType->m_fHeight * 100 / float(size.cy);
    }
    // The manager outlives the dialog; the next one starts from this position.
    if (manager) manager->m_nLastFirst = m_nFirst;
    // Follows the assignments above, because the target is prepared from the record.
    if (m_pPrinter && job.pPageType) CreatePrinterDC(m_pPrinter, &job);
    if (GetSafeHwnd())
      SetDlgItemText(IDC_PRINT_INK_LEVEL_LABEL, FillTextValues(kv::LoadString(kIdsInkSavingLevel),
                                                               {std::to_string(m_nInkSavingLevel)}));
    if (preview) RefreshPreview();
    return;
  }
  // Whether mixing is possible depends on the paper, so the box is set again whenever the record
  // is read back.
  if (CWnd* mix = GetSafeHwnd() ? GetDlgItem(IDC_PRINT_MIX) : nullptr) mix->EnableWindow(SheetAllowsMixing());
  m_nCopies = job.nCopies;
  m_nFirst = job.nFirst;
  m_nCount = job.nLast - job.nFirst + 1;
  m_strOrientation = job.pPageType ? job.pPageType->m_strOrientation : std::string();
  // The record has no flag for mixing; the manager's mode is the place where it is kept.
  m_bMix = manager && manager->GetPrintMode() == 2;
  m_bMirror = (job.dwFlags & kPrintJobMirror) != 0;
  m_bContour = (job.dwFlags & kPrintJobContour) != 0;
  m_bSerial = (job.dwFlags & kPrintJobSerial) != 0;
  m_bRotate = (job.dwFlags & kPrintJobTurn) != 0;
  m_bCollate = (job.dwFlags & kPrintJobCollate) != 0;
  m_bGrayscale = (job.dwFlags & kPrintJobGrayscale) != 0;
  RefreshControls();
}

// ---- edits, spins and check boxes ---------------------------------------------------------

void CKVPrintDialog::OnValueChanged(UINT editId, int value) {
  CPrintManager* manager = CPrintManager::GetInstance();
  const int positions = std::max(1, Positions());
  // Limits a value to what the spin allows at the moment, so typed numbers and arrow clicks obey
  // the same range. A spin may have its lower end above its upper one, while std::clamp requires
  // them in order.
  auto clampTo = [](CSpinButtonCtrl& spin, int v) {
    int lower = 0, upper = 0;
    spin.GetRange32(lower, upper);
    return std::clamp(v, std::min(lower, upper), std::max(lower, upper));
  };
  switch (editId) {
    case IDC_PRINT_OVERFILL:
      // The value is stored under the driver's name, so without one there is nowhere to keep it.
      if (!m_pPrinter || m_pPrinter->GetDriverName().empty()) return;
      m_nOverfill = std::clamp(value, -9, 9);
      if (manager) manager->SetOverfill(m_pPrinter->GetDriverName(), m_nOverfill);
      break;
    case IDC_PRINT_COPIES: {
      const int copies = clampTo(m_CopiesSpin, value);
      if (copies != m_nCopies) {
        m_nCopies = copies;
        // Without collation the number of copies is part of how the target is set up, so it has to
        // be prepared anew. With collation it can stay open.
        if (!m_bCollate) CloseJobTarget();
      }
      break;
    }
    case IDC_PRINT_FIRST:
      m_nFirst = clampTo(m_FirstSpin, value);
      if (m_bMix) {
        SetCountRange(0, INT_MAX);
      } else if (PrintsPages()) {
        // The pages keep their count: a sheet that is full goes on to the next.
      } else if (!SheetHasCounter() && manager && manager->GetPrintMode() == 1) {
        // What is left on the sheet from the first position on: of 10 positions, starting at 4, 7
        // remain. A larger count is cut to that.
        const int rest = positions - m_nFirst + 1;
        m_nCount = std::min(m_nCount, rest);
        SetCountRange(1, rest);
      } else {
        // Reached for a sheet with a counter, for instance, which may go on to further sheets.
        SetCountRange(1, INT_MAX);
      }
      m_CountSpin.SetPos32(m_nCount);
      break;
    case IDC_PRINT_COUNT: m_nCount = clampTo(m_CountSpin, value); break;
    case IDC_PRINT_PAGES_FROM:
      if (!m_bPagesVisible) return;
      m_nFromPage = clampTo(m_FromPageSpin, value);
      // The other end is pushed along so that the range does not turn round: setting the start to
      // 5 in a range of 2 to 3 makes it 5 to 5. The case below does the same in the other
      // direction.
      m_nToPage = std::max(m_nToPage, m_nFromPage);
      m_ToPageSpin.SetPos32(m_nToPage);
      break;
    case IDC_PRINT_PAGES_TO:
      if (!m_bPagesVisible) return;
      m_nToPage = clampTo(m_ToPageSpin, value);
      m_nFromPage = std::min(m_nFromPage, m_nToPage);
      m_FromPageSpin.SetPos32(m_nFromPage);
      break;
    default: return;
  }
  // Writes the limited value back over what was typed.
  RefreshControls();
  if (editId == IDC_PRINT_PAGES_FROM || editId == IDC_PRINT_PAGES_TO) {
    // The number of chosen pages has to be known before the record is stored, and the preview goes
    // to the start because its present page may no longer exist.
    ApplyPageChoice();
    PreviewFirstPage();
  }
  UpdatePrintInfo(true);
}

void CKVPrintDialog::OnPageChoice(int choice) {
  // The values follow the order of the radio buttons; a number outside them is ignored.
  if (!m_bPagesVisible || choice < kAllPages || choice > kPageRange) return;
  m_nPageChoice = choice;
  RefreshControls();
  ApplyPageChoice();
  PreviewFirstPage();
  UpdatePrintInfo(true);
}

void CKVPrintDialog::OnSpin(CWnd* spin, int position) {
  if (!spin) return;
  // The arrows take the same way as typed text, so limits and dependent fields are handled in one
  // place.
  switch (spin->GetDlgCtrlID()) {
    case IDC_PRINT_OVERFILL_SPIN: OnValueChanged(IDC_PRINT_OVERFILL, position); break;
    case IDC_PRINT_COPIES_SPIN: OnValueChanged(IDC_PRINT_COPIES, position); break;
    case IDC_PRINT_FIRST_SPIN: OnValueChanged(IDC_PRINT_FIRST, position); break;
    case IDC_PRINT_COUNT_SPIN: OnValueChanged(IDC_PRINT_COUNT, position); break;
    case IDC_PRINT_PAGES_FROM_SPIN: OnValueChanged(IDC_PRINT_PAGES_FROM, position); break;
    case IDC_PRINT_PAGES_TO_SPIN: OnValueChanged(IDC_PRINT_PAGES_TO, position); break;
    default: break;
  }
}

void CKVPrintDialog::OnOptionClicked(UINT checkId) {
  // The result is not needed: a click on a check box is to take effect even if a number field
  // holds something invalid at the moment.
  ReadControls();
  // Collation decides how the copies are handed to the target, so an open one no longer fits.
  if (checkId == IDC_PRINT_COLLATE) CloseJobTarget();
  if (checkId == IDC_PRINT_SERIAL) {
    // In a serial print the participants give the count. ApplyPageChoice has to follow, since it
    // locks the field again when the project prints by pages.
    EnableCount(!m_bSerial);
    ApplyPageChoice();
    PreviewFirstPage();
  }
  UpdatePrintInfo(true);
}

void CKVPrintDialog::OnInkSaving() {
  ReadControls();
  UpdatePrintInfo(true);
  // Read after the controls, so that the slider follows the new state of the check box.
  if (CWnd* slider = GetDlgItem(IDC_PRINT_INK_SLIDER)) slider->EnableWindow(m_bInkSaving);
}

void CKVPrintDialog::OnSlider(int code, int position) {
  int level = m_nInkSavingLevel;
  switch (code) {
    // Trackbars send the scroll bar codes with the same values, but the step sizes have to be
    // asked from the control. Moving up lowers the level, as 0 is at the top.
    case SB_LINEUP: level -= int(m_InkSlider.SendMessage(TBM_GETLINESIZE)); break;
    case SB_LINEDOWN: level += int(m_InkSlider.SendMessage(TBM_GETLINESIZE)); break;
    case SB_PAGEUP: level -= int(m_InkSlider.SendMessage(TBM_GETPAGESIZE)); break;
    case SB_PAGEDOWN: level += int(m_InkSlider.SendMessage(TBM_GETPAGESIZE)); break;
    case SB_THUMBPOSITION: level = position; break;
    // While the knob is dragged only the label follows. The level is stored, and the preview
    // redrawn, when the knob is released.
    case SB_THUMBTRACK:
      SetDlgItemText(IDC_PRINT_INK_LEVEL_LABEL,
                     FillTextValues(kv::LoadString(kIdsInkSavingLevel), {std::to_string(position)}));
      return;
    default: level = m_InkSlider.GetPos(); break;
  }
  level = ClampInkSaving(level);
  // The end of a scroll is reported as well; without this test the same level would redraw the
  // preview a second time.
  if (level == m_nInkSavingLevel) return;
  m_nInkSavingLevel = level;
  RefreshControls();
  UpdatePrintInfo(true);
}

// ---- buttons ------------------------------------------------------------------------------

void CKVPrintDialog::OnPrinterProperties() {
  CPrinterPageType* paper = m_lpPrintInfo->pPageType;
  // A cancelled or failed driver dialog leaves target and preview alone.
  if (!m_pPrinter || !paper || !ConfigurePrinterForPaper(this, *m_pPrinter, *paper)) return;
  // The driver's settings may have changed although the paper is the same, so the target is closed
  // and made anew.
  CloseJobTarget();
  CreatePrinterDC(m_pPrinter, m_lpPrintInfo);
  RefreshPreview();
}

bool ConfigurePrinterForPaper(CWnd* parent, CPrinterObject& printer, const CPrinterPageType& paper) {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager) return false;
  // The pointer leads into the manager's list: a new paper id is written through it and stored by
  // SaveTargetSettings.
  _tPRINTER_MAPPING* mapping = manager->GetPrinterMappingList().GetMapping(printer, paper.m_strPaperFormat, &paper);
  if (!mapping) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  const uint16_t oldId = mapping->paperId;
  uint32_t fields = 0;
  // The numbers are field bits of the Windows DEVMODE structure: 1 and 2 make orientation and
  // paper number count, 4 and 8 are paper length and width. Clearing the last two makes the driver
  // go by the number instead of a free size.
  const bool prepared = printer.GetFields(fields) && printer.SetFields((fields | 1 | 2) & ~uint32_t(4 | 8)) &&
                        printer.SetOrientation(paper.IsPortrait() ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE) &&
                        printer.SetPaperSize(short(oldId));
  if (!prepared) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  if (!printer.ConfigurePrinter(parent)) return false;
  uint16_t newId = 0;
  if (!printer.GetPaperSize(newId)) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  // The user picked another paper in the driver's dialog. The mapping would apply it to later
  // prints on this format too, so it is changed only after a yes.
  if (newId != oldId) {
    int index = -1;
    std::string oldName, newName;
    // Both names are needed for the question; if one cannot be found, the mapping stays as it is.
    if (!printer.FindPaperId(newId, index) || index < 0 || !printer.GetPaperNameById(oldId, oldName) ||
        !printer.GetPaperNameAt(index, newName)) {
      kv::ShowMessage(kIdsPaperNotSupported);
      return false;
    }
    const std::string question = FillTextValues(kv::LoadString(kIdsPaperChanged), {oldName, newName});
    if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES) mapping->paperId = newId;
  }
  // Saved after a no as well, since other settings in the driver's dialog may have been changed.
  manager->SaveTargetSettings(true);
  return true;
}

void CKVPrintDialog::OnCalibrate() {
  if (!m_pPrinter) return;
  if (dynamic_cast<CPrinterPDF*>(m_pPrinter)) {
    kv::ShowMessage(kIdsNoPdfCalibration);
    return;
  }
  if (!ReadControls()) return;
  // Prepares the target for the paper chosen now, which the check below relies on.
  UpdatePrintInfo(true);
  CPrinterObject* target = m_lpPrintInfo->pPrinter;
  if (!target || !target->GetDC()) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return;
  }
  // The target comes from the job record, the name from the chosen printer, because the stored
  // offsets are looked up under that name.
  CPrnJustieren calibration(target, m_pPrinter->GetPrinterName(), this, CPrintManager::GetInstance());
  calibration.DoModal();
}

void CKVPrintDialog::OnPageMapping() {
  if (!m_pPrinter) return;
  CPageMapDialog dialog(this);
  dialog.SetPrinter(m_pPrinter);
  if (dialog.DoModal() != IDOK) return;
  // The format may now stand for another paper of the printer, which an open target would not
  // know.
  CloseJobTarget();
  UpdatePrintInfo(true);
  RefreshPreview();
}

void CKVPrintDialog::OnPaperFormatEditor() {
  if (!SelectedPaperFormat() || !m_lpPrintInfo->pPageType) return;
  // The editor works on a copy of the whole list, so cancelling it needs no undoing.
  std::unique_ptr<CPrinterPageTypeList> copy = m_pPageTypes->Clone();
  CPaperFormatDialog editor(copy.get(), m_lpPrintInfo->pPageType, m_pPrinter, this);
  const bool accepted = editor.DoModal() == IDOK;
  // A test print may have set the target up for another paper.
  CloseJobTarget();
  if (!accepted) {
    UpdatePrintInfo(true);
    return;
  }
  const CPrinterPageType* current = editor.GetCurrentPageType();
  // Cloned before the lists change hands, so the comparison further down does not depend on who
  // owns the editor's current format.
  std::unique_ptr<CPrinterPageType> edited = current ? current->Clone() : nullptr;
  m_pPageTypes = std::move(copy);
  m_Formats.ResetContent();  // its items pointed into the old list
  FillComboProducers();
  // The edited format may have a new producer, or the last format of a producer may be gone; then
  // the first producer is taken.
  const int producer = edited ? m_Producers.FindStringExact(-1, edited->m_strProducer) : -1;
  m_Producers.SetCurSel(producer >= 0 ? producer : (m_Producers.GetCount() > 0 ? 0 : -1));
  if (m_Producers.GetCurSel() >= 0) FillListPaperFormats();
  int chosen = m_Formats.GetCount() > 0 ? 0 : -1;
  for (int i = 0; edited && i < m_Formats.GetCount(); ++i)
    if (static_cast<CPrinterPageType*>(m_Formats.GetItemDataPtr(i))->IsEqual(*edited)) {
      chosen = i;
      break;
    }
  m_Formats.SetCurSel(chosen);
  // The record's format may look like the new one in every field; the target is
  // prepared anew for it all the same.
  if (chosen >= 0) {
    delete m_lpPrintInfo->pPageType;
    // A missing old format makes OnSelchangeListPaperFormats treat the paper as changed.
    m_lpPrintInfo->pPageType = nullptr;
  }
  OnSelchangeListPaperFormats();
}

void CKVPrintDialog::OnPaperInfo() {
  const CPrinterPageType* paper = SelectedPaperFormat();
  if (!paper) return;
  const std::string address = kv::SettingsStore::Instance().GetProfileString("Settings", "Web");
  if (!OpenWebAddress(address, {"905", PaperInfoKey(*paper)})) kv::ShowMessage(kIdsBrowserFailed);
}

void CKVPrintDialog::OnFindCheapInk() {
  if (!m_pPrinter) return;
  // The PDF target is a file without ink, so there is no printer name to look up.
  if (dynamic_cast<CPrinterPDF*>(m_pPrinter)) {
    kv::ShowMessage(kIdsNoCheapInk);
    return;
  }
  const std::string address = kv::SettingsStore::Instance().GetProfileString("Settings", "InkBuyWebAddress");
  if (!OpenWebAddress(address, {m_pPrinter->GetDriverName()})) kv::ShowMessage(kIdsBrowserFailed);
}

void CKVPrintDialog::OnPrintAsPoster() {
  // The combo box keeps showing the earlier printer, since this target is not in it. From here the
  // job takes the same way as with the OK button.
  SelectPrinter(s_nImageFileTarget);
  OnOK();
}

void CKVPrintDialog::OnOK() {
  // An invalid number keeps the dialog open, as does a no to the margin question below.
  if (!ReadControls()) return;
  // The dialog closes and the print starts: a preview drawn once more would only keep the
  // user waiting with the dialog on the screen.
  UpdatePrintInfo(true, false);
  // A printer that cannot print to the edge cuts what lies in its margin; the page stays
  // as the user made it, and the user decides.
  if (!ConfirmPrintIntoMargin(*m_lpPrintInfo, m_lpPrintInfo->vPages)) return;
  EndDialog(IDOK);
}

// ---- motif mixing -------------------------------------------------------------------------

void CKVPrintDialog::OnMixMotifs() {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager || !ReadControls()) return;
  if (m_bMix && SheetAllowsMixing()) {
    // The list may hold motifs for another paper format; then the tick is taken back and the mode
    // stays as it was.
    if (!manager->CheckPrintListFormat()) {
      m_bMix = 0;
      RefreshControls();
      return;
    }
    // Set before OnAddMotif and the refresh, as later reads of the record take the state of mixing
    // from the mode.
    manager->SetPrintMode(2);
    EnableMotifButtons(true);
    // Mixing and serial printing exclude each other, so the check box is cleared and locked.
    m_bSerial = 0;
    if (CWnd* serial = GetDlgItem(IDC_PRINT_SERIAL)) serial->EnableWindow(FALSE);
    m_nFirst = 1;
    m_nCount = manager->GetPrintListCount();
    // An empty list starts with the current design, so the user sees a motif at once. OnAddMotif
    // brings m_nCount up to date.
    if (m_nCount == 0) OnAddMotif();
    RefreshControls();
    EnableCount(false);
    EnableRemoveButtons();
    // With m_bMix set this only greys the page choice and leaves the count alone.
    ApplyPageChoice();
  } else {
    m_bMix = 0;
    manager->SetPrintMode(1);
    // This branch also serves a tick that cannot be granted; the box is then greyed.
    if (CWnd* mix = GetDlgItem(IDC_PRINT_MIX)) mix->EnableWindow(SheetAllowsMixing());
    EnableMotifButtons(false);
    if (CWnd* serial = GetDlgItem(IDC_PRINT_SERIAL)) serial->EnableWindow(TRUE);
    EnableCount(true);
    m_nFirst = 1;
    m_nCount = std::max(1, Positions());
    SetCountRange(1, SheetHasCounter() ? INT_MAX : m_nCount);
    RefreshControls();
    // Comes last because it replaces the full sheet set above when the project prints by pages.
    ApplyPageChoice();
  }
  UpdatePrintInfo(true);
}

void CKVPrintDialog::OnAddMotif() {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager || !manager->CheckPrintListFormat()) return;
  if (!manager->GetMotifPages()) manager->NewMotifPages();
  // The first click clones the project. Later clicks in the same dialog pass null instead, so one
  // clone serves for repeated motifs.
  if (!manager->m_bMotifAdded) {
    CXmlPage* sheet = manager->GetSheet();
    auto* project = sheet ? dynamic_cast<CXmlProject*>(sheet->GetProject()) : nullptr;
    if (!project) return;
    std::unique_ptr<CXmlProject> copy = project->Clone(nullptr);
    // The page is found in the clone by its index, because the sheet's pointer belongs to the
    // original project.
    CXmlPage* page = copy ? copy->GetPage(project->GetPageIndex(sheet)) : nullptr;
    if (!page) return;
    // The motif keeps the design of this moment; later edits of the project leave it.
    manager->AddToPrintList(page, std::move(copy));
    manager->m_bMotifAdded = true;
  } else {
    manager->AddToPrintList(nullptr);
  }
  // The list decides the count, also when adding changed nothing.
  m_nCount = manager->GetPrintListCount();
  RefreshControls();
  if (m_CountSpin.GetSafeHwnd()) m_CountSpin.SetPos32(m_nCount);
  UpdatePrintInfo(true);
  EnableRemoveButtons();
}

void CKVPrintDialog::OnRemoveMotif() {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager) return;
  manager->RemoveFromPrintList(nullptr);
  m_nCount = manager->GetPrintListCount();
  RefreshControls();
  UpdatePrintInfo(true);
  // Called after the count is updated; with an empty list both remove buttons go grey.
  EnableRemoveButtons();
}

void CKVPrintDialog::OnNewMotif() {
  // The mark outlives this dialog. When the user has opened another design and prints again,
  // OnInitDialog finds it and adds that design.
  if (CPrintManager* manager = CPrintManager::GetInstance()) manager->SetNewMotifPending(1);
  EndDialog(IDCANCEL);
}

void CKVPrintDialog::OnRemoveAllMotifs() {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager) return;
  manager->RestartPrintList();
  // A new list starts at the first position again.
  m_nFirst = 1;
  m_nCount = manager->GetPrintListCount();
  RefreshControls();
  EnableRemoveButtons();
  UpdatePrintInfo(true);
}

// ---- pages, preview and the full view -----------------------------------------------------

void CKVPrintDialog::PlacePageControls() {
  for (const PlacedControl& placed : kPlacedControls)
    if (CWnd* control = GetDlgItem(int(placed.id))) control->MoveWindow(&placed.rect, TRUE);
}

void CKVPrintDialog::ShowTabPage() {
  if (!m_Tabs.GetSafeHwnd()) return;
  // Anything but the mixing tab counts as general, including no selection at all.
  const int tab = m_Tabs.GetCurSel() == kTabMixing ? kTabMixing : kTabGeneral;
  if (m_pPreviewFrame) {
    const CRect rect = PreviewRectOfTab(tab);
    // The frame gets its new size before the best fit is chosen, because the fit depends on it.
    m_pPreviewFrame->MoveWindow(&rect, TRUE);
  }
  ChooseBestFit();
  const bool general = tab == kTabGeneral;
  for (UINT id : kPrinterPageIds) ShowControls({id}, general);
  for (UINT id : kPaperPageIds) ShowControls({id}, general);
  for (UINT id : kOptionIds) ShowControls({id}, general);
  // The tab alone is not enough for these two groups: they also need a sheet with a back, or a
  // project with pages. ToggleFullPreview repeats the same conditions and has to be kept in step.
  for (UINT id : kSidesIds) ShowControls({id}, general && m_bVersoVisible);
  for (UINT id : kPageIds) ShowControls({id}, general && m_bPagesVisible);
  for (UINT id : kMixingIds) ShowControls({id}, !general);
  for (UINT id : kInkIds) ShowControls({id}, false);
}

void CKVPrintDialog::ToggleFullPreview() {
  CWnd* frame = m_pPreviewFrame;
  if (!m_bFullPreview) {
    // Without the system menu the enlarged dialog has no close box; the way back is the preview's
    // own button.
    ModifyStyle(WS_SYSMENU, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_MAXIMIZE);
    m_bFullPreview = true;
    CRect client;
    GetClientRect(&client);
    // Everything but the frame is hidden, whichever tab is open; the other branch works out again
    // what belongs on the screen.
    for (CWnd* child : GetChildren())
      if (child != frame) child->ShowWindow(SW_HIDE);
    if (frame) frame->MoveWindow(&client, TRUE);
    m_pPreviewFrame->ShowFullViewState(true);
  } else {
    ModifyStyle(0, WS_SYSMENU, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_RESTORE);
    m_bFullPreview = false;
    const int tab = m_Tabs.GetCurSel() == kTabMixing ? kTabMixing : kTabGeneral;
    for (CWnd* child : GetChildren()) {
      if (child == frame) continue;
      const UINT id = UINT(child->GetDlgCtrlID());
      // Here keep means left hidden: the frame around the preview, and whatever the current tab
      // does not show. A control that is in none of the lists, like the OK button, comes back on
      // both tabs.
      bool keep = id == IDC_PRINT_PREVIEW_PLACE || id == IDC_PRINT_ORIENTATION || Contains(kInkIds, id);
      if (tab == kTabGeneral)
        keep = keep || Contains(kMixingIds, id) || (!m_bVersoVisible && Contains(kSidesIds, id)) ||
               (!m_bPagesVisible && Contains(kPageIds, id));
      else
        keep = keep || Contains(kPrinterPageIds, id) || Contains(kPaperPageIds, id) || Contains(kOptionIds, id) ||
               Contains(kSidesIds, id) || Contains(kPageIds, id);
      if (!keep) child->ShowWindow(SW_SHOW);
    }
    if (frame) {
      const CRect rect = PreviewRectOfTab(tab);
      frame->MoveWindow(&rect, TRUE);
    }
    m_pPreviewFrame->ShowFullViewState(false);
  }
  // Enlarged or restored, the frame has another size, so a best view chosen earlier is fitted
  // again. Another zoom is left alone.
  RequestBestFitAgain();
}

bool CKVPrintDialog::InitPreviewFrame() {
  WriteLog("InitPreviewFrame started\n");
  CWnd* place = GetDlgItem(IDC_PREVIEW_PLACEHOLDER);
  if (!place) return false;
  CRect rect;
  place->GetWindowRect(&rect);
  // The placeholder's rectangle comes in screen coordinates, but the frame is a child of the
  // dialog.
  ScreenToClient(&rect);
  // The preview gets the addresses of the two pointers, so it sees a printer chosen later without
  // being told.
  m_pPreviewFrame = EmbedPrintPreview(this, rect, &m_lpPrintInfo, &m_pPrinter);
  if (!m_pPreviewFrame) {
    WriteLog("InitPreviewFrame ended with error. Can not create CPreviewWndFrame window!\n\n");
    return false;
  }
  // The record is filled before the page number is shown, since the page count comes from the job.
  UpdatePrintInfo(true);
  ShowPreviewPage();
  m_pPreviewFrame->SetActiveWindow();
  WriteLog("InitPreviewFrame ended with success.\n\n");
  return true;
}

void CKVPrintDialog::RequestBestFitAgain() {
  if (!m_pPreviewFrame) return;
  if (m_nPreviewHold > 0) {
    // During a hold the wish is only noted, and only if the best view is in use. An earlier note
    // is kept.
    m_bPreviewStale = m_bPreviewStale || m_pPreviewFrame->IsBestViewChosen();
    return;
  }
  m_pPreviewFrame->ReapplyBestView();
}

void CKVPrintDialog::ChooseBestFit() {
  if (!m_pPreviewFrame) return;
  // Entry 0 of the box stands for the best view. Selecting it sends no notification, so the frame
  // gets the zoom message below.
  if (m_pPreviewFrame->GetToolBar().HasZoomBox()) m_pPreviewFrame->GetToolBar().GetZoomBox().SetCurSel(0);
  if (m_nPreviewHold > 0) {
    m_bPreviewStale = true;
    return;
  }
  m_pPreviewFrame->SendMessage(kPreviewZoomMsg, 1, kPreviewZoomBest);
}

void CKVPrintDialog::ReleasePreview() {
  // Holds may be nested: with two open, the first release only counts down. The last one draws,
  // provided something asked for it in the meantime.
  if (m_nPreviewHold <= 0 || --m_nPreviewHold > 0 || !m_bPreviewStale) return;
  m_bPreviewStale = false;
  if (!m_pPreviewFrame) return;
  // The fit comes before the drawing, so that the page is rendered once, at its final scale.
  m_pPreviewFrame->FitBestViewToPaper();
  RefreshPreview();
}

void CKVPrintDialog::ShowPreviewPage() {
  CPrintPreviewDocument* document = m_pPreviewFrame ? m_pPreviewFrame->GetPreviewDocument() : nullptr;
  if (document) m_pPreviewFrame->ShowPageNumber(document->GetPage() + 1, document->GetPageCount());
}

void CKVPrintDialog::PreviewFirstPage() {
  if (CPrintPreviewDocument* document = m_pPreviewFrame ? m_pPreviewFrame->GetPreviewDocument() : nullptr)
    document->SetPage(0);
}

void CKVPrintDialog::RefreshPreview() {
  if (!m_pPreviewFrame) return;
  // Requests during a hold are gathered into one; ReleasePreview makes up for them.
  if (m_nPreviewHold > 0) {
    m_bPreviewStale = true;
    return;
  }
  m_pPreviewFrame->RefreshPreview();
  CPrintPreviewDocument* document = m_pPreviewFrame->GetPreviewDocument();
  if (!document) return;
  // Asked after the refresh, as the new job may have fewer pages. On page index 4 with 3 pages
  // left the loop stops at 2; with no pages it stops at 0.
  const int count = document->GetPageCount();
  int page = document->GetPage();
  while (page > 0 && page > count - 1) --page;
  if (page != document->GetPage()) document->SetPage(page);
  ShowPreviewPage();
}

// ---- messages -----------------------------------------------------------------------------

BOOL CKVPrintDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    // The dialog is writing the field itself; taking it for input would store a half-filled set of
    // values.
    if (m_bRefreshing) return TRUE;
    if (id == IDC_PRINT_OVERFILL || id == IDC_PRINT_COPIES || id == IDC_PRINT_FIRST || id == IDC_PRINT_COUNT ||
        id == IDC_PRINT_PAGES_FROM || id == IDC_PRINT_PAGES_TO) {
      BOOL ok = FALSE;
      const int value = int(GetDlgItemInt(int(id), &ok, TRUE));
      // An empty field or a lone minus sign is no number yet. The last valid value stays in force,
      // and the user can go on typing.
      if (ok) OnValueChanged(id, value);
      return TRUE;
    }
  }
  // Combo and list box use the same code for a new selection. The format list therefore passes
  // through the default case and is handled just below.
  if (code == CBN_SELCHANGE) {
    switch (id) {
      case IDC_PRINT_PRINTERS: SelectPrinter(m_Printers.GetCurSel()); return TRUE;
      case IDC_PRINT_PRODUCERS: OnSelchangeComboProducers(); return TRUE;
      case IDC_PRINT_SIDES: OnSelchangeComboSides(); return TRUE;
      default: break;
    }
  }
  if (id == IDC_PRINT_FORMATS && code == LBN_SELCHANGE) {
    OnSelchangeListPaperFormats();
    return TRUE;
  }
  // The code is 0. OK and Cancel are not listed here and reach OnOK and the cancel handling
  // through the base class.
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_PRINT_PROPERTIES: OnPrinterProperties(); return TRUE;
      case IDC_PRINT_CALIBRATE: OnCalibrate(); return TRUE;
      case IDC_PRINT_PAPER_INFO: OnPaperInfo(); return TRUE;
      case IDC_PRINT_PAGE_MAPPING: OnPageMapping(); return TRUE;
      case IDC_PRINT_FORMAT_EDITOR: OnPaperFormatEditor(); return TRUE;
      case IDC_PRINT_POSTER: OnPrintAsPoster(); return TRUE;
      case IDC_PRINT_MIX: OnMixMotifs(); return TRUE;
      case IDC_PRINT_ADD_MOTIF: OnAddMotif(); return TRUE;
      case IDC_PRINT_REMOVE_MOTIF: OnRemoveMotif(); return TRUE;
      case IDC_PRINT_NEW_MOTIF: OnNewMotif(); return TRUE;
      case IDC_PRINT_REMOVE_ALL_MOTIFS: OnRemoveAllMotifs(); return TRUE;
      case IDC_PRINT_INK_SHOP: OnFindCheapInk(); return TRUE;
      case IDC_PRINT_INK_SAVING: OnInkSaving(); return TRUE;
      case IDC_PRINT_INK_TEST: PrintInkTestPage(m_pPrinter); return TRUE;
      case IDC_PRINT_PAGES_ALL:
      case IDC_PRINT_PAGES_CURRENT:
      // Takes the distance from the first radio button as the choice, so the three ids have to
      // follow one another without a gap.
      case IDC_PRINT_PAGES_RANGE: OnPageChoice(int(id - IDC_PRINT_PAGES_ALL)); return TRUE;
      case IDC_PRINT_MIRROR:
      case IDC_PRINT_CONTOUR:
      case IDC_PRINT_ROTATE:
      case IDC_PRINT_SERIAL:
      case IDC_PRINT_COLLATE:
      case IDC_PRINT_GRAYSCALE: OnOptionClicked(id); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CKVPrintDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // This notification comes after the change, so ShowTabPage already reads the new tab.
  if (header && header->idFrom == IDC_PRINT_TABS && header->code == TCN_SELCHANGE) {
    ShowTabPage();
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

LRESULT CKVPrintDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_VSCROLL: {
      CWnd* from = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
      const int code = LOWORD(wParam);
      // The slider is sorted out first, because it shares the message with the spins and needs the
      // other scroll codes as well.
      if (from && from->GetDlgCtrlID() == IDC_PRINT_INK_SLIDER) {
        OnSlider(code, short(HIWORD(wParam)));
        return 0;
      }
      if (code == SB_THUMBPOSITION && from) {
        auto* spin = dynamic_cast<CSpinButtonCtrl*>(from);
        // The message carries 16 bits of the position, but the count may run to INT_MAX, so the
        // spin is asked for its full value.
        OnSpin(from, spin ? spin->GetPos32() : short(HIWORD(wParam)));
        return 0;
      }
      break;
    }
    case WM_KICKIDLE: {
      // While the user looks at the dialog, the sides the job prints are rendered, so that
      // "Drucken" hands them on without the wait.
      CPrintManager* manager = CPrintManager::GetInstance();
      // A result of TRUE asks for another idle call, so the sides are prepared one by one and
      // input is handled in between.
      return manager && m_lpPrintInfo && manager->PrepareNextSide(m_lpPrintInfo) ? TRUE : FALSE;
    }
    case kPreviewFullViewMsg: ToggleFullPreview(); return 0;
    case WM_PRINT_DIALOG_IGNORED: return 0;
    case WM_NCHITTEST: {
      const LRESULT hit = CDialog::WindowProc(message, wParam, lParam);
      // The maximised dialog still has its caption. Reported as client area, it can neither be
      // dragged nor restored by a double click, which would bypass ToggleFullPreview.
      return m_bFullPreview && hit == HTCAPTION ? HTCLIENT : hit;
    }
    default: break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CKVPrintDialog::OnDestroy() {
  CPrintManager* manager = CPrintManager::GetInstance();
  CKVCategory* category = CategoryOfManagerSheet();
  CPrjType* type = category ? category->GetPrjType() : nullptr;
  // Runs after OK and after cancel alike, so the last choice is remembered in both cases. The
  // child windows still exist at this point, and the selections can be read.
  if (manager && type) {
    CPrintSettingsList& list = manager->GetPrintSettingsList();
    CPrintSettings* entry = list.Find(type->GetId(), category->GetId());
    // First print of this type and category: the list takes over the new entry and returns a
    // pointer to fill in.
    if (!entry) {
      auto added = std::make_unique<CPrintSettings>();
      added->SetProjectTypeId(type->GetId());
      added->SetCategoryId(category->GetId());
      entry = list.Add(std::move(added));
    }
    const int producer = m_Producers.GetSafeHwnd() ? m_Producers.GetCurSel() : -1;
    const int format = m_Formats.GetSafeHwnd() ? m_Formats.GetCurSel() : -1;
    // With nothing selected an empty name is stored, and the next dialog starts with the first
    // item.
    entry->SetProducer(producer >= 0 ? m_Producers.GetLBText(producer) : std::string());
    entry->SetFormat(format >= 0 ? m_Formats.GetText(format) : std::string());
  }
  // Counterpart of the call in OnInitDialog.
  kv::SetPrintDialogOpen(false);
  CDialog::OnDestroy();
}

int PrintSheetWithDialog(CPrintManager& manager, CPrjType* type, CXmlPage* sheet, bool placeholders) {
  // Returns the same as a cancelled dialog, so callers need no case of their own.
  if (!sheet) return IDCANCEL;
  // Type and sheet have to be at the manager before the dialog opens: OnInitDialog looks up the
  // remembered format and the possibility of mixing through them.
  manager.SetPrjType(type);
  manager.SetSheet(sheet);
  // Owned by the main window, whatever window (a menu) was active when the command came.
  CKVPrintDialog dialog(manager.GetMainWindow());
  dialog.SetSheet(sheet);
  dialog.GetPrintSettings()->bPlaceholders = placeholders ? 1 : 0;
  // Print runs only after OK, and on the dialog's own record, so the dialog object must still be
  // alive.
  const bool printed = dialog.DoModal() == IDOK && manager.Print(dialog.GetPrintSettings());
  // Sides rendered during idle time are dropped whether or not the job was printed; they belong to
  // this sheet and these settings.
  manager.DropPreparedSides();
  // The record goes with the dialog: the job was printed while the dialog object lived.
  // The sheet may belong to a template's project that goes with the command.
  manager.SetSheet(nullptr);
  // A print that failed after OK is reported as IDCANCEL too.
  return printed ? IDOK : IDCANCEL;
}
