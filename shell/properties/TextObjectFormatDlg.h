#pragma once
// What the properties dialogs of page numbers and counters share: the user's text with
// the protected marker where the number goes, and the text format (face, size, colour,
// eye dropper, alignments, rotation, "Angepasst", effect, position, style, strike-out,
// "Vorschau"). Every change goes to the object at once; with "Vorschau" the editing view
// repaints the object. The caller keeps a copy of the object and turns the differences
// into undo steps afterwards, or restores the copy on Cancel.
#include <string>
#include <vector>

#include "platform/ui/ComboBox.h"
#include "shell/properties/TextFormatDialog.h"
#include "ui/MaskEdit.h"

// The list of output formats and the group box around the number's controls.
constexpr UINT IDC_TEXTFMT_FORMAT = 1037;
constexpr UINT IDC_TEXTFMT_NUMBER_GROUP = 1143;

class CTextObjectFormatDlg : public CTextFormatDialog {
  DECLARE_DYNAMIC(CTextObjectFormatDlg)

 public:
  // The object and the view stay the caller's; the view (may be null) repaints.
  CTextObjectFormatDlg(const DialogTemplate* dialogTemplate, CDrawTextInfo* object, kv::DrawObjView* view, CWnd* parent,
                       std::string marker);
  ~CTextObjectFormatDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The controls of the shared part, in dialog units, followed by `own` and OK/Cancel.
  static std::vector<DialogItem> LayoutWith(std::vector<DialogItem> own);

 protected:
  TextFormatTarget* FormatTarget() override { return m_pObject ? &m_target : nullptr; }
  void ExchangeOwn(CDataExchange* dx) override;
  bool OnOwnCommand(UINT id, UINT code) override;

  // The object's text and the marker's character position, and the setters.
  virtual std::string GetObjectText() const = 0;
  virtual int GetObjectTextPos() const = 0;
  virtual void SetObjectText(const std::string& text, int pos) = 0;
  // Fills and sets the controls of the number; runs before the values go to the controls.
  virtual void InitNumberControls() = 0;
  // A command of the number's controls; false when it is none of them.
  virtual bool OnNumberCommand(UINT id, UINT code) { return false; }

  // Lets the view repaint the object when "Vorschau" is checked.
  void Repaint() { RepaintIfPreview(m_target); }
  CComboBox& FormatList() { return m_formatList; }
  CDrawTextInfo* m_pObject;

 private:
  void ApplyTextEdit();

  std::string m_strMarker;
  TextInfoObjectTarget m_target;
  CMaskEdit m_textEdit;
  CComboBox m_formatList;
  std::string m_strText;
};
