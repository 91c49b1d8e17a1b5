#pragma once
// "Attribut Info": the font, colour, alignments, rotation, effect, "Angepasst" and, for
// composite user data, the separator of a user field. Every change goes to the object at
// once; the caller keeps a copy and makes the undo step on OK or puts the copy back.
#include <string>

#include "platform/ui/ComboBox.h"
#include "shell/properties/TextFormatDialog.h"

class CDrawUserData;

constexpr UINT IDD_USERDATA_INFO = 476;
constexpr UINT IDC_USERDATA_NAME = 1060;
constexpr UINT IDC_USERDATA_SEPARATOR_LABEL = 1506;
constexpr UINT IDC_USERDATA_SEPARATOR = 1505;

class CUserDataInfoDlg : public CTextFormatDialog {
  DECLARE_SERIAL(CUserDataInfoDlg)

 public:
  // The object stays the caller's; the view repaints and is the parent.
  CUserDataInfoDlg(CDrawUserData* object, CWnd* view);
  CUserDataInfoDlg();
  ~CUserDataInfoDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  // While set OK does nothing (the colour picker's own colour dialog is open).
  void BlockOk(bool block) { m_bOkBlocked = block; }

 protected:
  TextFormatTarget* FormatTarget() override { return m_pObject ? &m_target : nullptr; }
  void ExchangeOwn(CDataExchange* dx) override;
  bool OnOwnCommand(UINT id, UINT code) override;

 private:
  void FillSeparatorList();

  CDrawUserData* m_pObject;
  TextInfoObjectTarget m_target;
  CComboBox m_separatorList;
  std::string m_strName;
  bool m_bOkBlocked = false;
};
