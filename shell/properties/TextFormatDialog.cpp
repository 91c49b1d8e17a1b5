/*
 * Builds the template items of the shared text-format page and carries its notifications to the
 * edited object. A derived dialog runs OnInitDialog, then TakeFormat, then ShowValues; until the
 * last of these m_bFilling keeps the controls' own notifications from reaching the object. After
 * that OnCommand offers each notification first to the derived dialog, then to OnFormatCommand,
 * which calls the TextFormatTarget, and last to CDialog. Colours arrive separately through
 * OnWndMsg, as messages from the colour button and the eye dropper.
 */
#include "shell/properties/TextFormatDialog.h"

#include "pageobjects/DrawObjView.h"
#include "pageobjects/DrawTextInfo.h"
#include "ui/ColorPopup.h"

IMPLEMENT_DYNAMIC(CTextFormatDialog, CDialog)

namespace {

constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
// Has no WS_TABSTOP: the first button of each radio group adds it together with WS_GROUP, so Tab
// stops once per group and the arrow keys move within it.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;

}  // namespace

// ---- the objects with a text format of their own

void TextInfoObjectTarget::SetFaceName(const std::string& face) { m_pObject->SetFaceName(face); }
void TextInfoObjectTarget::SetFontHeight(int height) { m_pObject->SetFontHeight(height); }
void TextInfoObjectTarget::SetStyle(bool bold, bool italic, bool underline) {
  m_pObject->SetBold(bold);
  m_pObject->SetItalic(italic);
  m_pObject->SetUnderline(underline);
}
int TextInfoObjectTarget::GetTextEffect() const { return m_pObject->GetTextEffect(); }
void TextInfoObjectTarget::SetTextEffect(int effect) { m_pObject->SetTextEffect(effect); }
void TextInfoObjectTarget::SetTextColor(COLORREF color) { m_pObject->SetTextColor(color); }
void TextInfoObjectTarget::SetHAlign(int align) { m_pObject->SetHAlign(align); }
void TextInfoObjectTarget::SetVAlign(int align) { m_pObject->SetVAlign(align); }
void TextInfoObjectTarget::SetAngle(int angle) { m_pObject->SetAngle(angle); }
void TextInfoObjectTarget::SetFitted(bool fitted) { m_pObject->SetJustified(fitted); }
void TextInfoObjectTarget::Repaint() {
  // The view may be null, in which case the object changes without being redrawn.
  if (m_pView && m_pObject) m_pView->InvalidateDrawObj(m_pObject);
}

// ---- the page's template items

std::vector<DialogItem> CTextFormatDialog::FaceRowItems(short y, UINT colorId) {
  // Labels stand at y and controls 10 below: for y = 40 the lists start at 50, and the taller
  // eye-dropper button 2 higher, at 48.
  const short row = short(y + 10);
  return {
      {1127, "STATIC", "Schriftname", 7, y, 110, 8, kLabel},
      {IDC_TEXTFMT_FACE, "COMBOBOX", "", 7, row, 110, 120, kDropList | CBS_SORT},
      {1129, "STATIC", "Schriftgröße", 122, y, 50, 8, kLabel},
      {IDC_TEXTFMT_SIZE, "COMBOBOX", "", 122, row, 40, 120, CBS_DROPDOWN | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
      {colorId, "BUTTON", "", 167, row, 30, 13, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
      {IDC_TEXTFMT_EYEDROPPER, "BUTTON", "Eye dropper", 201, short(row - 2), 16, 16,
       BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
  };
}

std::vector<DialogItem> CTextFormatDialog::RotationItems(short y) {
  const short row = short(y + 10);
  return {
      {0xFFFF, "STATIC", "Drehung", 7, y, 50, 8, kLabel},
      {IDC_TEXTFMT_ROTATION, "EDIT", "", 7, row, 40, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
      {IDC_TEXTFMT_ROTATION_SPIN, UPDOWN_CLASS, "", 47, row, 10, 12,
       UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE},
  };
}

std::vector<DialogItem> CTextFormatDialog::AlignItems(short y) {
  return {
      {0xFFFF, "STATIC", "Horizontal ausrichten", 230, y, 103, 8, kLabel},
      {IDC_TEXTFMT_HALIGN, "COMBOBOX", "", 230, short(y + 10), 103, 60, kDropList},
      {0xFFFF, "STATIC", "Vertikal ausrichten", 230, short(y + 26), 103, 8, kLabel},
      {IDC_TEXTFMT_VALIGN, "COMBOBOX", "", 230, short(y + 36), 103, 60, kDropList},
  };
}

std::vector<DialogItem> CTextFormatDialog::StyleItems(short x, short y, short width) {
  // The boxes keep inside the frame: x = 264 and width = 69 give left = 268 and inner = 64, so
  // they end at 332, one unit before the frame's edge at 333.
  const short left = short(x + 4);
  const short inner = short(width - 5);
  return {
      {1130, "BUTTON", "Stil", x, y, width, 46, BS_GROUPBOX | WS_VISIBLE},
      {IDC_TEXTFMT_BOLD, "BUTTON", "Fett", left, short(y + 10), inner, 10, kCheck | WS_GROUP},
      {IDC_TEXTFMT_ITALIC, "BUTTON", "Kursiv", left, short(y + 22), inner, 10, kCheck},
      {IDC_TEXTFMT_UNDERLINE, "BUTTON", "Unterstrichen", left, short(y + 34), inner, 10, kCheck},
  };
}

DialogItem CTextFormatDialog::PreviewItem(short y) {
  return {IDC_TEXTFMT_PREVIEW, "BUTTON", "Vorschau", 7, y, 60, 10, kCheck};
}

void CTextFormatDialog::AddOkCancel(std::vector<DialogItem>& items, short right, short y, short width) {
  // Positions are worked out from the right edge, with a gap of 4: right = 333 and width = 50 put
  // "Abbrechen" at 283 and OK at 229, ending at 279.
  items.push_back(
      {IDOK, "BUTTON", "OK", short(right - 2 * width - 4), y, width, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  items.push_back(
      {IDCANCEL, "BUTTON", "Abbrechen", short(right - width), y, width, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
}

DialogTemplate CTextFormatDialog::ModalTemplate(const char* caption, short cx, short cy,
                                                std::vector<DialogItem> items) {
  return {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
          0,
          0,
          0,
          cx,
          cy,
          caption,
          "MS Sans Serif",
          8,
          std::move(items)};
}

std::vector<DialogItem> CTextFormatDialog::FormatItems(short dy) {
  // All positions below are written for dy = 0 and moved together at the end, so a new item needs
  // its unshifted y. With dy = 20 the face label goes from 40 to 60.
  std::vector<DialogItem> items = FaceRowItems(40);
  for (const auto& part : {AlignItems(40), RotationItems(66)}) items.insert(items.end(), part.begin(), part.end());
  items.insert(items.end(), {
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
  });
  const std::vector<DialogItem> style = StyleItems(264, 96, 69);
  items.insert(items.end(), style.begin(), style.end());
  items.push_back(PreviewItem(176));
  for (DialogItem& item : items) item.y = short(item.y + dy);
  return items;
}

// ---- the page

CTextFormatDialog::CTextFormatDialog(const DialogTemplate* dialogTemplate, CWnd* parent, Parts parts)
    : CDialog(dialogTemplate, parent), m_parts(parts) {}

// Serves both directions, and also attaches the control members, so nothing may use those before
// the first exchange. Controls that m_parts leaves out are skipped because the template then has
// no window for them.
void CTextFormatDialog::DoDataExchange(CDataExchange* dx) {
  ExchangeOwn(dx);
  DDX_Control(dx, IDC_TEXTFMT_FACE, m_faceList);
  DDX_Control(dx, IDC_TEXTFMT_SIZE, m_sizeList);
  DDX_Control(dx, int(m_parts.colorId), m_colorPicker);
  DDX_Control(dx, IDC_TEXTFMT_EYEDROPPER, m_eyeDropper.Button());
  if (m_parts.alignments) {
    DDX_Control(dx, IDC_TEXTFMT_HALIGN, m_hAlignList);
    DDX_Control(dx, IDC_TEXTFMT_VALIGN, m_vAlignList);
  }
  DDX_Control(dx, IDC_TEXTFMT_ROTATION_SPIN, m_rotationSpin);
  if (m_parts.fitted) DDX_Check(dx, IDC_TEXTFMT_FITTED, m_bFitted);
  kv::textformat::ExchangeFormatValues(dx, m_bBold, m_bItalic, m_bUnderline, m_bPreview, m_strFontSize, m_nRotation);
}

BOOL CTextFormatDialog::OnInitDialog() {
  // Set before the base call, whose first data exchange already writes into the controls and so
  // sets off change notifications.
  m_bFilling = true;
  CDialog::OnInitDialog();
  kv::textformat::FillFaceNames(m_faceList);
  // The same limit of three characters that ExchangeFormatValues checks.
  m_sizeList.LimitText(3);
  return TRUE;
}

// Needs the attached controls, so it comes after OnInitDialog. Lists, effect buttons and colour
// are set at once; the style flags, "Angepasst", size text and rotation only go into members,
// which ShowValues then moves to the controls.
void CTextFormatDialog::TakeFormat(const LOGFONT& font, COLORREF color, int effect, int hAlign, int vAlign,
                                   bool fitted) {
  m_bFitted = fitted ? 1 : 0;
  kv::textformat::FillSizeList(m_sizeList, font.lfHeight);
  // The size as the font's character height shows it.
  m_strFontSize = kv::textformat::MeasuredSizeText(font);
  // A face that is not in the list gives -1, which leaves the list without a selection.
  m_faceList.SetCurSel(m_faceList.FindStringExact(-1, font.lfFaceName));
  if (m_parts.shadeOnly) {
    const int shade = effect & 0x0F;
    // Only 1, 4 and 8 have a shade button here: effect 0x14 masks to 4 and checks that button,
    // while 6 falls back to 0.
    kv::textformat::CheckEffectButtons(this, shade == 1 || shade == 4 || shade == 8 ? shade : 0);
  } else if (m_parts.effects) {
    kv::textformat::CheckEffectButtons(this, effect);
  }
  // Only a weight of exactly 700 counts as bold; 600 leaves the box unchecked.
  m_bBold = font.lfWeight == 700 ? 1 : 0;
  m_bItalic = font.lfItalic ? 1 : 0;
  m_bUnderline = font.lfUnderline ? 1 : 0;
  m_colorPicker.SetColor(color);
  if (m_parts.alignments) kv::textformat::FillAlignLists(m_hAlignList, m_vAlignList, hAlign, vAlign);
  m_nRotation = kv::textformat::RotationToUser(font.lfEscapement);
  kv::textformat::InitRotationSpin(this, m_rotationSpin);
}

void CTextFormatDialog::ShowValues() {
  UpdateData(FALSE);
  m_eyeDropper.Init();
  if (!m_strFontSize.empty() && m_sizeList.FindStringExact(-1, m_strFontSize) < 0)
    m_sizeList.SetWindowText(m_strFontSize);
  // Cleared last, so that the notifications set off by the lines above still change nothing.
  m_bFilling = false;
}

void CTextFormatDialog::OnDestroy() {
  // Done while the dialog's window still exists, because the eye dropper tool may hold it as its
  // target.
  m_eyeDropper.OnDestroy(this);
  CDialog::OnDestroy();
}

BOOL CTextFormatDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // OK and Cancel go straight to the base class, so neither a derived dialog's OnOwnCommand nor
  // the format code sees them.
  if (m_bFilling || id == IDOK || id == IDCANCEL) return CDialog::OnCommand(wParam, lParam);
  if (OnOwnCommand(id, code)) return TRUE;
  if (TextFormatTarget* target = FormatTarget()) {
    if (OnFormatCommand(id, code, *target)) return TRUE;
  } else if (id == IDC_TEXTFMT_EYEDROPPER && code == BN_CLICKED) {
    m_eyeDropper.OnClicked(this);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

bool CTextFormatDialog::OnFormatCommand(UINT id, UINT code, TextFormatTarget& target) {
  if (code == EN_CHANGE) {
    if (id != IDC_TEXTFMT_ROTATION) return false;
    // The rotation reaches the object whether or not "Vorschau" is on (else OK would
    // drop it); "Vorschau" only decides the repaint.
    if (!UpdateData(TRUE)) return true;
    // Turning the text changes the area it covers, so one repaint marks the old area and the one
    // after SetAngle the new. "Angepasst" below does the same.
    RepaintIfPreview(target);
    target.SetAngle(kv::textformat::RotationFromUser(m_nRotation));
    RepaintIfPreview(target);
    return true;
  }
  if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
    if (id == IDC_TEXTFMT_FACE) {
      const int sel = m_faceList.GetCurSel();
      if (sel >= 0) {
        target.SetFaceName(m_faceList.GetLBText(sel));
        RepaintIfPreview(target);
      }
      return true;
    }
    if (id == IDC_TEXTFMT_SIZE) {
      // Covers both a picked row and typed text; a size code that yields no text changes nothing.
      if (std::string size; kv::textformat::SizeTextOf(m_sizeList, code, size)) {
        target.SetFontHeight(kv::textformat::HeightOfSizeText(size));
        RepaintIfPreview(target);
      }
      return true;
    }
    // Without the alignment part the list members are never attached, so the test comes before any
    // use of them.
    if (m_parts.alignments && id == IDC_TEXTFMT_HALIGN) {
      const int sel = m_hAlignList.GetCurSel();
      if (sel >= 0 && sel <= 2) {
        // The row number is itself the alignment value, unlike the vertical list, whose rows go
        // through VAlignOfEntry.
        target.SetHAlign(sel);
        RepaintIfPreview(target);
      }
      return true;
    }
    if (m_parts.alignments && id == IDC_TEXTFMT_VALIGN) {
      if (const int align = kv::textformat::VAlignOfEntry(m_vAlignList.GetCurSel()); align >= 0) {
        target.SetVAlign(align);
        RepaintIfPreview(target);
      }
      return true;
    }
    return false;
  }
  if (code != BN_CLICKED) return false;
  if (int mask = 0, bits = 0; m_parts.effects && kv::textformat::EffectBitsOfButton(id, mask, bits)) {
    // Normally only the clicked group's bits are replaced and the other groups keep theirs: effect
    // 0x14 with mask 0x0F and bits 8 becomes 0x10 | 8 = 0x18. With shadeOnly the button's bits
    // become the whole effect.
    target.SetTextEffect(m_parts.shadeOnly ? bits : (target.GetTextEffect() & ~mask) | bits);
    RepaintIfPreview(target);
    return true;
  }
  switch (id) {
    case IDC_TEXTFMT_BOLD:
    case IDC_TEXTFMT_ITALIC:
    case IDC_TEXTFMT_UNDERLINE:
      // The result is not tested: the check boxes are read before the size and rotation are
      // validated, so they are up to date even if the rotation is out of range.
      UpdateData(TRUE);
      target.SetStyle(m_bBold != 0, m_bItalic != 0, m_bUnderline != 0);
      RepaintIfPreview(target);
      return true;
    case IDC_TEXTFMT_FITTED:
      if (!m_parts.fitted) return false;
      UpdateData(TRUE);
      RepaintIfPreview(target);
      target.SetFitted(m_bFitted != 0);
      RepaintIfPreview(target);
      return true;
    case IDC_TEXTFMT_PREVIEW:
      // Reads the new state first, so switching the preview on repaints at once and shows the
      // changes made while it was off, and switching it off does nothing more.
      UpdateData(TRUE);
      RepaintIfPreview(target);
      return true;
    case IDC_TEXTFMT_EYEDROPPER:
      m_eyeDropper.OnClicked(this);
      return true;
    default:
      return false;
  }
}

void CTextFormatDialog::ApplyPickedColor(COLORREF color, TextFormatTarget* target) {
  // A colour that arrives after the eye dropper was switched off is dropped.
  if (!m_eyeDropper.IsActive()) return;
  m_colorPicker.SetColor(color);
  m_colorPicker.Invalidate();
  // With no object to change, the picked colour still shows on the colour button, where ShownColor
  // can read it.
  if (!target) return;
  UpdateData(TRUE);
  // The colour goes to the object whether or not "Vorschau" is on; it decides the repaint.
  RepaintIfPreview(*target);
  target->SetTextColor(color);
  RepaintIfPreview(*target);
}

BOOL CTextFormatDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PICKER_SELENDOK) {
    TextFormatTarget* target = FormatTarget();
    // With no target the colour button's message is left to the base class.
    if (!target) return CDialog::OnWndMsg(message, wParam, lParam, result);
    target->SetTextColor(COLORREF(wParam));
    RepaintIfPreview(*target);
    if (result) *result = 0;
    return TRUE;
  }
  if (message == WM_EYEDROPPER_COLOR) {
    // The eye dropper sends its colour in lParam, the colour button in wParam.
    ApplyPickedColor(COLORREF(lParam), FormatTarget());
    if (result) *result = 0;
    return TRUE;
  }
  // Comes after the colour messages; it claims only the idle message, so a mouse move still
  // reaches the base class.
  if (m_eyeDropper.HandleDialogMessage(message, result)) return TRUE;
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}
