#include "shell/properties/FontPropertiesDlg.h"

#include <algorithm>
#include <filesystem>

#include "albums/KVObjMgr.h"
#include "editor/TextContent.h"
#include "editor/TextInfo.h"
#include "pageobjects/DrawObjView.h"
#include "pageobjects/DrawText.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ShellRun.h"
#include "platform/StringTable.h"
#include "shell/app/PavrinoApp.h"
#include "shell/properties/TextObjectFormatDlg.h"
#include "shell/spelling/SpellCheckerMgr.h"
#include "ui/ColorPopup.h"

IMPLEMENT_DYNAMIC(CFontPropertiesDlg, CDialog)

namespace {

const kv::StringEntry kFontPropertiesStrings[] = {{370, "Rechtschreibprüfung fertig gestellt"}};
const kv::StringRegistrar kFontPropertiesStringRegistrar(kFontPropertiesStrings);

// The text box on top, the shared format controls below it, then the buttons.
std::vector<DialogItem> FontPropertiesItems() {
  std::vector<DialogItem> items = {
      {IDC_TEXTFMT_TEXT, "EDIT", "", 7, 7, 326, 96,
       ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP}};
  const std::vector<DialogItem> format = CTextObjectFormatDlg::FormatItems(70);
  items.insert(items.end(), format.begin(), format.end());
  items.insert(items.end(),
               {{IDC_FONTPROP_SPELLING, "BUTTON", "Rechtschreibung", 72, 263, 70, 14, BS_PUSHBUTTON | WS_TABSTOP},
                {IDC_FONTPROP_HOROSCOPE, "BUTTON", "Rorevuvee", 147, 263, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
                {IDOK, "BUTTON", "OK", 213, 263, 58, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
                {IDCANCEL, "BUTTON", "Abbrechen", 275, 263, 58, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP}});
  return items;
}

const DialogTemplate kFontPropertiesTemplate{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                             0,
                                             0,
                                             0,
                                             340,
                                             284,
                                             "Text-Eigenschaften",
                                             "MS Sans Serif",
                                             8,
                                             FontPropertiesItems()};
const kv::DialogTemplateRegistration kFontPropertiesRegistration(IDD_FONT_PROPERTIES, kFontPropertiesTemplate);

void SetFontDialogOpen(CWnd* owner, bool open) { static_cast<CFontPropertiesDlg*>(owner)->SetIgnoreOk(open); }

}  // namespace

CFontPropertiesDlg::CFontPropertiesDlg(CDrawText* object, CTextContent* content, CTextInfo* format, CWnd* view)
    : CDialog(&kFontPropertiesTemplate, view),
      m_pObject(object),
      m_pContent(content),
      m_pFormat(format),
      m_pView(dynamic_cast<kv::DrawObjView*>(view)) {
  m_nIDTemplate = IDD_FONT_PROPERTIES;
  if (m_pObject) m_bJustified = m_pObject->IsJustified() ? 1 : 0;
  CColorPopup::RegisterColorDialogOwner(RUNTIME_CLASS(CFontPropertiesDlg), &SetFontDialogOpen);
}

CFontPropertiesDlg::~CFontPropertiesDlg() = default;

void CFontPropertiesDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_TEXTFMT_TEXT, m_textEdit);
  DDX_Control(dx, IDC_TEXTFMT_FACE, m_faceList);
  DDX_Control(dx, IDC_TEXTFMT_SIZE, m_sizeList);
  DDX_Control(dx, IDC_TEXTFMT_COLOR, m_colorPicker);
  DDX_Control(dx, IDC_TEXTFMT_EYEDROPPER, m_eyeDropper.Button());
  DDX_Control(dx, IDC_TEXTFMT_HALIGN, m_hAlignList);
  DDX_Control(dx, IDC_TEXTFMT_VALIGN, m_vAlignList);
  DDX_Control(dx, IDC_TEXTFMT_ROTATION_SPIN, m_rotationSpin);
  DDX_Text(dx, IDC_TEXTFMT_TEXT, m_strText);
  DDX_Check(dx, IDC_TEXTFMT_FITTED, m_bJustified);
  kv::textformat::ExchangeFormatValues(dx, m_bBold, m_bItalic, m_bUnderline, m_bPreview, m_strFontSize, m_nRotation);
}

BOOL CFontPropertiesDlg::OnInitDialog() {
  m_bFilling = true;
  CDialog::OnInitDialog();
  kv::textformat::FillFaceNames(m_faceList);
  m_sizeList.LimitText(3);
  if (m_pContent && m_pFormat) kv::textformat::FillSizeList(m_sizeList, m_pFormat->GetLogFont()->lfHeight);
  if (m_pFormat) {
    const LOGFONT& font = *m_pFormat->GetLogFont();
    m_strFontSize = kv::textformat::MeasuredSizeText(font);
    m_faceList.SetCurSel(m_faceList.FindString(-1, font.lfFaceName));
    if (m_pContent) {
      int pos = 0;
      m_strText = kv::textformat::TextForEdit(m_pContent->GetText(), pos);
    }
    kv::textformat::CheckEffectButtons(this, m_pFormat->GetTextEffect());
    m_bBold = font.lfWeight == 700 ? 1 : 0;
    m_bItalic = font.lfItalic ? 1 : 0;
    m_bUnderline = font.lfUnderline ? 1 : 0;
    m_colorPicker.SetColor(m_pFormat->GetFillColor());
    m_nHAlign = m_pFormat->GetHAlign();
    m_nVAlign = m_pFormat->GetVAlign();
    kv::textformat::FillAlignLists(m_hAlignList, m_vAlignList, m_nHAlign, m_nVAlign);
    m_nRotation = kv::textformat::RotationToUser(font.lfEscapement);
    kv::textformat::InitRotationSpin(this, m_rotationSpin);
    if (!m_pObject) {
      GetDlgItem(IDC_TEXTFMT_ROTATION)->EnableWindow(FALSE);
      m_rotationSpin.EnableWindow(FALSE);
    }
  }
  GetDlgItem(IDC_FONTPROP_SPELLING)->ShowWindow(SW_SHOW);
  GetDlgItem(IDC_FONTPROP_HOROSCOPE)->ShowWindow(SW_SHOW);
  m_eyeDropper.Init();
  UpdateData(FALSE);
  // A size that is none of the list's entries stands in the edit field.
  if (m_sizeList.FindStringExact(-1, m_strFontSize) < 0) m_sizeList.SetWindowText(m_strFontSize);
  m_bFilling = false;
  return TRUE;
}

void CFontPropertiesDlg::OnOK() {
  if (m_bIgnoreOk) return;
  CDialog::OnOK();
}

void CFontPropertiesDlg::OnDestroy() {
  m_eyeDropper.OnDestroy(this);
  CDialog::OnDestroy();
}

// ---- changes

void CFontPropertiesDlg::Redraw() {
  if (m_bPreview && m_pView && m_pObject) m_pView->InvalidateDrawObj(m_pObject);
}

void CFontPropertiesDlg::ApplyTextEdit() {
  if (!m_pContent) return;
  UpdateData(TRUE);
  int pos = 0;
  const std::string text = kv::textformat::TextFromEdit(m_strText, pos);
  if (m_pObject)
    m_pObject->SetText(text);
  else
    m_pContent->SetText(text);
  Redraw();
}

void CFontPropertiesDlg::ApplySize(const std::string& text) {
  LOGFONT font = *m_pFormat->GetLogFont();
  font.lfHeight = kv::textformat::HeightOfSizeText(text);
  font.lfWidth = 0;
  m_pObject ? m_pObject->SetLogFont(&font) : m_pFormat->SetLogFont(font);
  Redraw();
}

void CFontPropertiesDlg::ApplyEffectBits(int mask, int bits) {
  const int effect = (m_pFormat->GetTextEffect() & ~mask) | bits;
  m_pObject ? m_pObject->SetTextEffect(effect) : m_pFormat->SetTextEffect(effect);
  Redraw();
}

void CFontPropertiesDlg::ApplyPickedColor(COLORREF color) {
  if (!m_eyeDropper.IsActive()) return;
  m_pickedColor = color;
  m_colorPicker.SetColor(color);
  m_colorPicker.Invalidate();
  if (!m_pFormat) return;
  UpdateData(TRUE);
  Redraw();
  m_pObject ? m_pObject->SetTextColor(color) : m_pFormat->SetFillColor(color);
  Redraw();
}

void CFontPropertiesDlg::CheckSpelling() {
  if (!g_pSpellCheckerMgr) return;
  if (g_pSpellCheckerMgr->CheckEdit(this, &m_textEdit) >= 0)
    kv::ShowMessage(370, kv::MB_OK | kv::MB_ICONINFORMATION);
}

void CFontPropertiesDlg::StartHoroscopeProgram() {
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  CPavrinoApp* app = CPavrinoApp::Instance();
  if (!manager || !app) return;
  // Both parts are written the old way ("\\rorevuve"); relative ones lie in the data folder.
  std::filesystem::path program = kv::FromDataPath(manager->GetDataPath() + app->GetHoroscopeExeFile());
  if (program.empty() || program.filename().empty()) return;
  if (program.is_relative()) program = kv::InstalledDataFolder() / program;
  kv::ShellStartProgramIn(program.string(), program.parent_path().string());
}

BOOL CFontPropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_FONTPROP_HOROSCOPE && code == BN_CLICKED) return StartHoroscopeProgram(), TRUE;
  if (id == IDC_FONTPROP_SPELLING && code == BN_CLICKED) return CheckSpelling(), TRUE;
  if (m_bFilling || id == IDOK || id == IDCANCEL) return CDialog::OnCommand(wParam, lParam);
  if (id == IDC_TEXTFMT_TEXT && code == EN_CHANGE) return ApplyTextEdit(), TRUE;
  if (id == IDC_TEXTFMT_EYEDROPPER && code == BN_CLICKED) return m_eyeDropper.OnClicked(this), TRUE;
  if (!m_pFormat) return CDialog::OnCommand(wParam, lParam);
  if (id == IDC_TEXTFMT_ROTATION && code == EN_CHANGE) {
    if (!m_pObject) return TRUE;
    UpdateData(TRUE);
    Redraw();
    m_pObject->SetAngle(kv::textformat::RotationFromUser(m_nRotation));
    Redraw();
    return TRUE;
  }
  if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
    switch (id) {
      case IDC_TEXTFMT_FACE: {
        const int sel = m_faceList.GetCurSel();
        if (sel < 0) return TRUE;
        m_pObject ? m_pObject->SetFaceName(m_faceList.GetLBText(sel)) : m_pFormat->SetFaceName(m_faceList.GetLBText(sel));
        Redraw();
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
        UpdateData(TRUE);
        m_pObject ? m_pObject->SetHAlign(sel) : m_pFormat->SetHAlign(sel);
        Redraw();
        return TRUE;
      }
      case IDC_TEXTFMT_VALIGN: {
        const int align = kv::textformat::VAlignOfEntry(m_vAlignList.GetCurSel());
        if (align < 0) return TRUE;
        m_nVAlign = align;
        UpdateData(TRUE);
        m_pObject ? m_pObject->SetVAlign(m_nVAlign) : m_pFormat->SetVAlign(m_nVAlign);
        Redraw();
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
    case IDC_TEXTFMT_UNDERLINE: {
      UpdateData(TRUE);
      LOGFONT font = *m_pFormat->GetLogFont();
      font.lfWeight = m_bBold ? 700 : 400;
      font.lfItalic = m_bItalic ? 1 : 0;
      font.lfUnderline = m_bUnderline ? 1 : 0;
      m_pObject ? m_pObject->SetLogFont(&font) : m_pFormat->SetLogFont(font);
      Redraw();
      return TRUE;
    }
    case IDC_TEXTFMT_FITTED:
      UpdateData(TRUE);
      if (!m_pObject) return TRUE;
      Redraw();
      m_pObject->SetJustified(m_bJustified != 0);
      Redraw();
      return TRUE;
    case IDC_TEXTFMT_PREVIEW:
      UpdateData(TRUE);
      Redraw();
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL CFontPropertiesDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PICKER_SELENDOK && m_pFormat) {
    m_pObject ? m_pObject->SetTextColor(COLORREF(wParam)) : m_pFormat->SetFillColor(COLORREF(wParam));
    Redraw();
    if (result) *result = 1;
    return TRUE;
  }
  if (message == WM_EYEDROPPER_COLOR) {
    ApplyPickedColor(COLORREF(lParam));
    if (result) *result = 0;
    return TRUE;
  }
  if (m_eyeDropper.HandleDialogMessage(message, result)) return TRUE;
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}
