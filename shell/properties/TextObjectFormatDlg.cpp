#include "shell/properties/TextObjectFormatDlg.h"

#include <algorithm>

#include "pageobjects/CounterText.h"
#include "pageobjects/DrawObjView.h"
#include "pageobjects/DrawTextInfo.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Edit.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/DrawTool.h"
#include "shell/properties/TextFormatShared.h"

IMPLEMENT_DYNAMIC(CTextObjectFormatDlg, CDialog)

namespace {

const kv::StringEntry kTextFormatDialogStrings[] = {
    {31583, "Linksbündig"}, {31584, "Zentriert"},     {31585, "Rechtsbündig"},
    {31586, "Oben"},        {31587, "Zentriert"},     {31588, "Unten"},
    {65531, "arabisch"},    {65532, "römisch"},       {703, "zeigt die aktuelle Seitenzahl"},
    {704, "zeigt die Gesamtseitenzahl der Zeitung"},
};
const kv::StringRegistrar kTextFormatDialogStringRegistrar(kTextFormatDialogStrings);

constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;

using kv::textformat::RotationFromUser;
using kv::textformat::RotationToUser;

using kv::textformat::TextForEdit;
using kv::textformat::TextFromEdit;

// The text without the first occurrence of `marker`.
std::string WithoutMarker(std::string text, const std::string& marker) {
  if (const size_t at = text.find(marker); at != std::string::npos) text.erase(at, marker.size());
  return text;
}

}  // namespace

std::vector<DialogItem> CTextObjectFormatDlg::FormatItems(short dy) {
  std::vector<DialogItem> items = {
      {1127, "STATIC", "Schriftname", 7, 40, 110, 8, kLabel},
      {IDC_TEXTFMT_FACE, "COMBOBOX", "", 7, 50, 110, 120, kDropList | CBS_SORT},
      {1129, "STATIC", "Schriftgröße", 122, 40, 50, 8, kLabel},
      {IDC_TEXTFMT_SIZE, "COMBOBOX", "", 122, 50, 40, 120, CBS_DROPDOWN | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
      {IDC_TEXTFMT_COLOR, "BUTTON", "", 167, 50, 30, 13, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
      {IDC_TEXTFMT_EYEDROPPER, "BUTTON", "Eye dropper", 201, 48, 16, 16, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
      {0xFFFF, "STATIC", "Horizontal ausrichten", 230, 40, 103, 8, kLabel},
      {IDC_TEXTFMT_HALIGN, "COMBOBOX", "", 230, 50, 103, 60, kDropList},
      {0xFFFF, "STATIC", "Vertikal ausrichten", 230, 66, 103, 8, kLabel},
      {IDC_TEXTFMT_VALIGN, "COMBOBOX", "", 230, 76, 103, 60, kDropList},
      {0xFFFF, "STATIC", "Drehung", 7, 66, 50, 8, kLabel},
      {IDC_TEXTFMT_ROTATION, "EDIT", "", 7, 76, 40, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
      {IDC_TEXTFMT_ROTATION_SPIN, UPDOWN_CLASS, "", 47, 76, 10, 12,
       UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE},
      {IDC_TEXTFMT_FITTED, "BUTTON", "Angepasst", 122, 77, 70, 10, kCheck},
      {1133, "BUTTON", "Effekte", 7, 96, 62, 72, BS_GROUPBOX | WS_VISIBLE},
      {IDC_TEXTFMT_NO_EFFECT, "BUTTON", "kein Effekt", 11, 106, 56, 10, kRadio | WS_GROUP | WS_TABSTOP},
      {IDC_TEXTFMT_SHADOW, "BUTTON", "Schatten", 11, 118, 56, 10, kRadio},
      {IDC_TEXTFMT_CONTOUR, "BUTTON", "Kontur", 11, 130, 56, 10, kRadio},
      {IDC_TEXTFMT_RELIEF, "BUTTON", "Relief", 11, 142, 56, 10, kRadio},
      {IDC_TEXTFMT_ENGRAVED, "BUTTON", "Graviert", 11, 154, 56, 10, kRadio},
      {1134, "BUTTON", "Effekte", 72, 96, 70, 46, BS_GROUPBOX | WS_VISIBLE},
      {IDC_TEXTFMT_NO_POSITION, "BUTTON", "kein Effekt", 76, 106, 64, 10, kRadio | WS_GROUP | WS_TABSTOP},
      {IDC_TEXTFMT_SUPERSCRIPT, "BUTTON", "Hochgestellt", 76, 118, 64, 10, kRadio},
      {IDC_TEXTFMT_SUBSCRIPT, "BUTTON", "Tiefgestellt", 76, 130, 64, 10, kRadio},
      {1142, "BUTTON", "Effekte", 145, 96, 116, 46, BS_GROUPBOX | WS_VISIBLE},
      {IDC_TEXTFMT_NO_STRIKE, "BUTTON", "kein Effekt", 149, 106, 110, 10, kRadio | WS_GROUP | WS_TABSTOP},
      {IDC_TEXTFMT_STRIKE, "BUTTON", "Durchgestrichen", 149, 118, 110, 10, kRadio},
      {IDC_TEXTFMT_DOUBLE_STRIKE, "BUTTON", "Doppelt durchgestrichen", 149, 130, 110, 10, kRadio},
      {1130, "BUTTON", "Stil", 264, 96, 69, 46, BS_GROUPBOX | WS_VISIBLE},
      {IDC_TEXTFMT_BOLD, "BUTTON", "Fett", 268, 106, 64, 10, kCheck | WS_GROUP},
      {IDC_TEXTFMT_ITALIC, "BUTTON", "Kursiv", 268, 118, 64, 10, kCheck},
      {IDC_TEXTFMT_UNDERLINE, "BUTTON", "Unterstrichen", 268, 130, 64, 10, kCheck},
      {IDC_TEXTFMT_PREVIEW, "BUTTON", "Vorschau", 7, 176, 60, 10, kCheck},
  };
  for (DialogItem& item : items) item.y = short(item.y + dy);
  return items;
}

std::vector<DialogItem> CTextObjectFormatDlg::LayoutWith(std::vector<DialogItem> own) {
  std::vector<DialogItem> items = {
      {IDC_TEXTFMT_TEXT, "EDIT", "", 7, 7, 326, 28,
       ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
  };
  const std::vector<DialogItem> format = FormatItems(0);
  items.insert(items.end(), format.begin(), format.end());
  items.insert(items.end(), own.begin(), own.end());
  items.push_back({IDOK, "BUTTON", "OK", 267, 152, 66, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  items.push_back({IDCANCEL, "BUTTON", "Abbrechen", 267, 172, 66, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  return items;
}

CTextObjectFormatDlg::CTextObjectFormatDlg(const DialogTemplate* dialogTemplate, CDrawTextInfo* object,
                                           kv::DrawObjView* view, CWnd* parent, std::string marker)
    : CDialog(dialogTemplate, parent), m_pObject(object), m_pView(view), m_strMarker(std::move(marker)) {
  if (m_pObject) m_bFitted = m_pObject->IsJustified() ? 1 : 0;
}

CTextObjectFormatDlg::~CTextObjectFormatDlg() = default;

void CTextObjectFormatDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_TEXTFMT_TEXT, m_textEdit);
  DDX_Control(dx, IDC_TEXTFMT_FACE, m_faceList);
  DDX_Control(dx, IDC_TEXTFMT_SIZE, m_sizeList);
  DDX_Control(dx, IDC_TEXTFMT_COLOR, m_colorPicker);
  DDX_Control(dx, IDC_TEXTFMT_EYEDROPPER, m_eyeDropper.Button());
  DDX_Control(dx, IDC_TEXTFMT_HALIGN, m_hAlignList);
  DDX_Control(dx, IDC_TEXTFMT_VALIGN, m_vAlignList);
  DDX_Control(dx, IDC_TEXTFMT_ROTATION_SPIN, m_rotationSpin);
  DDX_Control(dx, IDC_TEXTFMT_FORMAT, m_formatList);
  DDX_Text(dx, IDC_TEXTFMT_TEXT, m_strText);
  DDX_Check(dx, IDC_TEXTFMT_FITTED, m_bFitted);
  kv::textformat::ExchangeFormatValues(dx, m_bBold, m_bItalic, m_bUnderline, m_bPreview, m_strFontSize, m_nRotation);
}

// ---- start --------------------------------------------------------------------------

BOOL CTextObjectFormatDlg::OnInitDialog() {
  m_bFilling = true;
  CDialog::OnInitDialog();
  if (!m_pObject) return TRUE;
  kv::textformat::FillFaceNames(m_faceList);
  kv::textformat::FillSizeList(m_sizeList, m_pObject->GetLogFont()->lfHeight);
  InitNumberControls();

  // The size as the font's character height shows it.
  const LOGFONT& font = *m_pObject->GetLogFont();
  m_strFontSize = kv::textformat::MeasuredSizeText(font);
  const int face = m_faceList.FindStringExact(-1, m_pObject->GetFaceName());
  m_faceList.SetCurSel(face);

  kv::textformat::CheckEffectButtons(this, m_pObject->GetTextEffect());
  m_bBold = m_pObject->IsBold() ? 1 : 0;
  m_bItalic = m_pObject->IsItalic() ? 1 : 0;
  m_bUnderline = m_pObject->IsUnderline() ? 1 : 0;

  m_colorPicker.SetColor(m_pObject->GetFillColor());
  m_nHAlign = m_pObject->GetHAlign();
  m_nVAlign = m_pObject->GetVAlign();
  kv::textformat::FillAlignLists(m_hAlignList, m_vAlignList, m_nHAlign, m_nVAlign);

  m_savedFont = font;
  m_nRotation = RotationToUser(font.lfEscapement);
  kv::textformat::InitRotationSpin(this, m_rotationSpin);

  int pos = GetObjectTextPos();
  m_strText = TextForEdit(kv::counters::InsertAtCharacter(GetObjectText(), pos, m_strMarker), pos);
  m_textEdit.SetMask(m_strMarker);

  m_eyeDropper.Init();
  UpdateData(FALSE);
  m_textEdit.SetMaskPos(std::max(0, pos));
  m_bFilling = false;
  return TRUE;
}

void CTextObjectFormatDlg::OnOK() { EndDialog(IDOK); }

void CTextObjectFormatDlg::OnDestroy() {
  m_eyeDropper.OnDestroy(this);
  CDialog::OnDestroy();
}

// ---- changes ------------------------------------------------------------------------

void CTextObjectFormatDlg::Repaint() {
  if (m_bPreview && m_pView && m_pObject) m_pView->InvalidateDrawObj(m_pObject);
}

void CTextObjectFormatDlg::ApplyTextEdit() {
  UpdateData(TRUE);
  int pos = m_textEdit.GetMaskPos();
  const std::string text = TextFromEdit(WithoutMarker(m_strText, m_strMarker), pos);
  SetObjectText(text, pos);
  Repaint();
}

void CTextObjectFormatDlg::ApplySize(const std::string& text) {
  m_pObject->SetFontHeight(kv::textformat::HeightOfSizeText(text));
  Repaint();
}

void CTextObjectFormatDlg::ApplyEffectBits(int mask, int bits) {
  m_pObject->SetTextEffect((m_pObject->GetTextEffect() & ~mask) | bits);
  Repaint();
}

void CTextObjectFormatDlg::OnEyeDropperColor(COLORREF color) {
  if (!m_eyeDropper.IsActive()) return;
  m_pickedColor = color;
  m_colorPicker.SetColor(color);
  UpdateData(TRUE);
  // The colour goes to the object whether or not "Vorschau" is on; it decides the repaint.
  Repaint();
  m_pObject->SetTextColor(m_pickedColor);
  Repaint();
}

BOOL CTextObjectFormatDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (!m_pObject || m_bFilling || id == IDOK || id == IDCANCEL) return CDialog::OnCommand(wParam, lParam);
  if (OnNumberCommand(id, code)) return TRUE;
  if (code == EN_CHANGE) {
    if (id == IDC_TEXTFMT_TEXT) {
      ApplyTextEdit();
    } else if (id == IDC_TEXTFMT_ROTATION) {
      if (!UpdateData(TRUE)) return TRUE;
      Repaint();
      m_pObject->SetAngle(RotationFromUser(m_nRotation));
      Repaint();
    } else {
      return CDialog::OnCommand(wParam, lParam);
    }
    return TRUE;
  }
  if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
    switch (id) {
      case IDC_TEXTFMT_FACE: {
        const int sel = m_faceList.GetCurSel();
        if (sel < 0) return TRUE;
        m_pObject->SetFaceName(m_faceList.GetLBText(sel));
        Repaint();
        return TRUE;
      }
      case IDC_TEXTFMT_SIZE: {
        if (std::string size; kv::textformat::SizeTextOf(m_sizeList, code, size)) ApplySize(size);
        return TRUE;
      }
      case IDC_TEXTFMT_HALIGN: {
        const int sel = m_hAlignList.GetCurSel();
        if (sel < 0 || sel > 2) return TRUE;
        m_nHAlign = sel;
        m_pObject->SetHAlign(sel);
        Repaint();
        return TRUE;
      }
      case IDC_TEXTFMT_VALIGN: {
        const int align = kv::textformat::VAlignOfEntry(m_vAlignList.GetCurSel());
        if (align < 0) return TRUE;
        m_nVAlign = align;
        m_pObject->SetVAlign(m_nVAlign);
        Repaint();
        return TRUE;
      }
      default:
        return CDialog::OnCommand(wParam, lParam);
    }
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  if (int mask = 0, bits = 0; kv::textformat::EffectBitsOfButton(id, mask, bits)) return ApplyEffectBits(mask, bits), TRUE;
  switch (id) {
    case IDC_TEXTFMT_BOLD:
    case IDC_TEXTFMT_ITALIC:
    case IDC_TEXTFMT_UNDERLINE:
      UpdateData(TRUE);
      m_pObject->SetBold(m_bBold != 0);
      m_pObject->SetItalic(m_bItalic != 0);
      m_pObject->SetUnderline(m_bUnderline != 0);
      Repaint();
      return TRUE;
    case IDC_TEXTFMT_FITTED:
      UpdateData(TRUE);
      Repaint();
      m_pObject->SetJustified(m_bFitted != 0);
      Repaint();
      return TRUE;
    case IDC_TEXTFMT_PREVIEW:
      UpdateData(TRUE);
      Repaint();
      return TRUE;
    case IDC_TEXTFMT_EYEDROPPER:
      m_eyeDropper.OnClicked(this);
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL CTextObjectFormatDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PICKER_SELENDOK && m_pObject) {
    m_pObject->SetTextColor(COLORREF(wParam));
    Repaint();
    if (result) *result = 0;
    return TRUE;
  }
  if (message == WM_EYEDROPPER_COLOR && m_pObject) {
    OnEyeDropperColor(COLORREF(lParam));
    if (result) *result = 0;
    return TRUE;
  }
  if (m_eyeDropper.HandleDialogMessage(message, result)) return TRUE;
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}
