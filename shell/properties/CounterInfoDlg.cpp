/*
 * Edits a counter's text and its sequence, with start controls that depend on the sequence's kind.
 * The kind is taken from the runtime type of the object's CCounterItem; InitNumberControls uses it
 * to fill the format list, load the controls and place them. Later changes arrive through
 * OnNumberCommand and OnNotify and go straight into the sequence, followed by a repaint. Decimals
 * take a detour: their spin controls count in whole tenths, hundredths or thousandths, OnNotify
 * turns a position into text, and the sequence is set from that text.
 */
#include "shell/properties/CounterInfoDlg.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "pageobjects/CharCounter.h"
#include "pageobjects/DateCounter.h"
#include "pageobjects/DoubleCounter.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/IntCounter.h"
#include "platform/StringTable.h"
#include "shell/app/Globals.h"

IMPLEMENT_DYNCREATE(CCounterInfoDlg, CTextObjectFormatDlg)

namespace {

// The thousands separator stays off because whole numbers are read back with atoi, which would
// stop at it: "1.000" would give 1.
constexpr DWORD kCounterSpinStyle = UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE;

// The start field, the letter list and the date picker share one place. The last two are created
// hidden, and InitKindControls shows the one that fits the kind.
const DialogTemplate kCounterInfoTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    340,
    197,
    "Zähler-Eigenschaften",
    "MS Sans Serif",
    8,
    CTextObjectFormatDlg::LayoutWith({
        {IDC_TEXTFMT_NUMBER_GROUP, "BUTTON", "Effekte", 82, 146, 180, 46, BS_GROUPBOX | WS_VISIBLE},
        {0xFFFF, "STATIC", "Format", 88, 156, 48, 8, SS_LEFT | WS_VISIBLE},
        {IDC_TEXTFMT_FORMAT, "COMBOBOX", "", 88, 166, 56, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {IDC_COUNTER_START_LABEL, "STATIC", "Anfangswert", 146, 154, 52, 8, SS_RIGHT | WS_VISIBLE},
        {IDC_COUNTER_START, "EDIT", "", 199, 152, 40, 12, WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_COUNTER_START_SPIN, UPDOWN_CLASS, "", 239, 152, 10, 12, kCounterSpinStyle},
        {IDC_COUNTER_LETTER, "COMBOBOX", "", 199, 152, 40, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {IDC_COUNTER_DATE, DATETIMEPICK_CLASS, "", 199, 152, 62, 12, WS_TABSTOP},
        {IDC_COUNTER_STEP_LABEL, "STATIC", "Erhöhen um", 146, 174, 52, 8, SS_RIGHT | WS_VISIBLE},
        {IDC_COUNTER_STEP, "EDIT", "", 199, 172, 40, 12, WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_COUNTER_STEP_SPIN, UPDOWN_CLASS, "", 239, 172, 10, 12, kCounterSpinStyle},
    })};
const kv::DialogTemplateRegistration kCounterInfoRegistration(IDD_COUNTER_INFO, kCounterInfoTemplate);

struct CounterFormatName {
  const char* text;
  int formatType;
};
// The numbers do not follow the rows: "TT.MM.JJ" is row 1 but format 4. The selection must
// therefore go through the item data, where FillFormats keeps formatType.
constexpr CounterFormatName kDateFormats[] = {
    {"TT/MM/JJ", 0},    {"TT.MM.JJ", 4},   {"TT/MM/JJJJ", 1}, {"TT.MM.JJJJ", 5},
    {"TT.MMM.JJJJ", 6}, {"MM/TT/JJ", 2},   {"MM/TT/JJJJ", 3},
};
// Row and format number are equal here and in the letter formats; FillFormats selects by the
// number directly, so the order must stay.
constexpr CounterFormatName kDecimalFormats[] = {{"1-stellig", 0}, {"2-stellig", 1}, {"3-stellig", 2}};
constexpr CounterFormatName kLetterFormats[] = {{"Großbuchstaben", 0}, {"Kleinbuchstaben", 1}};

// Decimals shown for a decimal format: one more than the format index, 1 to 3.
int DecimalsOf(int formatType) { return std::clamp(formatType, 0, 2) + 1; }
// Spin positions per unit, the power of ten that matches DecimalsOf: format 1 shows two decimals
// and gives 100. Formats out of range fall to the nearest end in both.
int DecimalScale(int formatType) { return formatType <= 0 ? 10 : formatType == 1 ? 100 : 1000; }

// A decimal with a point, whatever the process locale.
std::string DecimalText(double value, int decimals) {
  // to_chars writes no terminating zero, so the end pointer bounds the string. A number too long
  // for the buffer gives an empty text.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

// The number at the start of the text (a point before the decimals); 0 for no number.
double DecimalOf(const std::string& text) {
  // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first: "
  // +2.5" gives 2.5. A number out of double's range gives 0.
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  if (text[start] == '+') ++start;
  double value = 0;
  const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
  return result.ec == std::errc() ? value : 0;
}

// The third field is the day of the week, left at 0; the time stays at midnight.
SYSTEMTIME SystemTimeOf(const COleDateTime& date) {
  return SYSTEMTIME{WORD(date.GetYear()), WORD(date.GetMonth()), 0, WORD(date.GetDay()), 0, 0, 0, 0};
}

}  // namespace

CCounterInfoDlg::CCounterInfoDlg(CDrawCounter* object, kv::DrawObjView* view, CWnd* parent)
    : CTextObjectFormatDlg(&kCounterInfoTemplate, object, view, parent, std::string(kv::kCounterDisplayName)) {
  m_nIDTemplate = IDD_COUNTER_INFO;
}

// Dynamic creation needs a constructor that can do without arguments. With no object, Sequence()
// is null and the kind is None.
CCounterInfoDlg::CCounterInfoDlg(CWnd* parent) : CCounterInfoDlg(nullptr, nullptr, parent) {}

CDrawCounter* CCounterInfoDlg::Counter() const { return static_cast<CDrawCounter*>(m_pObject); }

CCounterItem* CCounterInfoDlg::Sequence() const { return Counter() ? Counter()->GetCounter() : nullptr; }

// A null sequence fails each cast and ends as None. InitKindControls casts statically on the
// strength of this answer, so a new kind needs its test here and a matching case there.
CCounterInfoDlg::Kind CCounterInfoDlg::KindOf() const {
  CCounterItem* sequence = Sequence();
  if (dynamic_cast<CIntCounter*>(sequence)) return Kind::Integer;
  if (dynamic_cast<CDoubleCounter*>(sequence)) return Kind::Decimal;
  if (dynamic_cast<CDateCounter*>(sequence)) return Kind::Date;
  if (dynamic_cast<CCharCounter*>(sequence)) return Kind::Letter;
  return Kind::None;
}

std::string CCounterInfoDlg::GetObjectText() const { return Counter()->GetCounterText(); }

int CCounterInfoDlg::GetObjectTextPos() const { return Counter()->GetCounterPos(); }

void CCounterInfoDlg::SetObjectText(const std::string& text, int pos) {
  Counter()->SetCounterPos(pos);
  Counter()->SetCounterText(text);
}

// ---- start --------------------------------------------------------------------------

void CCounterInfoDlg::InitNumberControls() {
  const auto attach = [this](CWnd& control, UINT id) {
    if (!control.m_hWnd) control.SubclassDlgItem(id, this);
  };
  attach(m_stepSpin, IDC_COUNTER_STEP_SPIN);
  attach(m_startSpin, IDC_COUNTER_START_SPIN);
  attach(m_letterList, IDC_COUNTER_LETTER);
  attach(m_datePicker, IDC_COUNTER_DATE);
  const Kind kind = KindOf();
  FillFormats(kind);
  InitKindControls(kind);
  PlaceControls(kind);
}

void CCounterInfoDlg::FillFormats(Kind kind) {
  CComboBox& formats = FormatList();
  CCounterItem* sequence = Sequence();
  if (!sequence) return;
  const int format = sequence->GetFormatType();
  const auto fill = [&formats](const CounterFormatName* names, int count) {
    for (int i = 0; i < count; ++i)
      formats.SetItemData(formats.AddString(names[i].text), uintptr_t(names[i].formatType));
  };
  switch (kind) {
    case Kind::Integer:
      for (int i = 0; i < 2; ++i)
        formats.SetItemData(formats.AddString(kv::LoadString(65531 + unsigned(i))), uintptr_t(i));
      formats.SetCurSel(format);
      break;
    case Kind::Date:
      fill(kDateFormats, int(std::size(kDateFormats)));
      for (int i = 0; i < formats.GetCount(); ++i)
        if (int(formats.GetItemData(i)) == format) formats.SetCurSel(i);
      break;
    case Kind::Decimal:
      fill(kDecimalFormats, int(std::size(kDecimalFormats)));
      formats.SetCurSel(format);
      break;
    case Kind::Letter:
      fill(kLetterFormats, int(std::size(kLetterFormats)));
      formats.SetCurSel(format);
      break;
    case Kind::None:
      break;
  }
}

void CCounterInfoDlg::InitKindControls(Kind kind) {
  CWnd* step = GetDlgItem(IDC_COUNTER_STEP);
  CWnd* start = GetDlgItem(IDC_COUNTER_START);
  if (!step || !start) return;
  const bool date = kind == Kind::Date, letter = kind == Kind::Letter;
  // One set of start controls is visible: the picker for dates, the list for letters, the edit
  // field with its spin control for the rest.
  m_datePicker.ShowWindow(date ? SW_SHOW : SW_HIDE);
  m_letterList.ShowWindow(letter ? SW_SHOW : SW_HIDE);
  start->ShowWindow(date || letter ? SW_HIDE : SW_SHOW);
  m_startSpin.ShowWindow(date || letter ? SW_HIDE : SW_SHOW);
  // With a buddy, a spin control writes its position there as an integer. A decimal's position 250
  // may mean 2.50, so decimals get no buddy and OnNotify writes the text.
  m_stepSpin.SetBuddy(kind == Kind::Decimal ? nullptr : step);
  m_startSpin.SetBuddy(kind == Kind::Integer ? start : nullptr);
  if (kind == Kind::Decimal) {
    step->SendMessage(EM_SETREADONLY, TRUE);
    start->SendMessage(EM_SETREADONLY, TRUE);
  }

  switch (kind) {
    case Kind::Integer: {
      auto* sequence = static_cast<CIntCounter*>(Sequence());
      // The range goes first, since a position outside the range in force is cut to its nearest
      // end.
      m_startSpin.SetRange32(0, 100000);
      m_startSpin.SetPos32(sequence->GetStartValue());
      m_stepSpin.SetRange32(0, 10000);
      m_stepSpin.SetPos32(sequence->GetStep());
      step->SetWindowText(std::to_string(sequence->GetStep()));
      start->SetWindowText(std::to_string(sequence->GetStartValue()));
      break;
    }
    case Kind::Letter: {
      auto* sequence = static_cast<CCharCounter*>(Sequence());
      m_stepSpin.SetRange32(1, 10);
      m_stepSpin.SetRange32(0, 10);
      m_stepSpin.SetPos32(sequence->GetStep());
      step->SetWindowText(std::to_string(sequence->GetStep()));
      for (char c = 'a'; c <= 'z'; ++c) m_letterList.SetItemData(m_letterList.AddString(std::string(1, c)), uintptr_t(c));
      // The list holds small letters in alphabetical order, so the row is the distance from 'a': a
      // start of 'C' becomes 'c' and selects row 2. A character that is no letter from A to Z
      // selects nothing.
      uint8_t first = sequence->GetStartChar();
      if (first >= 'A' && first <= 'Z') first = uint8_t(first - 'A' + 'a');
      m_letterList.SetCurSel(first >= 'a' && first <= 'z' ? first - 'a' : -1);
      break;
    }
    case Kind::Date: {
      auto* sequence = static_cast<CDateCounter*>(Sequence());
      m_stepSpin.SetRange32(0, 1000);
      m_stepSpin.SetPos32(sequence->GetStep());
      step->SetWindowText(std::to_string(sequence->GetStep()));
      if (sequence->GetDate().IsValid()) {
        const SYSTEMTIME day = SystemTimeOf(sequence->GetDate());
        m_datePicker.SetTime(&day);
      }
      break;
    }
    case Kind::Decimal: {
      auto* sequence = static_cast<CDoubleCounter*>(Sequence());
      const int format = sequence->GetFormatType();
      const int scale = DecimalScale(format);
      // The range covers values from 0 to 10 in each format. With format 1 the scale is 100:
      // positions run to 1000, and a step of 2.5 sits at 250 and reads "2.50".
      for (CSpinButtonCtrl* spin : {&m_stepSpin, &m_startSpin}) spin->SetRange32(0, scale * 10);
      m_stepSpin.SetPos32(int(sequence->GetStep() * scale));
      m_startSpin.SetPos32(int(sequence->GetStartValue() * scale));
      step->SetWindowText(DecimalText(sequence->GetStep(), DecimalsOf(format)));
      start->SetWindowText(DecimalText(sequence->GetStartValue(), DecimalsOf(format)));
      break;
    }
    case Kind::None:
      break;
  }
}

void CCounterInfoDlg::PlaceControls(Kind kind) {
  // The places of the kinds are pixels of the dialog in its classic font, whose base units
  // are 6 by 13 pixels; they are mapped through the units of the font the dialog has here.
  const auto place = [this](UINT id, UINT spinId, int xPx, int yPx) {
    CWnd* control = GetDlgItem(int(id));
    if (!control) return;
    CRect rect;
    control->GetWindowRect(&rect);
    // Pixels become dialog units, 4 to a base width and 8 to a base height, and MapDialogRect
    // turns these into pixels of the present font. 290 by 247 pixels gives 193 by 152 units, with
    // the fractions cut.
    CRect at(xPx * 4 / 6, yPx * 8 / 13, xPx * 4 / 6, yPx * 8 / 13);
    MapDialogRect(&at);
    const int x = at.left, y = at.top;
    control->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (CWnd* spin = spinId ? GetDlgItem(int(spinId)) : nullptr)
      spin->SetWindowPos(nullptr, x + rect.Width(), y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  };
  place(IDC_COUNTER_STEP, IDC_COUNTER_STEP_SPIN, 290, 280);
  if (kind == Kind::Integer || kind == Kind::Decimal) place(IDC_COUNTER_START, IDC_COUNTER_START_SPIN, 290, 247);
  if (kind == Kind::Letter) place(IDC_COUNTER_LETTER, 0, 290, 247);
  CWnd* startLabel = GetDlgItem(IDC_COUNTER_START_LABEL);
  CWnd* stepLabel = GetDlgItem(IDC_COUNTER_STEP_LABEL);
  if (!startLabel || !stepLabel) return;
  CRect startRect, stepRect;
  startLabel->GetWindowRect(&startRect);
  stepLabel->GetWindowRect(&stepRect);
  // GetWindowRect gives screen coordinates, while a child window is positioned in the client area
  // of its parent.
  ScreenToClient(&startRect);
  ScreenToClient(&stepRect);
  // Both labels end at the same x: with the start label ending at 300 and a step label 80 wide,
  // the step label moves to 220.
  stepLabel->SetWindowPos(nullptr, startRect.right - stepRect.Width(), stepRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// ---- changes ------------------------------------------------------------------------

void CCounterInfoDlg::OnFormatChanged() {
  CComboBox& formats = FormatList();
  const int sel = formats.GetCurSel();
  CCounterItem* sequence = Sequence();
  if (sel < 0 || !sequence) return;
  const int previous = sequence->GetFormatType();
  const int format = int(formats.GetItemData(sel));
  sequence->SetFormatType(format);
  Repaint();
  if (KindOf() != Kind::Decimal) return;
  const int oldScale = DecimalScale(previous), newScale = DecimalScale(format);
  for (CSpinButtonCtrl* spin : {&m_stepSpin, &m_startSpin}) {
    const int pos = spin->GetPos32();
    // The value stays while the unit changes: 250 hundredths become 2500 thousandths, or 25
    // tenths. Going to fewer decimals drops digits, 255 becoming 25. The new range must come
    // before the position, or 2500 would be cut at the old end of 1000.
    const int moved = newScale >= oldScale ? pos * (newScale / oldScale) : pos / (oldScale / newScale);
    spin->SetRange32(0, newScale * 10);
    spin->SetPos32(moved);
  }
}

void CCounterInfoDlg::OnStepText(UINT code) {
  const std::string text = GetDlgItemText(IDC_COUNTER_STEP);
  CCounterItem* sequence = Sequence();
  if (!sequence) return;
  if (code == EN_UPDATE) {
    // Before a decimal step is shown: an empty text is no step.
    if (auto* decimal = dynamic_cast<CDoubleCounter*>(sequence)) decimal->SetStep(DecimalOf(text));
    return;
  }
  // For the whole-number kinds, a field emptied during typing leaves the last step in force.
  if (text.empty()) return;
  const int whole = std::atoi(text.c_str());
  if (auto* decimal = dynamic_cast<CDoubleCounter*>(sequence))
    decimal->SetStep(DecimalOf(text));
  else if (auto* integer = dynamic_cast<CIntCounter*>(sequence))
    integer->SetStep(whole);
  else if (auto* letter = dynamic_cast<CCharCounter*>(sequence))
    letter->SetStep(whole);
  else if (auto* date = dynamic_cast<CDateCounter*>(sequence))
    date->SetStep(whole);
  Repaint();
}

void CCounterInfoDlg::OnStartText() {
  const std::string text = GetDlgItemText(IDC_COUNTER_START);
  CCounterItem* sequence = Sequence();
  if (text.empty() || !sequence) return;
  if (auto* decimal = dynamic_cast<CDoubleCounter*>(sequence)) {
    // Start and current value are set together, so the counter stands at the new start at once;
    // the letter list and the date picker do the same.
    decimal->SetStartValue(DecimalOf(text));
    decimal->SetValue(DecimalOf(text));
  } else if (auto* integer = dynamic_cast<CIntCounter*>(sequence)) {
    integer->SetStartValue(std::atoi(text.c_str()));
    integer->SetValue(std::atoi(text.c_str()));
  } else if (auto* letter = dynamic_cast<CCharCounter*>(sequence)) {
    letter->SetStartChar(uint8_t(text[0]));
    letter->SetChar(uint8_t(text[0]));
  }
  Repaint();
}

// The answer says whether the id is one of these controls, not whether anything changed: a focus
// message from the step field also gives true.
bool CCounterInfoDlg::OnNumberCommand(UINT id, UINT code) {
  switch (id) {
    case IDC_TEXTFMT_FORMAT:
      if (code == CBN_SELCHANGE) OnFormatChanged();
      return true;
    case IDC_COUNTER_STEP:
      if (code == EN_CHANGE || code == EN_UPDATE) OnStepText(code);
      return true;
    case IDC_COUNTER_START:
      if (code == EN_CHANGE) OnStartText();
      return true;
    case IDC_COUNTER_LETTER: {
      auto* letter = dynamic_cast<CCharCounter*>(Sequence());
      const int sel = m_letterList.GetCurSel();
      if (code != CBN_SELCHANGE || !letter || sel < 0) return true;
      const auto c = uint8_t(m_letterList.GetItemData(sel));
      letter->SetStartChar(c);
      letter->SetChar(c);
      Repaint();
      return true;
    }
    default:
      return false;
  }
}

BOOL CCounterInfoDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || !Sequence()) return CTextObjectFormatDlg::OnNotify(wParam, lParam, result);
  if (header->code == DTN_DATETIMECHANGE && header->idFrom == IDC_COUNTER_DATE) {
    if (auto* date = dynamic_cast<CDateCounter*>(Sequence())) {
      const SYSTEMTIME& day = reinterpret_cast<const NMDATETIMECHANGE*>(lParam)->st;
      COleDateTime picked;
      // SetDate returns 0 for a valid date; another answer leaves the sequence untouched.
      if (picked.SetDate(day.wYear, day.wMonth, day.wDay) == 0) {
        date->SetStartDate(picked);
        date->SetDate(picked);
        Repaint();
      }
    }
    if (result) *result = 0;
    return TRUE;
  }
  if (header->code == UDN_DELTAPOS && (header->idFrom == IDC_COUNTER_STEP_SPIN || header->idFrom == IDC_COUNTER_START_SPIN)) {
    if (auto* decimal = dynamic_cast<CDoubleCounter*>(Sequence())) {
      const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
      const int format = decimal->GetFormatType();
      // The message comes before the position moves, so the new one is iPos plus iDelta: 250 and 1
      // with format 1 give 251 / 100, written as "2.51". Setting the text raises the field's own
      // change messages, through which OnStepText or OnStartText stores the value.
      const double value = double(change->iPos + change->iDelta) / DecimalScale(format);
      SetDlgItemText(header->idFrom == IDC_COUNTER_STEP_SPIN ? IDC_COUNTER_STEP : IDC_COUNTER_START,
                     DecimalText(value, DecimalsOf(format)));
    }
    if (result) *result = 0;
    return TRUE;
  }
  return CTextObjectFormatDlg::OnNotify(wParam, lParam, result);
}
