#pragma once
// "Text-Eigenschaften": the text of a text frame, its font, colour, alignments, effects,
// rotation and "Angepasst", with a spelling check and the button that starts the
// horoscope program. Every change goes to the object at once; the caller keeps a copy
// and makes the undo step on OK or puts the copy back on Cancel.
#include <string>

#include "platform/ui/Edit.h"
#include "shell/properties/TextFormatDialog.h"

class CDrawText;
class CTextContent;
class CTextInfo;

constexpr UINT IDD_FONT_PROPERTIES = 418;
constexpr UINT IDC_FONTPROP_SPELLING = 4;
constexpr UINT IDC_FONTPROP_HOROSCOPE = 5;

class CFontPropertiesDlg : public CTextFormatDialog, private TextFormatTarget {
  DECLARE_DYNAMIC(CFontPropertiesDlg)

 public:
  // Object, content and format stay the caller's (the object's own content and format);
  // the view repaints and is the parent.
  CFontPropertiesDlg(CDrawText* object, CTextContent* content, CTextInfo* format, CWnd* view);
  ~CFontPropertiesDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  // While set OK does nothing (the colour picker's own colour dialog is open).
  void SetIgnoreOk(bool ignore) { m_bIgnoreOk = ignore; }

  // Starts the horoscope program (data path + the setting "HoroscopeExeFile") in its own
  // folder; the program's current folder stays.
  static void StartHoroscopeProgram();

 protected:
  TextFormatTarget* FormatTarget() override { return m_pFormat ? this : nullptr; }
  void ExchangeOwn(CDataExchange* dx) override;
  bool OnOwnCommand(UINT id, UINT code) override;

 private:
  void ApplyTextEdit();
  void CheckSpelling();

  // The format goes to the object, or to the format alone where there is none.
  void SetFaceName(const std::string& face) override;
  void SetFontHeight(int height) override;
  void SetStyle(bool bold, bool italic, bool underline) override;
  int GetTextEffect() const override;
  void SetTextEffect(int effect) override;
  void SetTextColor(COLORREF color) override;
  void SetHAlign(int align) override;
  void SetVAlign(int align) override;
  void SetAngle(int angle) override;
  void SetFitted(bool fitted) override;
  void Repaint() override;

  CDrawText* m_pObject;
  CTextContent* m_pContent;
  CTextInfo* m_pFormat;
  kv::DrawObjView* m_pView;

  CEdit m_textEdit;
  std::string m_strText;
  bool m_bIgnoreOk = false;
};
