/*
 * Edits a list of page formats one entry at a time, with a preview, an import and a test print.
 * Values pass between three places: the controls, the dialog's members in the user's unit, and the
 * current entry in centimetres. ReadControlsQuietly carries typed input to the members,
 * ExchangePageType moves members to or from the entry, and RefreshControls and MoveSpins bring
 * them back to the controls. Since setting a control can raise the same notifications as typing,
 * m_bRefreshing is set around such writes. Edits reach the entry before OK is pressed; OnOK writes
 * the whole list to the print file.
 */
#include "output/print/PaperFormatDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/BaseProject.h"
#include "document/KVCategory.h"
#include "document/ShapeMetafile.h"
#include "output/PrintManager.h"
#include "output/PrintTexts.h"
#include "output/PrinterMapping.h"
#include "output/PrinterObject.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "output/print/KVPrintDialog.h"
#include "output/print/PaperFormatImportDlg.h"
#include "output/print/PaperFormatPreviewWnd.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/Region.h"

namespace {

constexpr unsigned kIdsNoFormatForEditor = 31343;
constexpr unsigned kIdsLandscape = 31521;
constexpr unsigned kIdsDeleteEntry = 31388;
constexpr unsigned kIdsFormatOf = 31568;
constexpr unsigned kIdsRectangle = 65514;
constexpr unsigned kIdsEllipse = 65515;
constexpr unsigned kIdsYes = 65516;
constexpr unsigned kIdsNo = 65517;
constexpr unsigned kIdsNewProducer = 382;
constexpr unsigned kIdsNewDescription = 383;
constexpr unsigned kIdsNewOrderNumber = 384;
constexpr unsigned kIdsNewKind = 385;

const kv::StringEntry kPaperFormatTexts[] = {
    {kIdsLandscape, "Quer"},
    {kIdsDeleteEntry, "Soll dieser Eintrag wirklich gelöscht werden?"},
    {kIdsFormatOf, "Papierformat %d von %d"},
    {kIdsRectangle, "Rechteck"},
    {kIdsEllipse, "Ellipse"},
    {kIdsYes, "Ja"},
    {kIdsNo, "Nein"},
    {kIdsNewProducer, "Firma/Hersteller"},
    {kIdsNewDescription, "Beschreibung"},
    {kIdsNewOrderNumber, "Artikel-Nummer"},
    {kIdsNewKind, "Art des Dokumentes (z.B. Visitenkarte)"},
};
// Constructed during static initialisation, so that LoadString can find these texts by id when the
// dialog opens.
const kv::StringRegistrar kPaperFormatRegistrar(kPaperFormatTexts);

constexpr DWORD kPfChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | kPfChild;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kPfChild;
// Without WS_VISIBLE the window is created but not shown, so DoDataExchange, the spins and
// ReadControlsQuietly still find the fold fields.
constexpr DWORD kHiddenEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_CHILD;
// UDS_SETBUDDYINT is left out on purpose of the length spins: their position counts tenths and
// must not be written into the edit as it is. The column and row spins add it.
constexpr DWORD kSpin = UDS_ALIGNRIGHT | UDS_ARROWKEYS | kPfChild;
constexpr DWORD kHiddenSpin = UDS_ALIGNRIGHT | UDS_ARROWKEYS | WS_CHILD;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | kPfChild;
constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kPfChild;
// Shared by the labels that no code looks up.
constexpr UINT kNoId = 0xFFFF;

// Labels from x 7, fields from x 122, unit names beside the numbers; the preview on the
// right, the place in the list with the buttons below.
const DialogTemplate kPaperFormatTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    470,
    306,
    "Papierformat",
    "MS Sans Serif",
    8,
    {{kNoId, "STATIC", "Art:", 7, 9, 112, 8, kLabel},
     {IDC_PF_KIND, "EDIT", "", 122, 7, 104, 12, kEdit},
     {kNoId, "STATIC", "Hersteller:", 7, 24, 112, 8, kLabel},
     {IDC_PF_PRODUCER, "EDIT", "", 122, 22, 104, 12, kEdit},
     {kNoId, "STATIC", "Bestellnummer:", 7, 39, 112, 8, kLabel},
     {IDC_PF_ORDER_NUMBER, "EDIT", "", 122, 37, 104, 12, kEdit},
     {kNoId, "STATIC", "Format-Type:", 7, 54, 112, 8, kLabel},
     {IDC_PF_FORMAT_TYPE, "EDIT", "", 122, 52, 104, 12, kEdit},
     {kNoId, "STATIC", "Beschreibung:", 7, 69, 112, 8, kLabel},
     {IDC_PF_DESCRIPTION, "EDIT", "", 122, 67, 104, 12, kEdit},
     {kNoId, "STATIC", "Papierformat:", 7, 84, 112, 8, kLabel},
     {IDC_PF_PAPER_FORMAT, "EDIT", "", 122, 82, 104, 12, kEdit},
     {kNoId, "STATIC", "Format:", 7, 99, 112, 8, kLabel},
     {IDC_PF_ORIENTATION, "COMBOBOX", "", 122, 97, 104, 60, kCombo},
     {kNoId, "STATIC", "Anzahl Spalten:", 7, 116, 112, 8, kLabel},
     {IDC_PF_COLUMNS, "EDIT", "", 122, 114, 40, 12, kEdit | ES_NUMBER},
     {IDC_PF_COLUMNS_SPIN, "msctls_updown32", "", 162, 114, 10, 12, kSpin | UDS_SETBUDDYINT},
     {kNoId, "STATIC", "Anzahl Zeilen:", 7, 131, 112, 8, kLabel},
     {IDC_PF_ROWS, "EDIT", "", 122, 129, 40, 12, kEdit | ES_NUMBER},
     {IDC_PF_ROWS_SPIN, "msctls_updown32", "", 162, 129, 10, 12, kSpin | UDS_SETBUDDYINT},
     {kNoId, "STATIC", "1. Rand links", 7, 146, 112, 8, kLabel},
     {IDC_PF_LEFT, "EDIT", "", 122, 144, 40, 12, kEdit},
     {IDC_PF_LEFT_SPIN, "msctls_updown32", "", 162, 144, 10, 12, kSpin},
     {IDC_PF_FIRST_UNIT, "STATIC", "", 176, 146, 40, 8, kLabel},
     {kNoId, "STATIC", "2. Rand oben", 7, 161, 112, 8, kLabel},
     {IDC_PF_TOP, "EDIT", "", 122, 159, 40, 12, kEdit},
     {IDC_PF_TOP_SPIN, "msctls_updown32", "", 162, 159, 10, 12, kSpin},
     {IDC_PF_FIRST_UNIT + 1, "STATIC", "", 176, 161, 40, 8, kLabel},
     {kNoId, "STATIC", "3. Spaltenabstand", 7, 176, 112, 8, kLabel},
     {IDC_PF_GAP_X, "EDIT", "", 122, 174, 40, 12, kEdit},
     {IDC_PF_GAP_X_SPIN, "msctls_updown32", "", 162, 174, 10, 12, kSpin},
     {IDC_PF_FIRST_UNIT + 2, "STATIC", "", 176, 176, 40, 8, kLabel},
     {kNoId, "STATIC", "4. Zeilenabstand", 7, 191, 112, 8, kLabel},
     {IDC_PF_GAP_Y, "EDIT", "", 122, 189, 40, 12, kEdit},
     {IDC_PF_GAP_Y_SPIN, "msctls_updown32", "", 162, 189, 10, 12, kSpin},
     {IDC_PF_FIRST_UNIT + 3, "STATIC", "", 176, 191, 40, 8, kLabel},
     {kNoId, "STATIC", "5. Breite editierbarer Bereich", 7, 206, 112, 8, kLabel},
     {IDC_PF_WIDTH, "EDIT", "", 122, 204, 40, 12, kEdit},
     {IDC_PF_WIDTH_SPIN, "msctls_updown32", "", 162, 204, 10, 12, kSpin},
     {IDC_PF_FIRST_UNIT + 4, "STATIC", "", 176, 206, 40, 8, kLabel},
     {kNoId, "STATIC", "6. Höhe editierbarer Bereich", 7, 221, 112, 8, kLabel},
     {IDC_PF_HEIGHT, "EDIT", "", 122, 219, 40, 12, kEdit},
     {IDC_PF_HEIGHT_SPIN, "msctls_updown32", "", 162, 219, 10, 12, kSpin},
     {IDC_PF_FIRST_UNIT + 5, "STATIC", "", 176, 221, 40, 8, kLabel},
     // Folds, shape and contour are kept with the format but not offered.
     {IDC_PF_FOLD_TOP, "EDIT", "", 122, 234, 40, 12, kHiddenEdit},
     {IDC_PF_FOLD_TOP_SPIN, "msctls_updown32", "", 162, 234, 10, 12, kHiddenSpin},
     {IDC_PF_FIRST_UNIT + 6, "STATIC", "", 176, 236, 40, 8, SS_LEFT | WS_CHILD},
     {IDC_PF_FOLD_LEFT, "EDIT", "", 122, 234, 40, 12, kHiddenEdit},
     {IDC_PF_FOLD_LEFT_SPIN, "msctls_updown32", "", 162, 234, 10, 12, kHiddenSpin},
     {IDC_PF_FIRST_UNIT + 7, "STATIC", "", 176, 236, 40, 8, SS_LEFT | WS_CHILD},
     {IDC_PF_SHAPE, "COMBOBOX", "", 122, 234, 60, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_CHILD},
     {IDC_PF_CONTOUR, "COMBOBOX", "", 122, 234, 60, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_CHILD},
     {IDC_PF_PREVIEW_HIDDEN, "BUTTON", "Vorschau", 300, 226, 60, 10, BS_AUTOCHECKBOX | WS_CHILD},
     {IDC_PF_PREVIEW_GROUP, "BUTTON", "Vorschau", 234, 4, 229, 218, BS_GROUPBOX | kPfChild},
     {IDC_PF_SHOW_DIMENSIONS, "BUTTON", "Vorschau anzeigen", 240, 226, 100, 10, BS_AUTOCHECKBOX | WS_TABSTOP | kPfChild},
     {IDC_PF_IMPORT, "BUTTON", "Import", 404, 224, 56, 14, kButton},
     {IDC_PF_PLACE_GROUP, "BUTTON", "", 7, 242, 456, 34, BS_GROUPBOX | kPfChild},
     {IDC_PF_FIRST, "BUTTON", "<< Anfang", 14, 255, 50, 14, kButton},
     {IDC_PF_PREVIOUS, "BUTTON", "<- Zurück", 68, 255, 50, 14, kButton},
     {IDC_PF_NEXT, "BUTTON", "Weiter ->", 122, 255, 50, 14, kButton},
     {IDC_PF_LAST, "BUTTON", "Ende >>", 176, 255, 50, 14, kButton},
     {IDC_PF_NEW, "BUTTON", "Neues", 260, 255, 50, 14, kButton},
     {IDC_PF_DELETE, "BUTTON", "Löschen", 314, 255, 50, 14, kButton},
     {IDC_PF_TEST_PRINT, "BUTTON", "Test-Druck", 396, 255, 60, 14, kButton},
     {IDOK, "BUTTON", "OK", 357, 284, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | kPfChild},
     {IDCANCEL, "BUTTON", "Abbrechen", 413, 284, 50, 14, kButton}}};
// Ties the template to the id that the constructor passes to CDialog.
const kv::DialogTemplateRegistration kPaperFormatRegistration(IDD_PAPER_FORMAT, kPaperFormatTemplate);

// The length edits and their spins, in the order of the unit labels.
struct LengthField {
  UINT edit;
  UINT spin;
};
// The order is shared: MoveSpins lists its values the same way, and entry i belongs to m_Spins[i +
// 2], because the column and row spins come first in kSpinIds. A new length has to take the same
// place in all three and needs a case in LengthOfEdit.
constexpr LengthField kLengths[] = {
    {IDC_PF_LEFT, IDC_PF_LEFT_SPIN},         {IDC_PF_TOP, IDC_PF_TOP_SPIN},
    {IDC_PF_GAP_X, IDC_PF_GAP_X_SPIN},       {IDC_PF_GAP_Y, IDC_PF_GAP_Y_SPIN},
    {IDC_PF_WIDTH, IDC_PF_WIDTH_SPIN},       {IDC_PF_HEIGHT, IDC_PF_HEIGHT_SPIN},
    {IDC_PF_FOLD_TOP, IDC_PF_FOLD_TOP_SPIN}, {IDC_PF_FOLD_LEFT, IDC_PF_FOLD_LEFT_SPIN}};
constexpr UINT kSpinIds[10] = {IDC_PF_COLUMNS_SPIN, IDC_PF_ROWS_SPIN,     IDC_PF_LEFT_SPIN,     IDC_PF_TOP_SPIN,
                               IDC_PF_GAP_X_SPIN,   IDC_PF_GAP_Y_SPIN,    IDC_PF_WIDTH_SPIN,    IDC_PF_HEIGHT_SPIN,
                               IDC_PF_FOLD_TOP_SPIN, IDC_PF_FOLD_LEFT_SPIN};
constexpr UINT kTextEdits[] = {IDC_PF_KIND,        IDC_PF_PRODUCER,      IDC_PF_ORDER_NUMBER,
                               IDC_PF_FORMAT_TYPE, IDC_PF_DESCRIPTION,   IDC_PF_PAPER_FORMAT};

// The pointer is not tested here, so this may be used only after OnInitDialog has found a manager.
CPrintManager& Manager() { return *CPrintManager::GetInstance(); }

// A length of the format (centimetres) in the user's unit, and back.
double ToShown(float centimetres) { return Manager().ToUserUnits(double(centimetres) * 100); }
// The print manager's side of the conversion is in tenths of a millimetre, hence the 100: a width
// of 9 cm is 900 there.
float FromShown(double shown) { return float(Manager().FromUserUnits(shown) / 100); }
// Spins hold whole numbers, so a position counts tenths of the shown unit: 12.5 becomes 125, and
// OnSpin divides by 10 again. Further decimals are rounded away, 2.54 giving 25.
int SpinPosition(double shown) { return int(std::lround(shown * 10)); }

// A number as the user typed it, with comma or point; false for anything else.
bool ParseShownNumber(std::string text, double& value) {
  text = kv::Trim(text);
  std::replace(text.begin(), text.end(), ',', '.');
  if (text.empty()) return false;
  const double parsed = ParseLeadingDouble(text);
  // The whole text must be the number.
  char* end = nullptr;
  // strtod reports where it stopped: "2,5 cm" ends at the blank and is refused, as is "1.234,5",
  // which has two points by now. The finite test refuses the spellings of infinity and
  // not-a-number. On false, value is untouched, which lets ReadControlsQuietly keep the last good
  // number.
  const double check = std::strtod(text.c_str(), &end);
  if (!end || *end != 0 || !std::isfinite(check)) return false;
  value = parsed;
  return true;
}

// Half away from zero.
int RoundHalfAway(double value) { return int(std::lround(value)); }

}  // namespace

CPaperFormatDialog::CPaperFormatDialog(CPrinterPageTypeList* list, const CPrinterPageType* given,
                                       CPrinterObject* target, CWnd* parent)
    : CDialog(IDD_PAPER_FORMAT, parent), m_pList(list), m_pGiven(given), m_pPrinter(target), m_pParentWnd(parent) {}

// Defaulted here, where the include above makes the preview class complete, so that m_pPreview can
// delete what it owns.
CPaperFormatDialog::~CPaperFormatDialog() = default;

// Serves UpdateData in both directions. The words chosen in the three combos are not exchanged
// here; ExchangePageType and OnComboChanged keep those members up to date.
void CPaperFormatDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PF_ORIENTATION, m_Orientation);
  DDX_Control(dx, IDC_PF_SHAPE, m_Shape);
  DDX_Control(dx, IDC_PF_CONTOUR, m_Contour);
  for (size_t i = 0; i < std::size(kSpinIds); ++i) DDX_Control(dx, int(kSpinIds[i]), m_Spins[i]);
  DDX_Text(dx, IDC_PF_KIND, m_strKind);
  DDX_Text(dx, IDC_PF_PRODUCER, m_strProducer);
  DDX_Text(dx, IDC_PF_ORDER_NUMBER, m_strOrderNumber);
  DDX_Text(dx, IDC_PF_FORMAT_TYPE, m_strFormatType);
  DDX_Text(dx, IDC_PF_PAPER_FORMAT, m_strPaperFormat);
  DDX_Text(dx, IDC_PF_DESCRIPTION, m_strDescription);
  DDX_Text(dx, IDC_PF_COLUMNS, m_nColumns);
  DDX_Text(dx, IDC_PF_ROWS, m_nRows);
  DDX_Text(dx, IDC_PF_LEFT, m_fLeft);
  DDX_Text(dx, IDC_PF_TOP, m_fTop);
  DDX_Text(dx, IDC_PF_GAP_X, m_fGapX);
  DDX_Text(dx, IDC_PF_GAP_Y, m_fGapY);
  DDX_Text(dx, IDC_PF_WIDTH, m_fWidth);
  DDX_Text(dx, IDC_PF_HEIGHT, m_fHeight);
  DDX_Text(dx, IDC_PF_FOLD_TOP, m_fFoldTop);
  DDX_Text(dx, IDC_PF_FOLD_LEFT, m_fFoldLeft);
  DDX_Check(dx, IDC_PF_SHOW_DIMENSIONS, m_bShowDimensions);
}

BOOL CPaperFormatDialog::OnInitDialog() {
  // Set before the base call, which fills the edits through DoDataExchange; their EN_CHANGE would
  // otherwise be taken for typing.
  m_bRefreshing = true;
  CDialog::OnInitDialog();
  // The leafing buttons use m_pList and the conversions use the manager without a test, so a
  // missing one has to end the dialog here.
  if (!m_pParentWnd || !m_pGiven || !m_pList || !m_pPrinter || !CPrintManager::GetInstance()) {
    m_bRefreshing = false;
    kv::ShowMessage(kIdsNoFormatForEditor, kv::MB_OK | kv::MB_ICONERROR);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // The order of the entries matters: ExchangePageType falls back to entry 0, which makes
  // portrait, rectangle and "Nein" the defaults.
  m_Orientation.AddString(kv::LoadString(kIdsPortrait));
  m_Orientation.AddString(kv::LoadString(kIdsLandscape));
  m_Shape.AddString(kv::LoadString(kIdsRectangle));
  m_Shape.AddString(kv::LoadString(kIdsEllipse));
  m_Contour.AddString(kv::LoadString(kIdsNo));
  m_Contour.AddString(kv::LoadString(kIdsYes));

  if (CWnd* group = GetDlgItem(int(IDC_PF_PREVIEW_GROUP))) {
    CRect place;
    group->GetWindowRect(&place);
    // GetWindowRect gives screen coordinates, while a child window is placed in those of its
    // parent.
    ScreenToClient(&place);
    place.DeflateRect(20, 20);
    auto preview = std::make_unique<CPaperFormatPreviewWnd>();
    // If the window cannot be created, m_pPreview stays empty, Redraw does nothing and the rest of
    // the dialog still works.
    if (preview->Create(this, place)) {
      preview->SetPrinter(m_pPrinter);
      m_pPreview = std::move(preview);
    }
  }

  m_pCurrent = const_cast<CPrinterPageType*>(m_pGiven);
  // Looks for the list's own entry that equals the given format, so that edits land in the list
  // OnOK saves. Without a match the given object stays current and the title counts it as place 0.
  for (int i = 0; i < m_pList->GetCount(); ++i)
    if (m_pList->GetAt(i)->IsEqual(*m_pGiven)) {
      m_pCurrent = m_pList->GetAt(i);
      break;
    }

  // 30000 tenths of a millimetre are 3 m, the largest length a spin can reach.
  const double upper = Manager().ToUserUnits(30000);
  for (size_t i = 0; i < std::size(kSpinIds); ++i) {
    // From index 2 on, i - 2 leads to the spin's length: spin 4 takes kLengths[2], the column gap.
    m_Spins[i].SetBuddy(GetDlgItem(int(i < 2 ? (i == 0 ? IDC_PF_COLUMNS : IDC_PF_ROWS) : kLengths[i - 2].edit)));
    if (i < 2)
      m_Spins[i].SetRange32(1, 100);
    else
      m_Spins[i].SetRange32(0, SpinPosition(upper));
  }
  const std::string unit = "(" + Manager().GetUnitName() + ")";
  for (UINT id = IDC_PF_FIRST_UNIT; id < IDC_PF_FIRST_UNIT + 8; ++id) SetDlgItemText(int(id), unit);
  // The flag can fall before the first format is shown, because RefreshControls and MoveSpins
  // raise it again around their own writes.
  m_bRefreshing = false;
  ExchangePageType(false);
  Redraw();
  return TRUE;
}

// Puts back the flag's former value instead of clearing it, so a call made while the flag is
// already up does not end that protection too early. The other places that raise the flag do the
// same.
void CPaperFormatDialog::RefreshControls() {
  const bool was = m_bRefreshing;
  m_bRefreshing = true;
  UpdateData(FALSE);
  m_bRefreshing = was;
}

// The column and row spins write their position into their edits, which raises EN_CHANGE; without
// the flag, OnCommand would treat that as input.
void CPaperFormatDialog::MoveSpins() {
  const bool was = m_bRefreshing;
  m_bRefreshing = true;
  const double lengths[] = {m_fLeft, m_fTop, m_fGapX, m_fGapY, m_fWidth, m_fHeight, m_fFoldTop, m_fFoldLeft};
  m_Spins[0].SetPos32(m_nColumns);
  m_Spins[1].SetPos32(m_nRows);
  for (size_t i = 0; i < std::size(lengths); ++i) m_Spins[i + 2].SetPos32(SpinPosition(lengths[i]));
  m_bRefreshing = was;
}

// With store the members go to the current entry, otherwise the entry fills the members, the title
// and the controls. Storing does not look at the controls, so they must have been read before, by
// ReadControlsQuietly or UpdateData(TRUE). Without a current entry, storing does nothing and
// loading blanks the fields.
void CPaperFormatDialog::ExchangePageType(bool store) {
  CPrinterPageType* type = m_pCurrent;
  if (store) {
    if (!type) return;
    type->m_strKind = CPrinterPageType::FieldText(m_strKind);
    type->m_strProducer = CPrinterPageType::FieldText(m_strProducer);
    type->m_strOrderNumber = CPrinterPageType::FieldText(m_strOrderNumber);
    type->m_strFormatType = CPrinterPageType::FieldText(m_strFormatType);
    type->m_strPaperFormat = CPrinterPageType::FieldText(m_strPaperFormat);
    type->m_strDescription = CPrinterPageType::FieldText(m_strDescription);
    // These words come from the combos' own entries and not from typing, so they need no
    // FieldText.
    type->m_strOrientation = m_strOrientation;
    type->m_strShape = m_strShape;
    type->m_strContour = m_strContour;
    type->m_nColumns = m_nColumns;
    type->m_nRows = m_nRows;
    type->m_fLeftMargin = FromShown(m_fLeft);
    type->m_fTopMargin = FromShown(m_fTop);
    type->m_fColumnGap = FromShown(m_fGapX);
    type->m_fRowGap = FromShown(m_fGapY);
    type->m_fWidth = FromShown(m_fWidth);
    type->m_fHeight = FromShown(m_fHeight);
    type->m_fFoldTop = FromShown(m_fFoldTop);
    type->m_fFoldLeft = FromShown(m_fFoldLeft);
    return;
  }
  // The entry of a combo that begins with the word, else the first.
  const auto choose = [](CComboBox& combo, const std::string& word, std::string& value) {
    int chosen = combo.GetCount() > 0 ? 0 : -1;
    for (int i = 0; i < combo.GetCount(); ++i)
      if (kv::StartsWithNoCase(combo.GetLBText(i), word)) {
        chosen = i;
        break;
      }
    combo.SetCurSel(chosen);
    // The member takes the combo's text even when nothing matched, so the next store replaces an
    // unknown word: a shape the combo does not offer becomes "Rechteck".
    value = chosen < 0 ? std::string() : combo.GetLBText(chosen);
  };
  if (type) {
    m_strKind = type->m_strKind;
    m_strProducer = type->m_strProducer;
    m_strOrderNumber = type->m_strOrderNumber;
    m_strFormatType = type->m_strFormatType;
    m_strPaperFormat = type->m_strPaperFormat;
    m_strDescription = type->m_strDescription;
    m_nColumns = type->m_nColumns;
    m_nRows = type->m_nRows;
    m_fLeft = ToShown(type->m_fLeftMargin);
    m_fTop = ToShown(type->m_fTopMargin);
    m_fGapX = ToShown(type->m_fColumnGap);
    m_fGapY = ToShown(type->m_fRowGap);
    m_fWidth = ToShown(type->m_fWidth);
    m_fHeight = ToShown(type->m_fHeight);
    m_fFoldTop = ToShown(type->m_fFoldTop);
    m_fFoldLeft = ToShown(type->m_fFoldLeft);
    choose(m_Orientation, type->m_strOrientation, m_strOrientation);
    choose(m_Shape, type->m_strShape, m_strShape);
    choose(m_Contour, type->m_strContour, m_strContour);
  } else {
    m_strKind = m_strProducer = m_strOrderNumber = m_strFormatType = m_strPaperFormat = m_strDescription = {};
    m_strOrientation = m_strShape = m_strContour = {};
    m_nColumns = m_nRows = 0;
    m_fLeft = m_fTop = m_fGapX = m_fGapY = m_fWidth = m_fHeight = m_fFoldTop = m_fFoldLeft = 0;
    m_Orientation.SetCurSel(-1);
    m_Shape.SetCurSel(-1);
    m_Contour.SetCurSel(-1);
  }
  // IndexOf counts from 0 and the title from 1, so the third of 12 entries reads "Papierformat 3
  // von 12". With no entry the place is 0.
  const int place = type ? m_pList->IndexOf(type) + 1 : 0;
  const std::string title = FillTextValues(kv::LoadString(kIdsFormatOf),
                                           {std::to_string(std::max(place, 0)), std::to_string(m_pList->GetCount())});
  SetWindowText(title);
  SetDlgItemText(int(IDC_PF_PLACE_GROUP), title);
  RefreshControls();
  MoveSpins();
}

// Reads the fields one by one instead of through UpdateData(TRUE), which puts up a message when a
// number does not parse; this runs at keystrokes, when a number may be half typed. A field that
// does not parse leaves its member at the last good value. The combos are not read here.
void CPaperFormatDialog::ReadControlsQuietly() {
  for (UINT id : kTextEdits) {
    std::string text = GetDlgItemText(int(id));
    const std::string clean = CPrinterPageType::FieldText(text);
    if (clean != text) {
      // ";" and line breaks would split the field in the print file.
      const bool was = m_bRefreshing;
      m_bRefreshing = true;
      SetDlgItemText(int(id), clean);
      m_bRefreshing = was;
    }
    switch (id) {
      case IDC_PF_KIND: m_strKind = clean; break;
      case IDC_PF_PRODUCER: m_strProducer = clean; break;
      case IDC_PF_ORDER_NUMBER: m_strOrderNumber = clean; break;
      case IDC_PF_FORMAT_TYPE: m_strFormatType = clean; break;
      case IDC_PF_DESCRIPTION: m_strDescription = clean; break;
      default: m_strPaperFormat = clean; break;
    }
  }
  // For an empty field GetDlgItemInt returns 0 and clears ok; testing ok keeps that 0 out of the
  // grid while the user retypes a count.
  BOOL ok = FALSE;
  const int columns = int(GetDlgItemInt(int(IDC_PF_COLUMNS), &ok, FALSE));
  if (ok) m_nColumns = columns;
  const int rows = int(GetDlgItemInt(int(IDC_PF_ROWS), &ok, FALSE));
  if (ok) m_nRows = rows;
  for (const LengthField& field : kLengths) {
    double value = 0;
    // LengthOfEdit has a case for each edit in kLengths, so the result can be used without a null
    // test.
    if (ParseShownNumber(GetDlgItemText(int(field.edit)), value)) *LengthOfEdit(field.edit) = value;
  }
  m_bShowDimensions = IsDlgButtonChecked(int(IDC_PF_SHOW_DIMENSIONS)) ? 1 : 0;
}

// Gives the member behind a length edit, in the user's unit, or null for another id.
// OnNumberChanged tells lengths from counts by that null.
double* CPaperFormatDialog::LengthOfEdit(UINT id) {
  switch (id) {
    case IDC_PF_LEFT: return &m_fLeft;
    case IDC_PF_TOP: return &m_fTop;
    case IDC_PF_GAP_X: return &m_fGapX;
    case IDC_PF_GAP_Y: return &m_fGapY;
    case IDC_PF_WIDTH: return &m_fWidth;
    case IDC_PF_HEIGHT: return &m_fHeight;
    case IDC_PF_FOLD_TOP: return &m_fFoldTop;
    case IDC_PF_FOLD_LEFT: return &m_fFoldLeft;
    default: return nullptr;
  }
}

// Goes from the spin to its edit through kLengths, so the choice of member stays in LengthOfEdit
// alone. The two count spins are not in the table and give null.
double* CPaperFormatDialog::LengthOfSpin(UINT spinId) {
  for (const LengthField& field : kLengths)
    if (field.spin == spinId) return LengthOfEdit(field.edit);
  return nullptr;
}

// The preview gets the entry anew at each call, because leafing and deleting change m_pCurrent.
// After the last entry is deleted it gets null.
void CPaperFormatDialog::Redraw() {
  if (!m_pPreview) return;
  m_pPreview->SetPageType(m_pCurrent);
  m_pPreview->Update(m_bShowDimensions != 0);
}

// Does not store the entry being left, and loading overwrites the members. A caller that may have
// unread input must store it first, as OnImport does.
void CPaperFormatDialog::ShowCurrent(CPrinterPageType* type) {
  m_pCurrent = type;
  ExchangePageType(false);
  Redraw();
}

void CPaperFormatDialog::OnFirst() {
  if (m_pList->GetCount() > 0) ShowCurrent(m_pList->GetAt(0));
}

void CPaperFormatDialog::OnLast() {
  if (m_pList->GetCount() > 0) ShowCurrent(m_pList->GetAt(m_pList->GetCount() - 1));
}

void CPaperFormatDialog::OnPrevious() {
  const int count = m_pList->GetCount();
  if (count == 0) return;
  const int index = m_pList->IndexOf(m_pCurrent);
  // Wraps round: the first entry leads to the last, and so does a format that is not in the list,
  // whose index is negative.
  ShowCurrent(m_pList->GetAt(index <= 0 ? count - 1 : index - 1));
}

void CPaperFormatDialog::OnNext() {
  const int count = m_pList->GetCount();
  if (count == 0) return;
  const int index = m_pList->IndexOf(m_pCurrent);
  // The last entry, or a format outside the list, leads to the first.
  ShowCurrent(m_pList->GetAt(index < 0 || index >= count - 1 ? 0 : index + 1));
}

// Adds a format with placeholder texts and one card of 9 by 5 cm, 5 cm below the top edge of the
// paper. Fields not set here keep what the constructor gave them.
void CPaperFormatDialog::OnNew() {
  auto type = std::make_unique<CPrinterPageType>();
  type->m_strKind = kv::LoadString(kIdsNewKind);
  type->m_strProducer = kv::LoadString(kIdsNewProducer);
  type->m_strOrderNumber = kv::LoadString(kIdsNewOrderNumber);
  type->m_strFormatType = "A4";
  type->m_strOrientation = kv::LoadString(kIdsPortrait);
  type->m_nColumns = 1;
  type->m_nRows = 1;
  type->m_fTopMargin = 5.0f;
  type->m_fWidth = 9.0f;
  type->m_fHeight = 5.0f;
  type->m_strShape = kv::LoadString(kIdsRectangle);
  type->m_strContour = kv::LoadString(kIdsNo);
  type->m_strExtra = "File";
  type->m_strPaperFormat = "A4";
  type->m_strDescription = kv::LoadString(kIdsNewDescription);
  // Taken before the move empties type; from then on the list holds the object.
  CPrinterPageType* added = type.get();
  m_pList->Add(std::move(type));
  ShowCurrent(added);
}

void CPaperFormatDialog::OnDelete() {
  if (!m_pCurrent) return;
  if (kv::ShowMessage(kIdsDeleteEntry, kv::MB_YESNO | kv::MB_ICONQUESTION) != kv::IDYES) return;
  // The index is needed after the removal, when the pointer can no longer be looked up. A format
  // that is not in the list cannot be removed and stays shown.
  const int index = m_pList->IndexOf(m_pCurrent);
  if (index < 0) return;
  m_pList->Remove(m_pCurrent);
  // A format the print dialog holds a copy of stays valid there; this one is gone.
  const int count = m_pList->GetCount();
  // The entry that moved up into the gap is shown, or the new last one: of three entries, deleting
  // index 0 shows index 0 again, deleting index 2 shows min(2, 1) = 1.
  ShowCurrent(count == 0 ? nullptr : m_pList->GetAt(std::min(index, count - 1)));
}

// Stores what was typed and lets the matching spin follow. The edit is not written back, so a
// half-typed "2," stays as it is and the caret does not jump.
void CPaperFormatDialog::OnNumberChanged(UINT id) {
  ReadControlsQuietly();
  ExchangePageType(true);
  if (double* length = LengthOfEdit(id)) {
    for (const LengthField& field : kLengths)
      if (field.edit == id) {
        const bool was = m_bRefreshing;
        m_bRefreshing = true;
        // field is a reference into the table, so its address gives the index: the column gap is
        // number 2 and moves m_Spins[4]. Without this, the next click on the spin would step from
        // the position it had before the typing.
        m_Spins[&field - kLengths + 2].SetPos32(SpinPosition(*length));
        m_bRefreshing = was;
      }
  } else if (id == IDC_PF_ROWS) {
    const bool was = m_bRefreshing;
    m_bRefreshing = true;
    m_Spins[1].SetPos32(m_nRows);
    m_bRefreshing = was;
  }
  Redraw();
}

void CPaperFormatDialog::OnSpin(UINT spinId, int position) {
  // The edits are read first, so that the spin's position then replaces just its own number. Read
  // afterwards, the old text in the edit would win over the step.
  ReadControlsQuietly();
  if (spinId == IDC_PF_COLUMNS_SPIN)
    m_nColumns = position;
  else if (spinId == IDC_PF_ROWS_SPIN)
    m_nRows = position;
  else if (double* length = LengthOfSpin(spinId))
    *length = position / 10.0;
  else
    return;
  // Shows the stepped value in the edit. A length typed as 2.54 had put the spin at 25, so one
  // step up gives 26 and the edit shows 2.6.
  RefreshControls();
  ExchangePageType(true);
  Redraw();
}

// The id picks the combo and the member that keeps its word; an id other than orientation or shape
// means the contour.
void CPaperFormatDialog::OnComboChanged(UINT id) {
  CComboBox& combo = id == IDC_PF_ORIENTATION ? m_Orientation : id == IDC_PF_SHAPE ? m_Shape : m_Contour;
  std::string& value = id == IDC_PF_ORIENTATION ? m_strOrientation : id == IDC_PF_SHAPE ? m_strShape : m_strContour;
  int selected = combo.GetCurSel();
  if (selected < 0) {
    const std::string fallback =
        kv::LoadString(id == IDC_PF_ORIENTATION ? kIdsPortrait : id == IDC_PF_SHAPE ? kIdsRectangle : kIdsNo);
    // FindString returns -1 when no entry begins with the default word; max turns that into entry
    // 0.
    selected = std::max(0, combo.FindString(-1, fallback));
  }
  ReadControlsQuietly();
  // An empty combo gives an empty word, since there is no entry 0 to read.
  value = selected < combo.GetCount() ? combo.GetLBText(selected) : std::string();
  ExchangePageType(true);
  Redraw();
}

// Handled notifications return TRUE. OK and Cancel are not handled here and go on to
// CDialog::OnCommand, which calls their handlers.
BOOL CPaperFormatDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    // Changes the dialog makes itself end here; without this, filling the fields for another entry
    // would store half-updated values into it.
    if (m_bRefreshing) return TRUE;
    // A range of ids, so OnNumberChanged may also get one that is neither a length nor the row
    // count; it then stores and redraws but moves no spin.
    if (id >= IDC_PF_GAP_X && id <= IDC_PF_FOLD_LEFT) {
      OnNumberChanged(id);
      return TRUE;
    }
    // Texts are kept with the format as they are typed, so leafing on loses none.
    if (std::find(std::begin(kTextEdits), std::end(kTextEdits), id) != std::end(kTextEdits)) {
      ReadControlsQuietly();
      ExchangePageType(true);
      return TRUE;
    }
  }
  // Typing in this field stores the text but does not redraw; the preview follows once the field
  // is left.
  if (code == EN_KILLFOCUS && id == IDC_PF_PAPER_FORMAT && !m_bRefreshing) {
    ReadControlsQuietly();
    ExchangePageType(true);
    Redraw();
    return TRUE;
  }
  // Notification codes are distinct only within one control class, so the id is tested as well.
  if (code == CBN_SELCHANGE && (id == IDC_PF_ORIENTATION || id == IDC_PF_SHAPE || id == IDC_PF_CONTOUR)) {
    OnComboChanged(id);
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_PF_FIRST: OnFirst(); return TRUE;
      case IDC_PF_PREVIOUS: OnPrevious(); return TRUE;
      case IDC_PF_NEXT: OnNext(); return TRUE;
      case IDC_PF_LAST: OnLast(); return TRUE;
      case IDC_PF_NEW: OnNew(); return TRUE;
      case IDC_PF_DELETE: OnDelete(); return TRUE;
      case IDC_PF_TEST_PRINT: OnTestPrint(); return TRUE;
      case IDC_PF_IMPORT: OnImport(); return TRUE;
      case IDC_PF_SHOW_DIMENSIONS:
        // The check box concerns the view alone, so the entry is not stored.
        ReadControlsQuietly();
        Redraw();
        return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CPaperFormatDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL && LOWORD(wParam) == SB_THUMBPOSITION && !m_bRefreshing) {
    // Scroll messages from other windows, or without a window, give null and go on to the base
    // class.
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)))) {
      // The position is asked from the spin, because the message itself carries just 16 bits of
      // it.
      OnSpin(UINT(spin->GetDlgCtrlID()), spin->GetPos32());
      return 0;
    }
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CPaperFormatDialog::OnDestroy() {
  // The window goes before its object is freed, so that no message can reach a deleted preview. A
  // later Redraw finds m_pPreview empty and returns.
  if (m_pPreview && m_pPreview->GetSafeHwnd()) m_pPreview->DestroyWindow();
  m_pPreview.reset();
  CDialog::OnDestroy();
}

void CPaperFormatDialog::OnOK() {
  // Unlike the quiet reading during typing, this exchange reports a number that does not parse,
  // and the dialog then stays open with nothing written.
  if (!UpdateData(TRUE)) return;
  ExchangePageType(true);
  CKVCategory* category = CategoryOfPage(Manager().GetSheet());
  std::string error;
  // The list goes to the user's copy of the print file as a whole; a failed write keeps
  // the file as it was and the dialog open.
  if (!SaveCategoryPageTypes(category, *m_pList, &error)) {
    if (!error.empty()) kv::ShowMessage(error, kv::MB_OK | kv::MB_ICONERROR);
    return;
  }
  // Ends the dialog directly; CDialog::OnOK would exchange the data a second time.
  EndDialog(IDOK);
}

void CPaperFormatDialog::OnImport() {
  // Open input is stored first, because the callback below shows another entry and so overwrites
  // the members.
  ReadControlsQuietly();
  ExchangePageType(true);
  // The formats read join this list; OK writes them to the product's print file.
  CKVCategory* category = CategoryOfPage(Manager().GetSheet());
  std::string target = category ? category->GetPrintFilePath() : std::string();
  // Leaves the bare file name: "data/print/cards.txt" loses its first 11 characters and becomes
  // "cards.txt". Without a separator, npos + 1 wraps to 0 and nothing is cut.
  target.erase(0, target.find_last_of("/\\") + 1);
  // The callback gets an index into m_pList and makes that entry current. It may capture this,
  // since DoModal returns before the function ends.
  CPaperFormatImportDlg dialog(this, m_pList, target, [this](int first) { ShowCurrent(m_pList->GetAt(first)); });
  dialog.DoModal();
}

// ---- test print ---------------------------------------------------------------------------

bool CPaperFormatDialog::PrepareTestPrint() {
  if (!m_pPrinter || !m_pCurrent) return false;
  // Looks up the printer's paper for the format by the name in m_strPaperFormat, so the caller
  // must have read the controls before.
  _tPRINTER_MAPPING* mapping =
      Manager().GetPrinterMappingList().GetMapping(*m_pPrinter, m_strPaperFormat, m_pCurrent);
  if (!mapping) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  // Paper and orientation are set before the device context is tested, so that a true result means
  // a printer ready for this format. A missing context ends the test print without a message.
  uint32_t fields = 0;
  const short orientation = m_pCurrent->IsPortrait() ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
  const auto [maxX, maxY] = PrintResolutionLimit();
  if (!m_pPrinter->SetPaperFormat(mapping->paperId, maxX, maxY, 0, fields, orientation, 1)) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  return m_pPrinter->GetDC() != nullptr;
}

bool CPaperFormatDialog::OnTestPrint() {
  // A second start that arrives while a test print is under way, for instance during one of its
  // message boxes, is turned away.
  if (m_bPrinting) return false;
  // The guard falls on every way out, so a stopped test print can be started again.
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(m_bPrinting);
  // The print uses the current entry and not the controls, so the latest input has to be stored
  // before anything is prepared.
  ReadControlsQuietly();
  ExchangePageType(true);
  if (!PrepareTestPrint()) return false;
  CDC* dc = m_pPrinter->GetDC();
  const int resX = m_pPrinter->GetDeviceCaps(LOGPIXELSX);
  const int resY = m_pPrinter->GetDeviceCaps(LOGPIXELSY);
  CSize printable;
  // DrawTestCards scales by these resolutions; zero or less would collapse or mirror the cards.
  if (resX <= 0 || resY <= 0 || !m_pPrinter->GetPrintableSize(printable)) return false;
  const int physicalX = m_pPrinter->GetDeviceCaps(PHYSICALOFFSETX);
  const int physicalY = m_pPrinter->GetDeviceCaps(PHYSICALOFFSETY);
  const double offsetX = Manager().GetPrintOffsetX(), offsetY = Manager().GetPrintOffsetY();
  // Device coordinates start at the printable area, while the format measures from the paper's
  // edge, so the physical offset is subtracted later as part of origin. The print offset is in
  // millimetres with 10 as its neutral value, and 0 also means no correction. An offset of 12 at
  // 300 dpi adds 2 * 300 / 25.4, rounded to 24 pixels, which moves the cards 24 pixels to the
  // left.
  const CPoint origin(offsetX != 0 ? RoundHalfAway((offsetX - 10) * resX / 25.4) + physicalX : physicalX,
                      offsetY != 0 ? RoundHalfAway((offsetY - 10) * resY / 25.4) + physicalY : physicalY);
  DOCINFO info;
  info.lpszDocName = "Doc";
  if (m_pPrinter->StartDoc(info) <= 0) return false;
  // The job is open from here on, so a page that fails to start must end it with AbortDoc before
  // returning.
  if (m_pPrinter->StartPage() <= 0) {
    m_pPrinter->AbortDoc();
    return false;
  }
  // DrawTestCards works in device pixels with y growing downwards, which is what MM_TEXT gives.
  const int oldMap = dc->SetMapMode(MM_TEXT);
  DrawTestCards(dc, origin, resX, resY);
  dc->SetMapMode(oldMap);
  if (m_pPrinter->EndPage() < 0) {
    m_pPrinter->AbortDoc();
    return false;
  }
  return m_pPrinter->EndDoc() >= 0;
}

void CPaperFormatDialog::DrawTestCards(CDC* dc, const CPoint& origin, int resX, int resY) {
  // PrepareTestPrint has made sure that there is a current entry, so it is used without a test.
  const CPrinterPageType& type = *m_pCurrent;
  // An inch has 254 tenths of a millimetre: a 9 cm card is 900 tenths and at 300 dpi gives
  // 1062.99, rounded to 1063 pixels.
  const auto px = [](double tenths, int resolution) { return RoundHalfAway(tenths * resolution / 254.0); };
  const double width = double(type.m_fWidth) * 100, height = double(type.m_fHeight) * 100;
  CKVCategory* category = CurrentProjectCategory();
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CBrush grey(RGB(128, 128, 128)), lightGrey(RGB(192, 192, 192));
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&grey);
  for (int row = 0; row < type.m_nRows; ++row)
    for (int column = 0; column < type.m_nColumns; ++column) {
      // Each position is worked out from the paper's edge in tenths, so rounding does not add up
      // over the columns. With a left margin of 1 cm, a width of 9 cm and a gap of 0.5 cm, column
      // 1 starts at 100 + 950 = 1050 tenths.
      const double x = double(type.m_fLeftMargin) * 100 + column * (width + double(type.m_fColumnGap) * 100);
      const double y = double(type.m_fTopMargin) * 100 + row * (height + double(type.m_fRowGap) * 100);
      CRect card;
      card.left = px(x, resX) - origin.x;
      card.top = px(y, resY) - origin.y;
      // Right and bottom come from the rounded left and top plus a rounded size, which makes all
      // cards equally large in pixels.
      card.right = card.left + px(width, resX);
      card.bottom = card.top + px(height, resY);
      // The folds are taken off after right and bottom are fixed, so they shorten the card from
      // the left and top instead of shifting it.
      card.left += px(double(type.m_fFoldLeft) * 100, resX);
      card.top += px(double(type.m_fFoldTop) * 100, resY);
      // Selected anew for each card, because the previous one left the light grey brush in the
      // context.
      dc->SelectObject(&grey);
      dc->Rectangle(&card);
      // The product's shape inside the card is light grey, the rest stays grey.
      CardShapeClip clip(dc, category, card, false);
      dc->SelectObject(&lightGrey);
      dc->Rectangle(&card);
    }
  // The old brush and pen go back before the local ones are destroyed, since a GDI object must not
  // be deleted while a device context has it selected.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}
