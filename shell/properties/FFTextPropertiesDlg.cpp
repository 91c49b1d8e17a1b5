#include "shell/properties/FFTextPropertiesDlg.h"

#include "pageobjects/DrawObjView.h"
#include "pageobjects/DrawRoundText.h"
#include "shell/properties/TextObjectFormatDlg.h"

IMPLEMENT_DYNCREATE(CFFTextPropertiesDlg, CDialog)

namespace {

constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;

const DialogTemplate kRoundTextTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    250,
    160,
    "Rund Text-Eigenschaften",
    "MS Sans Serif",
    8,
    {
        {IDC_TEXTFMT_TEXT, "EDIT", "", 7, 7, 236, 40,
         ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {1127, "STATIC", "Schriftname", 7, 54, 110, 8, kLabel},
        {IDC_TEXTFMT_FACE, "COMBOBOX", "", 7, 64, 110, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {1129, "STATIC", "Schriftgröße", 122, 54, 50, 8, kLabel},
        {IDC_TEXTFMT_SIZE, "COMBOBOX", "", 122, 64, 40, 120, CBS_DROPDOWN | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {IDC_ROUNDTEXT_COLOR, "BUTTON", "", 167, 64, 30, 13, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {IDC_TEXTFMT_EYEDROPPER, "BUTTON", "Eye dropper", 201, 62, 16, 16, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Drehung", 7, 84, 50, 8, kLabel},
        {IDC_TEXTFMT_ROTATION, "EDIT", "", 7, 94, 40, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_TEXTFMT_ROTATION_SPIN, UPDOWN_CLASS, "", 47, 94, 10, 12,
         UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE},
        {IDC_ROUNDTEXT_ORIENTATION, "BUTTON", "Orientation", 72, 95, 70, 10, kCheck},
        {1130, "BUTTON", "Stil", 160, 84, 83, 46, BS_GROUPBOX | WS_VISIBLE},
        {IDC_TEXTFMT_BOLD, "BUTTON", "Fett", 166, 94, 70, 10, kCheck | WS_GROUP},
        {IDC_TEXTFMT_ITALIC, "BUTTON", "Kursiv", 166, 106, 70, 10, kCheck},
        {IDC_TEXTFMT_UNDERLINE, "BUTTON", "Unterstrichen", 166, 118, 70, 10, kCheck},
        {IDC_TEXTFMT_PREVIEW, "BUTTON", "Vorschau", 7, 118, 60, 10, kCheck},
        {IDOK, "BUTTON", "OK", 129, 139, 55, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDCANCEL, "BUTTON", "Abbrechen", 188, 139, 55, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
    }};
const kv::DialogTemplateRegistration kRoundTextRegistration(IDD_ROUNDTEXT_PROPERTIES, kRoundTextTemplate);

}  // namespace

CFFTextPropertiesDlg::CFFTextPropertiesDlg(CDrawText* object, CWnd* view)
    : CDialog(&kRoundTextTemplate, view), m_pObject(object), m_pView(dynamic_cast<kv::DrawObjView*>(view)) {
  m_nIDTemplate = IDD_ROUNDTEXT_PROPERTIES;
}

CFFTextPropertiesDlg::CFFTextPropertiesDlg(CWnd* parent) : CFFTextPropertiesDlg(nullptr, parent) {}

CFFTextPropertiesDlg::~CFFTextPropertiesDlg() = default;

void CFFTextPropertiesDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_ROUNDTEXT_COLOR, m_colorPicker);
  DDX_Control(dx, IDC_TEXTFMT_ROTATION_SPIN, m_rotationSpin);
  DDX_Control(dx, IDC_TEXTFMT_SIZE, m_sizeList);
  DDX_Control(dx, IDC_TEXTFMT_FACE, m_faceList);
  DDX_Control(dx, IDC_TEXTFMT_EYEDROPPER, m_eyeDropper.Button());
  DDX_Text(dx, IDC_TEXTFMT_TEXT, m_strText);
  DDX_Check(dx, IDC_ROUNDTEXT_ORIENTATION, m_bOrientation);
  kv::textformat::ExchangeFormatValues(dx, m_bBold, m_bItalic, m_bUnderline, m_bPreview, m_strFontSize, m_nRotation);
}

BOOL CFFTextPropertiesDlg::OnInitDialog() {
  m_bFilling = true;
  CDialog::OnInitDialog();
  kv::textformat::FillFaceNames(m_faceList);
  m_sizeList.LimitText(3);
  if (m_pObject) {
    const LOGFONT font = *m_pObject->GetLogFont();
    kv::textformat::FillSizeList(m_sizeList, font.lfHeight);
    m_strFontSize = kv::textformat::MeasuredSizeText(font);
    m_faceList.SetCurSel(m_faceList.FindStringExact(-1, font.lfFaceName));
    int pos = 0;
    std::string text;
    m_pObject->GetPlainText(text);
    m_strText = kv::textformat::TextForEdit(text, pos);
    m_bBold = font.lfWeight == 700 ? 1 : 0;
    m_bItalic = font.lfItalic ? 1 : 0;
    m_bUnderline = font.lfUnderline ? 1 : 0;
    if (auto* round = dynamic_cast<CDrawRoundText*>(m_pObject)) m_bOrientation = round->GetOrientation() ? 1 : 0;
    m_colorPicker.SetColor(m_pObject->GetTextColor());
    m_nRotation = kv::textformat::RotationToUser(font.lfEscapement);
    kv::textformat::InitRotationSpin(this, m_rotationSpin);
  }
  m_eyeDropper.Init();
  UpdateData(FALSE);
  m_bFilling = false;
  return TRUE;
}

void CFFTextPropertiesDlg::OnDestroy() {
  m_eyeDropper.OnDestroy(this);
  CDialog::OnDestroy();
}

void CFFTextPropertiesDlg::Refresh() {
  if (m_bPreview && m_pView && m_pObject) m_pView->InvalidateDrawObj(m_pObject);
}

void CFFTextPropertiesDlg::ApplySize(const std::string& text) {
  m_pObject->SetFontHeight(kv::textformat::HeightOfSizeText(text));
  Refresh();
}

// Rotation and colour reach the object whether or not "Vorschau" is on (else OK would
// drop them); "Vorschau" only decides the repaint.
void CFFTextPropertiesDlg::ApplyColor(COLORREF color) {
  Refresh();
  m_pObject->SetTextColor(color);
  Refresh();
}

BOOL CFFTextPropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (!m_pObject || m_bFilling || id == IDOK || id == IDCANCEL) return CDialog::OnCommand(wParam, lParam);
  switch (code) {
    case EN_CHANGE:
      if (id == IDC_TEXTFMT_TEXT) {
        UpdateData(TRUE);
        int pos = 0;
        m_pObject->SetText(kv::textformat::TextFromEdit(m_strText, pos));
        Refresh();
        return TRUE;
      }
      if (id == IDC_TEXTFMT_ROTATION) {
        if (!UpdateData(TRUE)) return TRUE;
        Refresh();
        m_pObject->SetAngle(kv::textformat::RotationFromUser(m_nRotation));
        Refresh();
        return TRUE;
      }
      break;
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE:
      if (id == IDC_TEXTFMT_FACE && code == CBN_SELCHANGE) {
        const int sel = m_faceList.GetCurSel();
        if (sel >= 0) m_pObject->SetFaceName(m_faceList.GetLBText(sel));
        Refresh();
        return TRUE;
      }
      if (id == IDC_TEXTFMT_SIZE) {
        if (std::string size; kv::textformat::SizeTextOf(m_sizeList, code, size)) ApplySize(size);
        return TRUE;
      }
      break;
    case BN_CLICKED:
      switch (id) {
        case IDC_TEXTFMT_BOLD:
        case IDC_TEXTFMT_ITALIC:
        case IDC_TEXTFMT_UNDERLINE:
          UpdateData(TRUE);
          if (id == IDC_TEXTFMT_BOLD) m_pObject->SetBold(m_bBold != 0);
          if (id == IDC_TEXTFMT_ITALIC) m_pObject->SetItalic(m_bItalic != 0);
          if (id == IDC_TEXTFMT_UNDERLINE) m_pObject->SetUnderline(m_bUnderline != 0);
          Refresh();
          return TRUE;
        case IDC_TEXTFMT_PREVIEW:
          UpdateData(TRUE);
          Refresh();
          return TRUE;
        case IDC_ROUNDTEXT_COLOR:
          UpdateData(TRUE);
          ApplyColor(m_colorPicker.GetColor());
          return TRUE;
        case IDC_ROUNDTEXT_ORIENTATION:
          UpdateData(TRUE);
          if (auto* round = dynamic_cast<CDrawRoundText*>(m_pObject)) round->SetOrientation(m_bOrientation != 0);
          Refresh();
          return TRUE;
        case IDC_TEXTFMT_EYEDROPPER:
          m_eyeDropper.OnClicked(this);
          return TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CFFTextPropertiesDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PICKER_SELENDOK && m_pObject) {
    m_pObject->SetTextColor(m_colorPicker.GetColor());
    Refresh();
    if (result) *result = 0;
    return TRUE;
  }
  if (message == WM_EYEDROPPER_COLOR) {
    if (m_eyeDropper.IsActive()) {
      m_pickedColor = COLORREF(lParam);
      m_colorPicker.SetColor(m_pickedColor);
      m_colorPicker.Invalidate();
      m_colorPicker.UpdateWindow();
      if (m_pObject) {
        UpdateData(TRUE);
        ApplyColor(m_pickedColor);
      }
    }
    if (result) *result = 0;
    return TRUE;
  }
  if (m_eyeDropper.HandleDialogMessage(message, result)) return TRUE;
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}
