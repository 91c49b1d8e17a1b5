#pragma once
// "Rund Text-Eigenschaften": text, font, colour, rotation and orientation of a round
// text. Every change goes to the object at once; the caller keeps a copy and makes the
// undo step on OK or puts the copy back on Cancel.
#include <string>

#include "shell/properties/TextFormatDialog.h"

class CDrawText;

constexpr UINT IDD_ROUNDTEXT_PROPERTIES = 6011;
constexpr UINT IDC_ROUNDTEXT_COLOR = 1003;
constexpr UINT IDC_ROUNDTEXT_ORIENTATION = 1138;

class CFFTextPropertiesDlg : public CTextFormatDialog, private TextFormatTarget {
  DECLARE_DYNCREATE(CFFTextPropertiesDlg)

 public:
  // The object stays the caller's; the view repaints and is the parent.
  CFFTextPropertiesDlg(CDrawText* object, CWnd* view);
  explicit CFFTextPropertiesDlg(CWnd* parent = nullptr);
  ~CFFTextPropertiesDlg() override;

  BOOL OnInitDialog() override;

 protected:
  TextFormatTarget* FormatTarget() override { return m_pObject ? this : nullptr; }
  void ExchangeOwn(CDataExchange* dx) override;
  bool OnOwnCommand(UINT id, UINT code) override;

 private:
  // A round text takes face, size, style, colour and rotation; it has no effects,
  // alignments or "Angepasst".
  void SetFaceName(const std::string& face) override;
  void SetFontHeight(int height) override;
  void SetStyle(bool bold, bool italic, bool underline) override;
  int GetTextEffect() const override { return 0; }
  void SetTextEffect(int) override {}
  void SetTextColor(COLORREF color) override;
  void SetHAlign(int) override {}
  void SetVAlign(int) override {}
  void SetAngle(int angle) override;
  void SetFitted(bool) override {}
  void Repaint() override;

  CDrawText* m_pObject;
  kv::DrawObjView* m_pView;
  std::string m_strText;
  int m_bOrientation = 0;
};
