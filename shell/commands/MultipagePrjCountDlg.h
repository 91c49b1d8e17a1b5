#pragma once
// "Anzahl Seiten": how many pages a book or newspaper made from a template gets. The
// count is even, from 4 to 100; a typed count is moved to the even number in the
// direction it was changed once the user leaves the box or presses "Erstellen", and the
// up-down control steps by 2.
#include "platform/ui/Dialog.h"
#include "platform/ui/SpinButtonCtrl.h"

class CXmlProject;

constexpr UINT IDD_MULTIPAGE_PRJ_COUNT = 6102;

class CMultipagePrjCountDlg : public CDialog {
  DECLARE_DYNAMIC(CMultipagePrjCountDlg)

 public:
  enum : UINT { IDC_PROMPT = 1358, IDC_COUNT = 1234, IDC_COUNT_SPIN = 1538 };
  static constexpr int kMinCount = 4;
  static constexpr int kMaxCount = 100;

  explicit CMultipagePrjCountDlg(const CXmlProject* project, CWnd* parent = nullptr);

  // The count once the dialog ended with "Erstellen".
  int GetPageCount() const { return m_nPageCount; }
  // The even count that follows `typed` when the count was `previous`.
  static int EvenCount(int previous, int typed);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;

 private:
  // Checks the count typed into the box (a message for one out of range) and writes the
  // even count it becomes; false when it was refused.
  bool CheckTypedCount();
  void WriteCount(int count);

  const CXmlProject* m_pProject;
  int m_nPageCount = -1;
  std::string m_strPrompt;
  CSpinButtonCtrl m_spin;
  bool m_bWritingCount = false;
};
