/*
 * Lets the user map a print format the printer doesn't support to one of the papers it reports.
 * ChoosePaperForFormat runs the dialog modally: initialisation fills the list and preselects a
 * paper, each list change updates the chosen id and name, and OK compares the paper with the
 * extent of the format's card grid. A paper that isn't found large enough needs a "Ja" in a second
 * dialog before it is accepted. The printer and page type must be set before the dialog is shown.
 */
#include "output/print/ChoosePageDialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "output/PrintTexts.h"
#include "output/PrinterObject.h"
#include "output/PrinterPageType.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

namespace {

constexpr unsigned kIdsUnsupportedFormat = 62008;
constexpr unsigned kIdsChooseSupportedFormat = 62009;
constexpr unsigned kIdsFormatsDiffer = 504;

// The order of the %s marks must match the order of the values given to FillTextValues.
const kv::StringEntry kChoosePageTexts[] = {
    {kIdsUnsupportedFormat,
     "Sie möchten auf dem Format  '%s' ausdrucken.  Dieses Format wird von dem gewählten Drucker nicht "
     "unterstützt.\nBitte wählen Sie aus der untenstehenden Liste das passende Format aus."},
    {kIdsChooseSupportedFormat, "Sie müssen ein von Ihrem Drucker unterstütztes Format auswählen."},
    {kIdsFormatsDiffer,
     "Sie haben folgende Druckereinstellung gewählt:\nDrucke das Format: (%s)\nauf folgendes von meinem gewählten "
     "Drucker unterstütztes Format: \n(%s)\n (%s)\nDa beide Format sehr unterschiedlich sind wird der Ausdruck "
     "verzerrt werden.\nMöchten Sie diese Einstellung trotzdem beibehalten?\n(bei nein können Sie Ihre Auswahl "
     "ändern)"},
};
// Must stand below its table, since objects at namespace scope in one file are initialised in the
// order of their definition.
const kv::StringRegistrar kChoosePageRegistrar(kChoosePageTexts);

// "Nein" carries IDCANCEL, so closing the window counts as a refusal too.
const DialogTemplate kWarningTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    215,
    135,
    "Kolvane",
    "MS Shell Dlg",
    8,
    {{IDC_WARNING_TITLE, "STATIC", " Warnhinweis", 7, 9, 56, 9, SS_LEFT | WS_VISIBLE},
     {IDC_WARNING_TEXT, "STATIC", "Warnhinweis", 9, 26, 197, 82, SS_LEFT | WS_VISIBLE},
     {IDOK, "BUTTON", "Ja", 47, 117, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDCANCEL, "BUTTON", "Nein", 105, 117, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kWarningRegistration(IDD_PAGE_MAPPING_WARNING, kWarningTemplate);

const DialogTemplate kChoosePageTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    186,
    101,
    "Drucker Papierformat",
    "MS Sans Serif",
    8,
    {{IDC_CHOOSE_PAGE_TEXT, "STATIC", "", 7, 7, 172, 42, SS_LEFT | WS_VISIBLE},
     {0xFFFF, "STATIC", "Druckformat:", 7, 57, 50, 8, SS_LEFT | WS_VISIBLE},
     {IDC_CHOOSE_PAGE_LIST, "COMBOBOX", "", 60, 55, 119, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
     {IDOK, "BUTTON", "OK", 68, 80, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDCANCEL, "BUTTON", "Abbrechen", 129, 80, 50, 14, BS_PUSHBUTTON | WS_TABSTOP}}};
const kv::DialogTemplateRegistration kChoosePageRegistration(IDD_CHOOSE_PAGE, kChoosePageTemplate);

// Centimetres to tenths of a millimetre, cut off rather than rounded: 5.125 gives 512.
int TenthsOf(float centimetres) { return int(std::trunc(double(centimetres) * 100)); }

}  // namespace

BOOL CPageMappingWarning::OnInitDialog() {
  CDialog::OnInitDialog();
  // A negative height asks for the character height without internal leading; weight 700 is bold.
  // The font is a member because the control goes on using it after this method returns.
  LOGFONT font{};
  font.lfHeight = -12;
  font.lfWeight = 700;
  std::snprintf(font.lfFaceName, sizeof(font.lfFaceName), "%s", "Arial");
  if (m_titleFont.CreateFontIndirect(&font))
    if (CWnd* title = GetDlgItem(IDC_WARNING_TITLE)) title->SetFont(&m_titleFont, TRUE);
  SetDlgItemText(IDC_WARNING_TEXT, m_strText);
  return TRUE;
}

// m_strFormat starts as the wanted format and is overwritten with the chosen paper's name by
// TakeSelection; the message keeps the wanted one.
CChoosePageDialog::CChoosePageDialog(const std::string& formatName, CWnd* parent)
    : CDialog(IDD_CHOOSE_PAGE, parent),
      m_strMessage(FillTextValues(kv::LoadString(kIdsUnsupportedFormat), {formatName})),
      m_strFormat(formatName) {}

void CChoosePageDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_CHOOSE_PAGE_LIST, m_PaperList);
  DDX_Text(dx, IDC_CHOOSE_PAGE_TEXT, m_strMessage);
}

BOOL CChoosePageDialog::OnInitDialog() {
  // The base call runs the data exchange that attaches m_PaperList, so it must come before the
  // list is filled.
  CDialog::OnInitDialog();
  if (!m_pPrinter) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  std::vector<std::string> names;
  std::vector<uint16_t> ids;
  if (!m_pPrinter->GetPaperNames(names) || !m_pPrinter->GetPaperIds(ids)) {
    kv::ShowMessage(kIdsPaperNotSupported);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Names and ids belong together by index; entries beyond the shorter list are dropped.
  for (size_t i = 0; i < names.size() && i < ids.size(); ++i) {
    const int index = m_PaperList.AddString(kv::Trim(names[i]));
    // The id travels with its entry, so a selection needs no lookup in the printer's lists.
    if (index >= 0) m_PaperList.SetItemData(index, ids[i]);
  }
  // Taken before TakeSelection replaces m_strFormat.
  const std::string wanted = kv::ToLower(kv::Trim(m_strFormat));
  if (m_PaperList.GetCount() > 0) {
    // The first entry that starts with the wanted name wins, ignoring case: "a4" finds "A4 210 x
    // 297 mm". Without a match the first paper is preselected.
    int chosen = 0;
    for (int i = 0; i < m_PaperList.GetCount(); ++i)
      if (kv::ToLower(m_PaperList.GetLBText(i)).rfind(wanted, 0) == 0) {
        chosen = i;
        break;
      }
    m_PaperList.SetCurSel(chosen);
    // Setting the selection from code sends no CBN_SELCHANGE, so the choice is taken over here.
    TakeSelection();
  }
  return TRUE;
}

void CChoosePageDialog::TakeSelection() {
  const int index = m_PaperList.GetCurSel();
  if (index < 0) return;
  m_nChosenId = int(m_PaperList.GetItemData(index));
  m_strFormat = m_PaperList.GetLBText(index);
}

BOOL CChoosePageDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_CHOOSE_PAGE_LIST && HIWORD(wParam) == CBN_SELCHANGE) {
    TakeSelection();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// False also when the page type, the printer or the paper's size is unavailable, which makes OnOK
// ask the user.
bool CChoosePageDialog::IsPaperLargeEnough(uint16_t paperId) const {
  if (!m_pPageType || !m_pPrinter) return false;
  const CPrinterPageType& type = *m_pPageType;
  // The last column has no gap after it, so one gap is taken off: margin 1.5, two columns of 8.5
  // and gap 1.0 give 150 + 1900 - 100 = 1950. No right margin is counted.
  const int width = TenthsOf(type.m_fLeftMargin) +
                    int(std::trunc(type.m_nColumns * (double(type.m_fWidth) * 100 + double(type.m_fColumnGap) * 100))) -
                    TenthsOf(type.m_fColumnGap);
  const int height = TenthsOf(type.m_fTopMargin) +
                     int(std::trunc(type.m_nRows * (double(type.m_fHeight) * 100 + double(type.m_fRowGap) * 100))) -
                     TenthsOf(type.m_fRowGap);
  CSize paper;
  if (!m_pPrinter->GetPaperSizeById(paperId, paper)) return false;
  // Any orientation other than the portrait text turns the paper before comparing.
  if (type.m_strOrientation != kv::LoadString(kIdsPortrait)) std::swap(paper.cx, paper.cy);
  return paper.cx >= width && paper.cy >= height;
}

void CChoosePageDialog::OnOK() {
  // -1 means that no paper was taken over; the dialog then stays open.
  if (m_nChosenId == -1) {
    kv::ShowMessage(kIdsChooseSupportedFormat);
    return;
  }
  if (!IsPaperLargeEnough(uint16_t(m_nChosenId))) {
    const std::string text =
        FillTextValues(kv::LoadString(kIdsFormatsDiffer), {m_pPageType ? m_pPageType->m_strPaperFormat : std::string(),
                                                        m_pPrinter->GetPrinterName(), m_strFormat});
    CPageMappingWarning warning(text, this);
    // A refusal returns to the list with the selection kept.
    if (warning.DoModal() == IDCANCEL) return;
  }
  EndDialog(IDOK);
}

// Gives no value when the user cancels or the papers can't be read. `format` may be null; then
// every choice has to be confirmed.
std::optional<uint16_t> ChoosePaperForFormat(const std::string& formatName, CPrinterObject& target,
                                             const CPrinterPageType* format) {
  CChoosePageDialog dialog(formatName, nullptr);
  dialog.SetPrinter(&target);
  dialog.SetPageType(format);
  if (dialog.DoModal() != IDOK) return std::nullopt;
  return dialog.GetChosenPaperId();
}
