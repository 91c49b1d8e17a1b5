#include "shell/properties/UserDataInfoDlg.h"

#include "albums/UserData.h"
#include "pageobjects/DrawObjView.h"
#include "pageobjects/DrawUserData.h"
#include "platform/StringTable.h"
#include "shell/properties/TextObjectFormatDlg.h"
#include "ui/ColorPopup.h"

IMPLEMENT_SERIAL(CUserDataInfoDlg, CDialog, 0)

namespace {

constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;

const DialogTemplate kUserDataInfoTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    340,
    170,
    "Attribut Info",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "STATIC", "Name:", 7, 9, 30, 8, kLabel},
        {IDC_USERDATA_NAME, "STATIC", "", 40, 9, 293, 8, SS_CENTER | WS_VISIBLE},
        {1127, "STATIC", "Schriftname", 7, 24, 110, 8, kLabel},
        {IDC_TEXTFMT_FACE, "COMBOBOX", "", 7, 34, 110, 120, kDropList | CBS_SORT},
        {1129, "STATIC", "Schriftgröße", 122, 24, 50, 8, kLabel},
        {IDC_TEXTFMT_SIZE, "COMBOBOX", "", 122, 34, 40, 120, CBS_DROPDOWN | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {IDC_TEXTFMT_COLOR, "BUTTON", "", 167, 34, 30, 13, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {IDC_TEXTFMT_EYEDROPPER, "BUTTON", "Eye dropper", 201, 32, 16, 16, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Horizontal ausrichten", 230, 24, 103, 8, kLabel},
        {IDC_TEXTFMT_HALIGN, "COMBOBOX", "", 230, 34, 103, 60, kDropList},
        {0xFFFF, "STATIC", "Vertikal ausrichten", 230, 50, 103, 8, kLabel},
        {IDC_TEXTFMT_VALIGN, "COMBOBOX", "", 230, 60, 103, 60, kDropList},
        {0xFFFF, "STATIC", "Drehung", 7, 50, 50, 8, kLabel},
        {IDC_TEXTFMT_ROTATION, "EDIT", "", 7, 60, 40, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_TEXTFMT_ROTATION_SPIN, UPDOWN_CLASS, "Spin1", 47, 60, 10, 12,
         UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE},
        {IDC_TEXTFMT_FITTED, "BUTTON", "Angepasst", 122, 61, 70, 10, kCheck},
        {1133, "BUTTON", "Effekte", 7, 80, 70, 60, BS_GROUPBOX | WS_VISIBLE},
        {IDC_TEXTFMT_NO_EFFECT, "BUTTON", "kein Effekt", 11, 90, 62, 10, kRadio | WS_GROUP | WS_TABSTOP},
        {IDC_TEXTFMT_SHADOW, "BUTTON", "Schatten", 11, 102, 62, 10, kRadio},
        {IDC_TEXTFMT_RELIEF, "BUTTON", "Relief", 11, 114, 62, 10, kRadio},
        {IDC_TEXTFMT_ENGRAVED, "BUTTON", "Graviert", 11, 126, 62, 10, kRadio},
        {1130, "BUTTON", "Stil", 82, 80, 75, 46, BS_GROUPBOX | WS_VISIBLE},
        {IDC_TEXTFMT_BOLD, "BUTTON", "Fett", 86, 90, 66, 10, kCheck | WS_GROUP},
        {IDC_TEXTFMT_ITALIC, "BUTTON", "Kursiv", 86, 102, 66, 10, kCheck},
        {IDC_TEXTFMT_UNDERLINE, "BUTTON", "Unterstrichen", 86, 114, 66, 10, kCheck},
        {IDC_USERDATA_SEPARATOR_LABEL, "STATIC", "Trennzeichen", 164, 82, 60, 8, kLabel},
        {IDC_USERDATA_SEPARATOR, "COMBOBOX", "", 164, 92, 60, 120, kDropList},
        {IDC_TEXTFMT_PREVIEW, "BUTTON", "Vorschau", 7, 150, 60, 10, kCheck},
        {IDOK, "BUTTON", "OK", 213, 149, 58, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDCANCEL, "BUTTON", "Abbrechen", 275, 149, 58, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
    }};
const kv::DialogTemplateRegistration kUserDataInfoRegistration(IDD_USERDATA_INFO, kUserDataInfoTemplate);

constexpr UINT kEffectButtons[] = {IDC_TEXTFMT_NO_EFFECT, IDC_TEXTFMT_SHADOW, IDC_TEXTFMT_RELIEF, IDC_TEXTFMT_ENGRAVED};
constexpr int kEffectValues[] = {0, 1, 4, 8};

struct Separator {
  const char* shown;
  char character;
};
constexpr Separator kSeparators[] = {{"<Space>", ' '}, {",", ','}, {";", ';'},  {"-", '-'}, {"_", '_'},
                                     {"+", '+'},       {"=", '='}, {"\\", '\\'}, {"/", '/'}};

void SetUserDataDialogOpen(CWnd* owner, bool open) { static_cast<CUserDataInfoDlg*>(owner)->BlockOk(open); }

}  // namespace

CUserDataInfoDlg::CUserDataInfoDlg(CDrawUserData* object, CWnd* view)
    : CDialog(&kUserDataInfoTemplate, view), m_pObject(object), m_pView(dynamic_cast<kv::DrawObjView*>(view)) {
  m_nIDTemplate = IDD_USERDATA_INFO;
  if (m_pObject) {
    m_bJustified = m_pObject->IsJustified() ? 1 : 0;
    m_strName = m_pObject->GetFieldName();
  }
  CColorPopup::RegisterColorDialogOwner(RUNTIME_CLASS(CUserDataInfoDlg), &SetUserDataDialogOpen);
}

CUserDataInfoDlg::CUserDataInfoDlg() : CUserDataInfoDlg(nullptr, nullptr) {}

CUserDataInfoDlg::~CUserDataInfoDlg() = default;

void CUserDataInfoDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_TEXTFMT_FACE, m_faceList);
  DDX_Control(dx, IDC_TEXTFMT_SIZE, m_sizeList);
  DDX_Control(dx, IDC_TEXTFMT_COLOR, m_colorPicker);
  DDX_Control(dx, IDC_TEXTFMT_EYEDROPPER, m_eyeDropper.Button());
  DDX_Control(dx, IDC_TEXTFMT_HALIGN, m_hAlignList);
  DDX_Control(dx, IDC_TEXTFMT_VALIGN, m_vAlignList);
  DDX_Control(dx, IDC_TEXTFMT_ROTATION_SPIN, m_rotationSpin);
  DDX_Control(dx, IDC_USERDATA_SEPARATOR, m_separatorList);
  DDX_Text(dx, IDC_USERDATA_NAME, m_strName);
  DDX_Check(dx, IDC_TEXTFMT_FITTED, m_bJustified);
  kv::textformat::ExchangeFormatValues(dx, m_bBold, m_bItalic, m_bUnderline, m_bPreview, m_strFontSize, m_nRotation);
}

void CUserDataInfoDlg::FillSeparatorList() {
  m_separatorList.ResetContent();
  const char wanted = m_pObject && !m_pObject->GetSeparator().empty() ? m_pObject->GetSeparator()[0] : ' ';
  for (const Separator& separator : kSeparators) {
    const int index = m_separatorList.AddString(separator.shown);
    m_separatorList.SetItemData(index, uintptr_t(static_cast<unsigned char>(separator.character)));
    if (separator.character == wanted) m_separatorList.SetCurSel(index);
  }
}

BOOL CUserDataInfoDlg::OnInitDialog() {
  m_bFilling = true;
  CDialog::OnInitDialog();
  kv::textformat::FillFaceNames(m_faceList);
  m_sizeList.LimitText(3);
  if (m_pObject) {
    const LOGFONT font = *m_pObject->GetLogFont();
    kv::textformat::FillSizeList(m_sizeList, font.lfHeight);
    m_strFontSize = kv::textformat::MeasuredSizeText(font);
    m_faceList.SetCurSel(m_faceList.FindString(-1, font.lfFaceName));
    const int effect = m_pObject->GetTextEffect() & 0x0F;
    int checked = 0;
    for (int i = 0; i < 4; ++i)
      if (kEffectValues[i] == effect) checked = i;
    for (int i = 0; i < 4; ++i) CheckDlgButton(int(kEffectButtons[i]), i == checked ? BST_CHECKED : BST_UNCHECKED);
    m_bBold = font.lfWeight == 700 ? 1 : 0;
    m_bItalic = font.lfItalic ? 1 : 0;
    m_bUnderline = font.lfUnderline ? 1 : 0;
    m_colorPicker.SetColor(m_pObject->GetFillColor());
    m_nHAlign = m_pObject->GetHAlign();
    m_nVAlign = m_pObject->GetVAlign();
    kv::textformat::FillAlignLists(m_hAlignList, m_vAlignList, m_nHAlign, m_nVAlign);
    m_nRotation = kv::textformat::RotationToUser(font.lfEscapement);
    kv::textformat::InitRotationSpin(this, m_rotationSpin);
    const CUserData* item = m_pObject->GetUserDataItem();
    const bool composite = item && item->IsComposite();
    GetDlgItem(IDC_USERDATA_SEPARATOR_LABEL)->ShowWindow(composite ? SW_SHOW : SW_HIDE);
    m_separatorList.ShowWindow(composite ? SW_SHOW : SW_HIDE);
    if (composite) FillSeparatorList();
  }
  m_eyeDropper.Init();
  UpdateData(FALSE);
  m_bFilling = false;
  return TRUE;
}

void CUserDataInfoDlg::OnOK() {
  if (m_bOkBlocked) return;
  CDialog::OnOK();
}

void CUserDataInfoDlg::OnDestroy() {
  m_eyeDropper.OnDestroy(this);
  CDialog::OnDestroy();
}

void CUserDataInfoDlg::Redraw() {
  if (m_bPreview && m_pView && m_pObject) m_pView->InvalidateDrawObj(m_pObject);
}

void CUserDataInfoDlg::ApplySize(const std::string& text) {
  m_pObject->SetFontHeight(kv::textformat::HeightOfSizeText(text));
  Redraw();
}

BOOL CUserDataInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (!m_pObject || m_bFilling || id == IDOK || id == IDCANCEL) return CDialog::OnCommand(wParam, lParam);
  if (code == EN_CHANGE && id == IDC_TEXTFMT_ROTATION) {
    // The rotation reaches the object whether or not "Vorschau" is on (else OK would drop it).
    if (!UpdateData(TRUE)) return TRUE;
    Redraw();
    m_pObject->SetAngle(kv::textformat::RotationFromUser(m_nRotation));
    Redraw();
    return TRUE;
  }
  if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
    switch (id) {
      case IDC_TEXTFMT_FACE: {
        const int sel = m_faceList.GetCurSel();
        if (sel >= 0) m_pObject->SetFaceName(m_faceList.GetLBText(sel));
        Redraw();
        return TRUE;
      }
      case IDC_TEXTFMT_SIZE: {
        if (std::string size; kv::textformat::SizeTextOf(m_sizeList, code, size)) ApplySize(size);
        return TRUE;
      }
      case IDC_TEXTFMT_HALIGN: {
        const int sel = m_hAlignList.GetCurSel();
        UpdateData(TRUE);
        if (sel < 0 || sel > 2) return TRUE;
        m_nHAlign = sel;
        m_pObject->SetHAlign(sel);
        Redraw();
        return TRUE;
      }
      case IDC_TEXTFMT_VALIGN: {
        const int align = kv::textformat::VAlignOfEntry(m_vAlignList.GetCurSel());
        UpdateData(TRUE);
        if (align < 0) return TRUE;
        m_nVAlign = align;
        m_pObject->SetVAlign(m_nVAlign);
        Redraw();
        return TRUE;
      }
      case IDC_USERDATA_SEPARATOR: {
        const int sel = m_separatorList.GetCurSel();
        if (sel < 0) return TRUE;
        m_pObject->SetSeparator(std::string(1, char(m_separatorList.GetItemData(sel))));
        Redraw();
        return TRUE;
      }
      default:
        return CDialog::OnCommand(wParam, lParam);
    }
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  for (int i = 0; i < 4; ++i)
    if (id == kEffectButtons[i]) {
      m_pObject->SetTextEffect(kEffectValues[i]);
      Redraw();
      return TRUE;
    }
  switch (id) {
    case IDC_TEXTFMT_BOLD:
      UpdateData(TRUE);
      m_pObject->SetBold(m_bBold != 0);
      Redraw();
      return TRUE;
    case IDC_TEXTFMT_ITALIC:
      UpdateData(TRUE);
      m_pObject->SetItalic(m_bItalic != 0);
      Redraw();
      return TRUE;
    case IDC_TEXTFMT_UNDERLINE:
      UpdateData(TRUE);
      m_pObject->SetUnderline(m_bUnderline != 0);
      Redraw();
      return TRUE;
    case IDC_TEXTFMT_FITTED:
      UpdateData(TRUE);
      Redraw();
      m_pObject->SetJustified(m_bJustified != 0);
      Redraw();
      return TRUE;
    case IDC_TEXTFMT_PREVIEW:
      UpdateData(TRUE);
      Redraw();
      return TRUE;
    case IDC_TEXTFMT_EYEDROPPER:
      m_eyeDropper.OnClicked(this);
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL CUserDataInfoDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PICKER_SELENDOK && m_pObject) {
    m_pObject->SetTextColor(m_colorPicker.GetColor());
    Redraw();
    if (result) *result = 1;
    return TRUE;
  }
  if (message == WM_EYEDROPPER_COLOR) {
    if (m_eyeDropper.IsActive()) {
      m_pickedColor = COLORREF(lParam);
      m_colorPicker.SetColor(m_pickedColor);
      if (m_pObject) {
        UpdateData(TRUE);
        Redraw();
        m_pObject->SetTextColor(m_pickedColor);
        Redraw();
      }
    }
    if (result) *result = 0;
    return TRUE;
  }
  if (m_eyeDropper.HandleDialogMessage(message, result)) return TRUE;
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}
