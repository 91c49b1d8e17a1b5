/*
 * Edits the one format of a crossword's question list on a property page. Opening the page loads
 * the generator's settings into the controls, and applying writes them back to the same generator.
 * In between, control commands and colour picks are merely reported through NotifyModified, and
 * the generator stays as it was. m_bFilling holds these reports back while the code itself fills
 * controls. SetGenerator has to run before the page opens, because OnInitDialog closes a page that
 * has no generator.
 */
#include "shell/sheets/DefsTablePropertyPage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "albums/FontFaceNames.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "puzzles/CrosswordsObject.h"
#include "tables/TableBackground.h"
#include "ui/ColorPopup.h"
#include "ui/TextFormatControls.h"

IMPLEMENT_DYNAMIC(CDefsTablePropertyPage, CPropertyPage)

namespace fc = kv::fmtcontrols;

namespace {

constexpr unsigned kDefsIdsAutomatic = 61526;
constexpr unsigned kDefsIdsNoFill = 61527;
// Page to sheet: applied and changed, the page's code first.
constexpr UINT kDefsApplied = WM_USER + 1000;
constexpr UINT kDefsChanged = WM_USER + 1001;

constexpr DWORD kDefsLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kDefsGroup = BS_GROUPBOX | WS_VISIBLE;
constexpr DWORD kDefsColorButton = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;

// The font items come from a function, so the template is put together at run time: the page's own
// items first, the shared ones after them.
DialogTemplate DefsFormatPageTemplate() {
  DialogTemplate page{
      WS_CHILD | WS_CAPTION, 0, 0, 0, 300, 214, "Format Fragen", "MS Sans Serif", 8,
      {
          {0xFFFF, "BUTTON", "Hintergrund der Textzellen", 7, 4, 110, 36, kDefsGroup},
          {0xFFFF, "STATIC", "Hintergrund-Farbe:", 13, 15, 98, 8, kDefsLabel},
          {IDC_DEFSFMT_BACK, "BUTTON", "", 13, 24, 70, 13, kDefsColorButton},
          {1325, "BUTTON", "Umrandungen", 7, 44, 110, 124, kDefsGroup},
          {0xFFFF, "STATIC", "Stil", 13, 56, 30, 8, kDefsLabel},
          {IDC_DEFSFMT_BORDER, "STATIC", "", 13, 66, 98, 76, SS_NOTIFY | WS_BORDER | WS_VISIBLE},
          {0xFFFF, "STATIC", "Farbe", 13, 150, 30, 8, kDefsLabel},
          {IDC_DEFSFMT_BORDER_COLOR, "BUTTON", "", 45, 148, 50, 13, kDefsColorButton},
          {0xFFFF, "STATIC", "Farbe", 123, 46, 40, 8, kDefsLabel},
          {IDC_DEFSFMT_TEXT_COLOR, "BUTTON", "", 165, 44, 60, 13, kDefsColorButton},
          {0xFFFF, "STATIC", "Horizontal ausrichten", 123, 62, 84, 8, kDefsLabel},
          {fc::kHAlign, "COMBOBOX", "", 123, 72, 84, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
          {0xFFFF, "STATIC", "Vertikal ausrichten", 211, 62, 82, 8, kDefsLabel},
          {fc::kVAlign, "COMBOBOX", "", 211, 72, 82, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
          {0xFFFF, "STATIC", "Drehung", 123, 176, 40, 8, kDefsLabel},
          {IDC_DEFSFMT_ROTATION, "EDIT", "", 165, 174, 40, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
          {IDC_DEFSFMT_ROTATION_SPIN, UPDOWN_CLASS, "", 205, 174, 10, 12,
           UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE},
      }};
  // Face, size, style and effects from (123, 4); the effect group ends at 158.
  for (const DialogItem& item : fc::FontItems(123, 4)) page.items.push_back(item);
  return page;
}
// Objects of one file are initialised from top to bottom, so the template has to stand above the
// registration that takes it.
const DialogTemplate kDefsFormatTemplate = DefsFormatPageTemplate();
const kv::DialogTemplateRegistration kDefsFormatRegistration(IDD_DEFS_TABLE_PAGE, kDefsFormatTemplate);

// The cast is unchecked: `id` must name a combo box of this page's template.
CComboBox* DefsCombo(const CWnd* page, UINT id) { return static_cast<CComboBox*>(page->GetDlgItem(int(id))); }

}  // namespace

CDefsTablePropertyPage::CDefsTablePropertyPage() : CPropertyPage(IDD_DEFS_TABLE_PAGE) {}

// SendMessage returns after the sheet has handled the message, so the sheet knows of the change
// before SetModified enables "Apply".
void CDefsTablePropertyPage::NotifyModified() {
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(kDefsChanged, WPARAM(kDefsTablePageCode), 0);
  SetModified(TRUE);
}

BOOL CDefsTablePropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!m_pGenerator) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Setting texts raises EN_CHANGE and the like. With the flag set, OnCommand passes these on, so
  // opening the page does not mark it as changed.
  m_bFilling = true;
  m_background.SubclassDlgItem(IDC_DEFSFMT_BACK, this);
  m_background.SetDefaultText(kv::LoadString(kDefsIdsNoFill).c_str());
  m_borderColor.SubclassDlgItem(IDC_DEFSFMT_BORDER_COLOR, this);
  m_textColor.SubclassDlgItem(IDC_DEFSFMT_TEXT_COLOR, this);
  m_textColor.SetDefaultText(kv::LoadString(kDefsIdsAutomatic).c_str());
  m_borderPicker.SubclassDlgItem(IDC_DEFSFMT_BORDER, this);

  // The page offers colours only: a picture background shows no colour (and stays until
  // a colour is picked).
  const CTableBackground* background = m_pGenerator->GetDefsBackground();
  m_background.SetColor(background->GetType() == 0 ? background->GetColor() : COLORREF(CTableBackground::kNoColor));
  const LOGPEN pen = *m_pGenerator->GetDefsBorder();
  m_borderPicker.SelectBorder(pen);
  m_borderPicker.SetColor(pen.lopnColor);
  m_borderColor.SetColor(pen.lopnColor);
  // The baseline for OnCommand: a click on the line that is already selected is no edit.
  m_nBorderSample = m_borderPicker.GetSelectedIndex();

  const LOGFONT& font = *m_pGenerator->GetDefsFont();
  CComboBox* faces = DefsCombo(this, fc::kFace);
  kv::FillFontFaceNames(*faces);
  // A face that is not in the list gives -1, which leaves the list without a selection. OnApply
  // then keeps the font's stored name.
  faces->SetCurSel(faces->FindStringExact(-1, font.lfFaceName));
  fc::FillSizes(*DefsCombo(this, fc::kSize));
  fc::SelectSize(*DefsCombo(this, fc::kSize), fc::MeasuredPoints(font));
  m_textColor.SetColor(m_pGenerator->GetDefsTextColor());
  fc::FillAlignLists(*DefsCombo(this, fc::kHAlign), *DefsCombo(this, fc::kVAlign));
  DefsCombo(this, fc::kHAlign)->SetCurSel(fc::EntryOfHAlign(m_pGenerator->GetDefsHAlign()));
  DefsCombo(this, fc::kVAlign)->SetCurSel(fc::EntryOfVAlign(m_pGenerator->GetDefsVAlign()));
  // A weight of 600 shows as not bold, and applying stores it as 400.
  CheckDlgButton(int(fc::kBold), font.lfWeight >= 700 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(int(fc::kItalic), font.lfItalic ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(int(fc::kUnderline), font.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  fc::ShowEffects(*this, m_pGenerator->GetDefsEffect());
  m_rotationSpin.SubclassDlgItem(IDC_DEFSFMT_ROTATION_SPIN, this);
  m_rotationSpin.SetBuddy(GetDlgItem(IDC_DEFSFMT_ROTATION));
  // The range binds the arrows but not typed text: 4000 can be entered and is refused in OnApply.
  m_rotationSpin.SetRange32(0, 3599);
  m_rotationSpin.SetPos32(m_pGenerator->GetDefsAngle());
  SetDlgItemText(IDC_DEFSFMT_ROTATION, kv::Format("%d", m_pGenerator->GetDefsAngle()));
  m_bFilling = false;
  return TRUE;
}

// Checks the angle before writing anything, so a refused page leaves the generator untouched.
// FALSE tells the sheet that the page did not accept its values.
BOOL CDefsTablePropertyPage::OnApply() {
  if (!m_pGenerator) return FALSE;
  BOOL ok = FALSE;
  const int angle = int(GetDlgItemInt(IDC_DEFSFMT_ROTATION, &ok, FALSE));
  if (!ok || angle < 0 || angle > 3599) {
    kv::ShowMessage("Geben Sie eine ganze Zahl zwischen 0 und 3599 ein.", kv::MB_OK | kv::MB_ICONWARNING);
    return FALSE;
  }
  CTableBackground* background = m_pGenerator->GetDefsBackground();
  // The picker shows no colour for a picture, so writing it without a pick would wipe the picture.
  // Once a colour is stored the type is 0, and later applies take this branch without the flag.
  if (background->GetType() == 0 || m_bBackgroundChosen) {
    background->SetType(0);
    background->SetPicture(nullptr);
    background->SetFilePath("");
    background->SetColor(m_background.GetColor());
  }
  // The border colour button is not read here, because OnWndMsg hands its picks to the border
  // picker. Without a selected line the border becomes a null pen.
  if (const LOGPEN* chosen = m_borderPicker.GetSelectedBorder())
    *m_pGenerator->GetDefsBorder() = *chosen;
  else
    *m_pGenerator->GetDefsBorder() = LOGPEN{PS_NULL, {0, 0}, 0};
  // A negative value leaves the stored alignment as it is.
  const int hAlign = fc::HAlignOfEntry(DefsCombo(this, fc::kHAlign)->GetCurSel());
  if (hAlign >= 0) m_pGenerator->SetDefsHAlign(hAlign);
  const int vAlign = fc::VAlignOfEntry(DefsCombo(this, fc::kVAlign)->GetCurSel());
  if (vAlign >= 0) m_pGenerator->SetDefsVAlign(vAlign);
  m_pGenerator->SetDefsEffect(fc::ReadEffects(*this, m_pGenerator->GetDefsEffect()));
  m_pGenerator->SetDefsTextColor(m_textColor.GetColor());

  // Works on a copy, so the LOGFONT fields that the page does not offer keep their values.
  LOGFONT font = *m_pGenerator->GetDefsFont();
  CComboBox* faces = DefsCombo(this, fc::kFace);
  const std::string face = faces->GetCurSel() >= 0 ? faces->GetLBText(faces->GetCurSel()) : std::string();
  if (!face.empty()) {
    // Face names are kept to 31 bytes, cut at a character boundary.
    size_t cut = std::min<size_t>(face.size(), 31);
    while (cut > 0 && cut < face.size() && (static_cast<unsigned char>(face[cut]) & 0xC0) == 0x80) --cut;
    // 31 bytes leave room for the closing null. In a name of 32 bytes that ends in a two-byte
    // umlaut, the cut moves from 31 to 30 and the whole umlaut goes.
    std::snprintf(font.lfFaceName, sizeof(font.lfFaceName), "%s", face.substr(0, cut).c_str());
  }
  CComboBox* sizes = DefsCombo(this, fc::kSize);
  // The window text also covers a typed size that is not in the list. atoi gives 0 for text
  // without leading digits, and the height then stays.
  const int points = std::atoi(sizes->GetWindowText().c_str());
  if (points > 0) {
    font.lfHeight = fc::HeightOfPoints(points);
    // Width 0 lets GDI choose the width that suits the new height; an old width would distort the
    // letters.
    font.lfWidth = 0;
    // Selecting the size must not count as an edit while the page is being applied.
    m_bFilling = true;
    fc::SelectSize(*sizes, points);
    m_bFilling = false;
  }
  font.lfWeight = IsDlgButtonChecked(int(fc::kBold)) == BST_CHECKED ? 700 : 400;
  font.lfItalic = IsDlgButtonChecked(int(fc::kItalic)) == BST_CHECKED ? 1 : 0;
  font.lfUnderline = IsDlgButtonChecked(int(fc::kUnderline)) == BST_CHECKED ? 1 : 0;
  *m_pGenerator->GetDefsFont() = font;
  m_pGenerator->SetDefsAngle(angle);
  // Comes after the last setter: the sheet may clone the generator while it handles this message,
  // and a value written later would not be in the clone.
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(kDefsApplied, WPARAM(kDefsTablePageCode), 0);
  return CPropertyPage::OnApply();
}

BOOL CDefsTablePropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (m_bFilling || !m_pGenerator) return CPropertyPage::OnCommand(wParam, lParam);
  if (id == IDC_DEFSFMT_BORDER) {
    // The picker's commands are compared by sample, whatever their code, so just a real change of
    // line is reported.
    const int sample = m_borderPicker.GetSelectedIndex();
    if (sample != m_nBorderSample) {
      m_nBorderSample = sample;
      NotifyModified();
    }
    return TRUE;
  }
  const bool edited =
      (code == EN_CHANGE && id == IDC_DEFSFMT_ROTATION) ||
      ((code == CBN_SELCHANGE || code == CBN_EDITCHANGE) && (id == fc::kFace || id == fc::kSize)) ||
      (code == CBN_SELCHANGE && (id == fc::kHAlign || id == fc::kVAlign)) ||
      (code == BN_CLICKED && (id == fc::kBold || id == fc::kItalic || id == fc::kUnderline || fc::IsEffectButton(id)));
  if (edited) {
    NotifyModified();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// The pickers report by message, not by command, with the control's ID in lParam. A border colour
// is passed on to the line samples, and a background colour sets the flag that lets OnApply
// replace a picture.
BOOL CDefsTablePropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PICKER_SELENDOK && !m_bFilling) {
    if (UINT(lParam) == IDC_DEFSFMT_BORDER_COLOR) m_borderPicker.SetColor(m_borderColor.GetColor());
    if (UINT(lParam) == IDC_DEFSFMT_BACK) m_bBackgroundChosen = true;
    NotifyModified();
    if (result) *result = 1;
    return TRUE;
  }
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}
