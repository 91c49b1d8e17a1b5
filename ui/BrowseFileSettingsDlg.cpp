/*
 * Lets the user set thumbnail size, spacing and two colours with sliders and colour pickers, with
 * a live preview of the size and the spacing. OnInitDialog carries the public members into the
 * controls, and ReadControls carries them back after each slider move, on OK and before saving.
 * The members therefore change while the dialog is still open, so a caller must use them only
 * after OK. Writing to the settings is a separate step behind its own button, which is enabled
 * only while there is a change to save.
 */
#include "ui/BrowseFileSettingsDlg.h"

#include <algorithm>

#include "platform/Settings.h"
#include "platform/StringTable.h"

IMPLEMENT_DYNAMIC(CBrowseFileSettingsDlg, CDialog)

namespace {

constexpr unsigned IDS_NO_FILL = 61527;
const kv::StringEntry kThumbSettingsTexts[] = {{IDS_NO_FILL, "Keine Füllung"}};
// Registers the text during static initialisation, so that OnInitDialog can load it by its id.
const kv::StringRegistrar kThumbSettingsTextsRegistrar(kThumbSettingsTexts);

// The sliders work in these pixel values, while the previews count from zero: 32 to 100 becomes 0
// to 68, and 20 to 50 becomes 0 to 30.
constexpr int kMinThumbPx = 32, kMaxThumbPx = 100;
constexpr int kMinSpacingPx = 20, kMaxSpacingPx = 50;
// Has to stay equal to the number the picker sends, or OnWndMsg misses the choice and the save
// button stays disabled.
constexpr UINT WM_COLOR_CHOSEN = WM_USER + 1004;  // from a colour picker: (colour, picker id)

const DialogTemplate kThumbSettingsTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    342,
    194,
    "Vorschaubilder Einstellungen",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "BUTTON", "Vorschaubildgröße", 7, 7, 160, 130, BS_GROUPBOX | WS_VISIBLE},
        {IDC_SIZE_PREVIEW, "STATIC", "", 17, 20, 110, 90, SS_LEFT | WS_VISIBLE},
        {IDC_THUMB_HEIGHT, TRACKBAR_CLASS, "", 132, 18, 24, 94, WS_TABSTOP | TBS_VERT | TBS_AUTOTICKS | WS_VISIBLE},
        {IDC_THUMB_WIDTH, TRACKBAR_CLASS, "", 14, 114, 116, 18, WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | WS_VISIBLE},
        {0xFFFF, "BUTTON", "Abstand", 175, 7, 160, 130, BS_GROUPBOX | WS_VISIBLE},
        {IDC_SPACING_PREVIEW, "STATIC", "", 185, 20, 110, 90, SS_LEFT | WS_VISIBLE},
        {IDC_SPACING_VERT, TRACKBAR_CLASS, "", 300, 18, 24, 94, WS_TABSTOP | TBS_VERT | WS_VISIBLE},
        {IDC_SPACING_HORZ, TRACKBAR_CLASS, "", 182, 114, 116, 18, WS_TABSTOP | TBS_HORZ | WS_VISIBLE},
        {0xFFFF, "STATIC", "Hintergrund-Farbe:", 7, 147, 70, 8, SS_LEFT | WS_VISIBLE},
        {IDC_THUMB_BKCOLOR, "BUTTON", "", 80, 144, 50, 14, WS_TABSTOP | WS_VISIBLE},
        {0xFFFF, "STATIC", "Text-Farbe:", 7, 166, 70, 8, SS_LEFT | WS_VISIBLE},
        {IDC_THUMB_TEXTCOLOR, "BUTTON", "", 80, 163, 50, 14, WS_TABSTOP | WS_VISIBLE},
        {IDC_SAVE_THUMB_SETTINGS, "BUTTON", "Einstellungen speichern", 145, 173, 90, 14,
         WS_TABSTOP | BS_PUSHBUTTON | WS_VISIBLE},
        {IDOK, "BUTTON", "OK", 241, 173, 45, 14, WS_TABSTOP | BS_DEFPUSHBUTTON | WS_VISIBLE},
        {IDCANCEL, "BUTTON", "Abbrechen", 290, 173, 45, 14, WS_TABSTOP | BS_PUSHBUTTON | WS_VISIBLE},
    }};
const kv::DialogTemplateRegistration kThumbSettingsRegistration(IDD_BROWSE_SETTINGS, kThumbSettingsTemplate);

}  // namespace

// The colours have no initialiser in the class and get theirs here. The four sizes start at 0,
// which OnInitDialog raises to 32 and 20 if the caller sets nothing.
CBrowseFileSettingsDlg::CBrowseFileSettingsDlg(CWnd* parent)
    : CDialog(IDD_BROWSE_SETTINGS, parent), m_crBackground(GetSysColor(COLOR_WINDOW)), m_crText(GetSysColor(COLOR_WINDOWTEXT)) {}

void CBrowseFileSettingsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_THUMB_WIDTH, m_ThumbWidth);
  DDX_Control(dx, IDC_THUMB_HEIGHT, m_ThumbHeight);
  DDX_Control(dx, IDC_SPACING_HORZ, m_HorzSpacing);
  DDX_Control(dx, IDC_SPACING_VERT, m_VertSpacing);
  DDX_Control(dx, IDC_SIZE_PREVIEW, m_SizePreview);
  DDX_Control(dx, IDC_SPACING_PREVIEW, m_SpacingPreview);
  DDX_Control(dx, IDC_THUMB_BKCOLOR, m_BackgroundPicker);
  DDX_Control(dx, IDC_THUMB_TEXTCOLOR, m_TextPicker);
}

BOOL CBrowseFileSettingsDlg::OnInitDialog() {
  // Must come first: the base runs DoDataExchange, which attaches the control members used below
  // to their windows.
  CDialog::OnInitDialog();
  m_SizePreview.LoadPattern();
  m_SpacingPreview.LoadPattern();
  // Clamping writes to the public members themselves, so sliders, previews and members start out
  // equal; a stored width of 150 becomes 100.
  m_nThumbWidth = std::clamp(m_nThumbWidth, kMinThumbPx, kMaxThumbPx);
  m_nThumbHeight = std::clamp(m_nThumbHeight, kMinThumbPx, kMaxThumbPx);
  m_nHorzSpacing = std::clamp(m_nHorzSpacing, kMinSpacingPx, kMaxSpacingPx);
  m_nVertSpacing = std::clamp(m_nVertSpacing, kMinSpacingPx, kMaxSpacingPx);
  struct Bar {
    CSliderCtrl& bar;
    int low, high, page, value;
  } bars[] = {
      {m_ThumbWidth, kMinThumbPx, kMaxThumbPx, 17, m_nThumbWidth},
      {m_ThumbHeight, kMinThumbPx, kMaxThumbPx, 17, m_nThumbHeight},
      {m_HorzSpacing, kMinSpacingPx, kMaxSpacingPx, 3, m_nHorzSpacing},
      {m_VertSpacing, kMinSpacingPx, kMaxSpacingPx, 3, m_nVertSpacing},
  };
  for (Bar& b : bars) {
    // The range has to be set before the position, since a trackbar limits its position to the
    // current range.
    b.bar.SetRange(b.low, b.high);
    b.bar.SetPageSize(b.page);
    b.bar.SetPos(b.value);
  }
  m_SizePreview.SetHorzMax(kMaxThumbPx - kMinThumbPx);
  m_SizePreview.SetVertMax(kMaxThumbPx - kMinThumbPx);
  m_SizePreview.SetHorzValue(m_nThumbWidth - kMinThumbPx);
  m_SizePreview.SetVertValue(m_nThumbHeight - kMinThumbPx);
  m_SpacingPreview.SetMode(2);
  m_SpacingPreview.SetHorzMax(kMaxSpacingPx - kMinSpacingPx);
  m_SpacingPreview.SetVertMax(kMaxSpacingPx - kMinSpacingPx);
  m_SpacingPreview.SetHorzValue(m_nHorzSpacing - kMinSpacingPx);
  m_SpacingPreview.SetVertValue(m_nVertSpacing - kMinSpacingPx);
  const std::string noFill = kv::LoadString(IDS_NO_FILL);
  m_BackgroundPicker.SetDefaultText(noFill.c_str());
  m_BackgroundPicker.SetColor(m_crBackground);
  m_TextPicker.SetColor(m_crText);
  // Nothing differs from the caller's values yet; OnTrackBar and OnWndMsg enable the button on the
  // first change.
  GetDlgItem(IDC_SAVE_THUMB_SETTINGS)->EnableWindow(FALSE);
  return TRUE;
}

void CBrowseFileSettingsDlg::OnOK() {
  // The controls are read before the base closes the dialog. The values go to the caller through
  // the members and are not written to the settings.
  ReadControls();
  CDialog::OnOK();
}

void CBrowseFileSettingsDlg::ReadControls() {
  m_nThumbWidth = m_ThumbWidth.GetPos();
  m_nThumbHeight = m_ThumbHeight.GetPos();
  m_nHorzSpacing = m_HorzSpacing.GetPos();
  m_nVertSpacing = m_VertSpacing.GetPos();
  m_crBackground = m_BackgroundPicker.GetColor();
  m_crText = m_TextPicker.GetColor();
}

// Takes over a slider move. All controls are read first, then the slider that moved decides the
// other side of the square: height dragged to 60 while width is 40 sets both to 60, and the
// preview gets 60 - 32 = 28. A different width and height passed in by the caller thus last until
// the first move of either size slider.
void CBrowseFileSettingsDlg::OnTrackBar(CWnd* bar) {
  // Null means the message came from a scroll bar of the window itself and not from a control.
  if (!bar) return;
  ReadControls();
  const int id = bar->GetDlgCtrlID();
  if (id == IDC_THUMB_WIDTH || id == IDC_THUMB_HEIGHT) {
    // Thumbnails stay square.
    if (id == IDC_THUMB_HEIGHT)
      m_nThumbWidth = m_nThumbHeight;
    else
      m_nThumbHeight = m_nThumbWidth;
    m_ThumbWidth.SetPos(m_nThumbWidth);
    m_ThumbHeight.SetPos(m_nThumbHeight);
    m_SizePreview.SetHorzValue(m_nThumbWidth - kMinThumbPx);
    m_SizePreview.SetVertValue(m_nThumbHeight - kMinThumbPx);
    m_SizePreview.Invalidate();
    // Repaints at once, so that the preview keeps up while the slider is being dragged.
    m_SizePreview.UpdateWindow();
  } else if (id == IDC_SPACING_HORZ || id == IDC_SPACING_VERT) {
    m_SpacingPreview.SetHorzValue(m_nHorzSpacing - kMinSpacingPx);
    m_SpacingPreview.SetVertValue(m_nVertSpacing - kMinSpacingPx);
    m_SpacingPreview.Invalidate();
    m_SpacingPreview.UpdateWindow();
  } else {
    // A control other than the four sliders leaves the save button as it is.
    return;
  }
  GetDlgItem(IDC_SAVE_THUMB_SETTINGS)->EnableWindow(TRUE);
}

void CBrowseFileSettingsDlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // The handler's parameter type says scroll bar, but the sender is a slider, so it is used only
  // as a CWnd.
  OnTrackBar(reinterpret_cast<CWnd*>(bar));
  CDialog::OnHScroll(code, pos, bar);
}

void CBrowseFileSettingsDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  OnTrackBar(reinterpret_cast<CWnd*>(bar));
  CDialog::OnVScroll(code, pos, bar);
}

BOOL CBrowseFileSettingsDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // wParam is not used; the colour is fetched from the picker named by lParam, so the member and
  // the control agree.
  if (message == WM_COLOR_CHOSEN) {
    if (lParam == IDC_THUMB_BKCOLOR) m_crBackground = m_BackgroundPicker.GetColor();
    if (lParam == IDC_THUMB_TEXTCOLOR) m_crText = m_TextPicker.GetColor();
    GetDlgItem(IDC_SAVE_THUMB_SETTINGS)->EnableWindow(TRUE);
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

BOOL CBrowseFileSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The notification code is checked as well, because a button can send others with the same id.
  // OK and Cancel go on to the base.
  if (LOWORD(wParam) == IDC_SAVE_THUMB_SETTINGS && HIWORD(wParam) == BN_CLICKED) {
    SaveSettings();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Writes the current control values under m_strSection, which the caller must have set beforehand.
// The dialog stays open, and a later Cancel does not take the saved values back.
void CBrowseFileSettingsDlg::SaveSettings() {
  ReadControls();
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  settings.WriteProfileInt(m_strSection, "thumbcx", m_nThumbWidth);
  settings.WriteProfileInt(m_strSection, "thumbcy", m_nThumbHeight);
  settings.WriteProfileInt(m_strSection, "spacingcx", m_nHorzSpacing);
  settings.WriteProfileInt(m_strSection, "spacingcy", m_nVertSpacing);
  // The settings hold signed integers. A colour with its top bit set is stored as a negative
  // number and gives the same bits when cast back to COLORREF.
  settings.WriteProfileInt(m_strSection, "bkcolor", int(m_crBackground));
  settings.WriteProfileInt(m_strSection, "textcolor", int(m_crText));
  GetDlgItem(IDC_SAVE_THUMB_SETTINGS)->EnableWindow(FALSE);
}
