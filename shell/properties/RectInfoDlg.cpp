/*
 * Runs the modal dialog for an object's contour, fill and rotation. The constructor copies the
 * object's values into members, OnInitDialog puts them into the controls, and OnCommand updates
 * the members as the user clicks; the object itself is not written here. Colours and the effect
 * type live in members only, while the no-fill check, the width and the rotation pass through
 * DoDataExchange. A colour can also come from one of two eye droppers, which report it by a
 * message caught in OnWndMsg. The rotation is not taken from the object: SetRotation has to supply
 * it before the dialog runs.
 */
#include "shell/properties/RectInfoDlg.h"

#include "editor/FillEffect.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawRect.h"
#include "platform/ui/CommonDialogs.h"
#include "shell/properties/FillEffectsDlg.h"
#include "shell/properties/TextFormatDialog.h"

IMPLEMENT_DYNAMIC(CRectInfoDlg, CDialog)

namespace {

constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;

// Item order matters. The width spin has UDS_AUTOBUDDY and takes the control before it as its
// buddy, so it must stay directly after the width edit; the rotation spin lacks that style and
// gets its buddy in OnInitDialog. The two radio buttons form one group because the first carries
// WS_GROUP and no item up to the second does. UDS_NOTHOUSANDS keeps separators out of rotations of
// 1000 and more.
const DialogTemplate kRectInfoTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    194,
    143,
    "Eigenschaften",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "BUTTON", "Kontur", 7, 7, 180, 38, BS_GROUPBOX | WS_VISIBLE},
        {0xFFFF, "STATIC", "Stärke", 14, 21, 28, 8, kLabel},
        {IDC_RECTINFO_WIDTH, "EDIT", "", 44, 19, 30, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_RECTINFO_WIDTH_SPIN, UPDOWN_CLASS, "", 74, 19, 10, 12,
         UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS | WS_VISIBLE},
        {IDC_RECTINFO_LINE_COLOR, "BUTTON", "Konturfarbe", 96, 18, 60, 14, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {IDC_RECTINFO_LINE_DROPPER, "BUTTON", "Eye dropper", 162, 17, 16, 16, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "BUTTON", "Füllung", 7, 49, 180, 52, BS_GROUPBOX | WS_VISIBLE},
        {IDC_RECTINFO_NO_FILL, "BUTTON", "Keine", 14, 61, 50, 10, BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP},
        {IDC_RECTINFO_PLAIN_FILL, "BUTTON", "Füllfarbe", 14, 73, 60, 10,
         BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE | WS_TABSTOP},
        {IDC_RECTINFO_FILL_COLOR, "BUTTON", "Füllfarbe", 96, 71, 60, 14, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {IDC_RECTINFO_FILL_DROPPER, "BUTTON", "Eye dropper", 162, 70, 16, 16, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {IDC_RECTINFO_EFFECT_FILL, "BUTTON", "Effekt", 14, 87, 60, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
        {IDC_RECTINFO_CHOOSE_EFFECT, "BUTTON", "Auswählen...", 96, 85, 60, 14, kButton},
        {1061, "STATIC", "Drehung:", 7, 108, 36, 8, kLabel},
        {IDC_RECTINFO_ROTATION, "EDIT", "", 44, 106, 30, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_RECTINFO_ROTATION_SPIN, UPDOWN_CLASS, "", 74, 106, 10, 12,
         UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE},
        {IDC_RECTINFO_UNIT, "STATIC", "( 1 Einheit = 0.1° )", 90, 108, 97, 8, kLabel},
        {IDOK, "BUTTON", "OK", 76, 122, 54, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDCANCEL, "BUTTON", "Abbrechen", 133, 122, 54, 14, kButton},
    }};
const kv::DialogTemplateRegistration kRectInfoRegistration(IDD_RECT_INFO, kRectInfoTemplate);

}  // namespace

CRectInfoDlg::CRectInfoDlg(CDrawObj* object, CWnd* parent) : CDialog(&kRectInfoTemplate, parent) {
  m_nIDTemplate = IDD_RECT_INFO;
  // Without an object the member defaults stay: filled, width 0, black colours, effect type 0.
  if (!object) return;
  m_bNoFill = object->IsFilled() ? 0 : 1;
  m_nContourWidth = object->GetBorderWidth();
  m_lineColor = object->GetLineColor();
  m_fillColor = object->GetFillColor();
  const CFillEffectData& effect = object->GetFillEffect();
  m_nEffectType = effect.type;
  m_effectColor1 = effect.color1;
  m_effectColor2 = effect.color2;
  // Only a CDrawRect that is not a line can have its rotation edited; a line and every other kind
  // of object get it locked.
  if (auto* shape = dynamic_cast<CDrawRect*>(object)) {
    m_bLine = shape->IsLine();
    m_bRotationLocked = shape->IsLine();
  } else {
    m_bRotationLocked = true;
  }
}

CRectInfoDlg::~CRectInfoDlg() = default;

// The limits repeat those given to the spins in OnInitDialog; change both places together, or
// typed values and arrow clicks would obey different ranges. Colours and the radio choice are not
// exchanged, because their handlers write the members directly.
void CRectInfoDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_RECTINFO_WIDTH_SPIN, m_widthSpin);
  DDX_Control(dx, IDC_RECTINFO_ROTATION_SPIN, m_rotationSpin);
  DDX_Control(dx, IDC_RECTINFO_LINE_COLOR, m_lineColorButton);
  DDX_Control(dx, IDC_RECTINFO_FILL_COLOR, m_fillColorButton);
  DDX_Control(dx, IDC_RECTINFO_FILL_DROPPER, m_fillDropper.Button());
  DDX_Control(dx, IDC_RECTINFO_LINE_DROPPER, m_lineDropper.Button());
  DDX_Check(dx, IDC_RECTINFO_NO_FILL, m_bNoFill);
  DDX_Text(dx, IDC_RECTINFO_WIDTH, m_nContourWidth);
  DDV_MinMaxInt(dx, m_nContourWidth, 0, 100);
  DDX_Text(dx, IDC_RECTINFO_ROTATION, m_nRotation);
  DDV_MinMaxInt(dx, m_nRotation, 0, kv::textformat::RotationToUser(3599));
}

// Derives the enabled states from m_bNoFill, m_bLine and m_nEffectType, so callers update those
// first. A filled shape with type 0 gets the colour button and a disabled effect button; with type
// 2 it is the reverse. For a line even the no-fill box is disabled.
void CRectInfoDlg::EnableFillControls() {
  const bool fill = !m_bNoFill && !m_bLine;
  GetDlgItem(IDC_RECTINFO_NO_FILL)->EnableWindow(!m_bLine);
  GetDlgItem(IDC_RECTINFO_PLAIN_FILL)->EnableWindow(fill);
  GetDlgItem(IDC_RECTINFO_EFFECT_FILL)->EnableWindow(fill);
  m_fillColorButton.EnableWindow(fill && m_nEffectType == 0);
  GetDlgItem(IDC_RECTINFO_CHOOSE_EFFECT)->EnableWindow(fill && m_nEffectType != 0);
}

BOOL CRectInfoDlg::OnInitDialog() {
  m_bFilling = true;
  // The base call runs the first data exchange, which attaches the control members; the ranges,
  // colours and droppers set below need that.
  CDialog::OnInitDialog();
  // The range comes before the position, because a spin limits its position to its current range.
  m_widthSpin.SetRange32(0, 100);
  m_widthSpin.SetPos32(m_nContourWidth);
  m_fillColorButton.SetColor(m_fillColor);
  m_lineColorButton.SetColor(m_lineColor);
  CheckRadioButton(IDC_RECTINFO_PLAIN_FILL, IDC_RECTINFO_EFFECT_FILL,
                   m_nEffectType == 0 ? IDC_RECTINFO_PLAIN_FILL : IDC_RECTINFO_EFFECT_FILL);
  EnableFillControls();
  m_rotationSpin.SetBuddy(GetDlgItem(IDC_RECTINFO_ROTATION));
  m_rotationSpin.SetRange32(0, kv::textformat::RotationToUser(3599));
  // Locking only blocks input: the rotation given by SetRotation is still shown.
  if (m_bRotationLocked) {
    GetDlgItem(IDC_RECTINFO_ROTATION)->EnableWindow(FALSE);
    m_rotationSpin.EnableWindow(FALSE);
  }
  SetDlgItemText(IDC_RECTINFO_UNIT, kv::textformat::RotationUnitNote());
  m_fillDropper.Init();
  m_lineDropper.Init();
  // This writes the rotation text, which sends EN_CHANGE. The flag is cleared only afterwards, or
  // OnCommand would read the controls back in the middle of the fill.
  UpdateData(FALSE);
  m_bFilling = false;
  return TRUE;
}

void CRectInfoDlg::OnDestroy() {
  // The droppers are shut down before the base class handles the destruction, while this window
  // still exists.
  m_lineDropper.OnDestroy(this);
  m_fillDropper.OnDestroy(this);
  CDialog::OnDestroy();
}

// The colour is a reference to the member that belongs to the button, so both change together on
// OK and both stay as they were on cancel. UpdateWindow repaints the button at once instead of
// waiting for the next paint.
void CRectInfoDlg::ChooseColor(CColorButton& button, COLORREF& color) {
  CColorDialog dialog(color, 0, this);
  if (dialog.DoModal() != IDOK) return;
  color = dialog.GetColor();
  button.SetColor(color);
  button.Invalidate();
  button.UpdateWindow();
}

// The other dropper goes off first, so that at most one is active and OnPickedColor can tell which
// colour is meant.
void CRectInfoDlg::OnDropperClicked(CEyeDropperSwitch& clicked, CEyeDropperSwitch& other) {
  other.SwitchOff();
  clicked.OnClicked(this);
}

// The active dropper decides the target; a colour that arrives while neither is active is dropped.
void CRectInfoDlg::OnPickedColor(COLORREF color) {
  if (m_fillDropper.IsActive()) {
    m_fillColor = color;
    m_fillColorButton.SetColor(color);
    m_fillColorButton.Invalidate();
  } else if (m_lineDropper.IsActive()) {
    m_lineColor = color;
    m_lineColorButton.SetColor(color);
    m_lineColorButton.Invalidate();
  }
}

BOOL CRectInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // The spin writes its position into the edit, so arrow clicks arrive here just like typing.
  if (code == EN_CHANGE && id == IDC_RECTINFO_ROTATION) {
    if (!m_bFilling) UpdateData(TRUE);
    return TRUE;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case IDC_RECTINFO_NO_FILL:
      // The automatic check box has already flipped itself; reading it back brings m_bNoFill up to
      // date before the states are derived from it.
      UpdateData(TRUE);
      EnableFillControls();
      return TRUE;
    case IDC_RECTINFO_PLAIN_FILL:
      m_nEffectType = 0;
      EnableFillControls();
      return TRUE;
    case IDC_RECTINFO_EFFECT_FILL:
      // Type 0 means the plain colour, so it becomes 1, while another type such as 3 is kept.
      // Choosing the plain fill stores 0, so going from 3 to plain and back ends at 1; the effect
      // colours survive.
      if (m_nEffectType == 0 || m_nEffectType == 1) m_nEffectType = 1;
      EnableFillControls();
      return TRUE;
    case IDC_RECTINFO_CHOOSE_EFFECT: {
      CFillEffectsDlg dialog(m_nEffectType, m_effectColor1, m_effectColor2, nullptr);
      if (dialog.DoModal() == IDOK) {
        m_nEffectType = dialog.GetType();
        m_effectColor1 = dialog.GetColor1();
        m_effectColor2 = dialog.GetColor2();
      }
      return TRUE;
    }
    case IDC_RECTINFO_LINE_COLOR: ChooseColor(m_lineColorButton, m_lineColor); return TRUE;
    case IDC_RECTINFO_FILL_COLOR: ChooseColor(m_fillColorButton, m_fillColor); return TRUE;
    case IDC_RECTINFO_FILL_DROPPER: OnDropperClicked(m_fillDropper, m_lineDropper); return TRUE;
    case IDC_RECTINFO_LINE_DROPPER: OnDropperClicked(m_lineDropper, m_fillDropper); return TRUE;
    // OK and Abbrechen also send BN_CLICKED and reach the base class here.
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL CRectInfoDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_EYEDROPPER_COLOR) {
    OnPickedColor(COLORREF(lParam));
    if (result) *result = 0;
    return TRUE;
  }
  // Both droppers must see each message, so the first result is stored instead of being joined by
  // a short-circuit that could skip the second call. The base class gets the message only if
  // neither handled it.
  const bool idle = m_fillDropper.HandleDialogMessage(message, result);
  if (m_lineDropper.HandleDialogMessage(message, result) || idle) return TRUE;
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}
