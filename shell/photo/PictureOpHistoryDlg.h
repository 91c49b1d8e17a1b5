#pragma once
// "Historie" (dialog 746): the steps of the photo being retouched, from "Original Foto"
// on, with the current step selected. Choosing a step takes the photo back (or forward)
// to the picture after it; the next operation committed drops the steps after it.
// Picture editing shows it while its pane shows.
#include "platform/ui/Dialog.h"
#include "shell/photo/HistoryListBox.h"

class CPictureOpHistoryDlg : public CDialog {
  DECLARE_DYNAMIC(CPictureOpHistoryDlg)

 public:
  static constexpr UINT IDD = 746;
  static constexpr int IDC_LIST = 1372;

  explicit CPictureOpHistoryDlg(CWnd* parent = nullptr);

  // Lists the steps of the application's photo project and selects its current step.
  void Fill();
  CHistoryListBox& GetList() { return m_list; }
  // A step chosen in the list (also by the tests).
  void OnSelChangeList();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Closing the window hides it; the pane destroys it when it goes.
  void OnCancel() override;
  void OnOK() override {}

 private:
  CHistoryListBox m_list;
};
