/*
 * Edits the text and format of an object whose text holds a place for a number, shown to the user
 * as a protected marker. On start the object's format is taken over, the derived dialog fills its
 * number controls, and the text appears with the marker put in at the object's position. Each
 * later edit runs the other way: the marker is cut out, the line breaks are converted back, and
 * SetObjectText receives text and position together before the repaint.
 */
#include "shell/properties/TextObjectFormatDlg.h"

#include <algorithm>

#include "pageobjects/CounterText.h"
#include "pageobjects/DrawObjView.h"
#include "pageobjects/DrawTextInfo.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Edit.h"
#include "shell/properties/TextFormatShared.h"

IMPLEMENT_DYNAMIC(CTextObjectFormatDlg, CTextFormatDialog)

namespace {

const kv::StringEntry kTextFormatDialogStrings[] = {
    {31583, "Linksbündig"},
    {31584, "Zentriert"},
    {31585, "Rechtsbündig"},
    {31586, "Oben"},
    {31587, "Zentriert"},
    {31588, "Unten"},
    {65531, "arabisch"},
    {65532, "römisch"},
    {703, "zeigt die aktuelle Seitenzahl"},
    {704, "zeigt die Gesamtseitenzahl der Zeitung"},
};
const kv::StringRegistrar kTextFormatDialogStringRegistrar(kTextFormatDialogStrings);

using kv::textformat::TextForEdit;
using kv::textformat::TextFromEdit;

// The text without the first occurrence of `marker`.
std::string WithoutMarker(std::string text, const std::string& marker) {
  // A text without the marker comes back unchanged. Only one marker stands for the number, so a
  // second one stays as ordinary text.
  if (const size_t at = text.find(marker); at != std::string::npos) text.erase(at, marker.size());
  return text;
}

}  // namespace

std::vector<DialogItem> CTextObjectFormatDlg::LayoutWith(std::vector<DialogItem> own) {
  std::vector<DialogItem> items = {
      {IDC_TEXTFMT_TEXT, "EDIT", "", 7, 7, 326, 28,
       ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
  };
  const std::vector<DialogItem> format = FormatItems(0);
  // The order of the items is also the Tab order: the text, the format, the number's controls,
  // then OK and Cancel.
  items.insert(items.end(), format.begin(), format.end());
  items.insert(items.end(), own.begin(), own.end());
  items.push_back({IDOK, "BUTTON", "OK", 267, 152, 66, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  items.push_back({IDCANCEL, "BUTTON", "Abbrechen", 267, 172, 66, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  return items;
}

CTextObjectFormatDlg::CTextObjectFormatDlg(const DialogTemplate* dialogTemplate, CDrawTextInfo* object,
                                           kv::DrawObjView* view, CWnd* parent, std::string marker)
    : CTextFormatDialog(dialogTemplate, parent),
      m_pObject(object),
      m_strMarker(std::move(marker)),
      m_target(object, view) {}

CTextObjectFormatDlg::~CTextObjectFormatDlg() = default;

void CTextObjectFormatDlg::ExchangeOwn(CDataExchange* dx) {
  DDX_Control(dx, IDC_TEXTFMT_TEXT, m_textEdit);
  DDX_Control(dx, IDC_TEXTFMT_FORMAT, m_formatList);
  DDX_Text(dx, IDC_TEXTFMT_TEXT, m_strText);
}

// ---- start --------------------------------------------------------------------------

BOOL CTextObjectFormatDlg::OnInitDialog() {
  CTextFormatDialog::OnInitDialog();
  // The derived getters work on the object without a check of their own, so none of them may run
  // when it is null.
  if (!m_pObject) return TRUE;
  TakeFormat(*m_pObject->GetLogFont(), m_pObject->GetFillColor(), m_pObject->GetTextEffect(), m_pObject->GetHAlign(),
             m_pObject->GetVAlign(), m_pObject->IsJustified());
  InitNumberControls();

  int pos = GetObjectTextPos();
  // The marker goes in first, at the object's own position; TextForEdit then shifts `pos` for the
  // added CRs. "A\nB" with position 2 and "<Jahr>" becomes "A\r\n<Jahr>B" with position 3.
  m_strText = TextForEdit(kv::counters::InsertAtCharacter(GetObjectText(), pos, m_strMarker), pos);
  m_textEdit.SetMask(m_strMarker);

  ShowValues();
  m_textEdit.SetMaskPos(std::max(0, pos));
  return TRUE;
}

// Nothing is read from the controls here, because the object already has each change.
void CTextObjectFormatDlg::OnOK() { EndDialog(IDOK); }

// ---- changes ------------------------------------------------------------------------

void CTextObjectFormatDlg::ApplyTextEdit() {
  UpdateData(TRUE);
  // Cutting the marker leaves the characters before it alone, so its position stays valid for
  // TextFromEdit: "A\r\n<Jahr>B" with 3 ends as "A\nB" with 2.
  int pos = m_textEdit.GetMaskPos();
  const std::string text = TextFromEdit(WithoutMarker(m_strText, m_strMarker), pos);
  SetObjectText(text, pos);
  Repaint();
}

bool CTextObjectFormatDlg::OnOwnCommand(UINT id, UINT code) {
  if (!m_pObject) return false;
  if (OnNumberCommand(id, code)) return true;
  if (id == IDC_TEXTFMT_TEXT && code == EN_CHANGE) return ApplyTextEdit(), true;
  return false;
}
