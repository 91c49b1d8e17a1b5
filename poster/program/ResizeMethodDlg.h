#pragma once
// The scaling method in the task panel, used for every scaling of the picture.
#include "poster/program/TaskPanelDlg.h"

class QComboBox;

namespace kv::poster {

class CResizeMethodDlg : public CTaskPanelDlg {
 public:
  CResizeMethodDlg(CMainFrame* frame, QWidget* parent);
  void EnableControls(bool enable);
  void DisableControls() { EnableControls(false); }
  // The selected method's code; 0 for the blank entry or no selection.
  int GetMethodCode() const;
  void SelectMethod(int code);
  void ShowBlankEntry(bool show);
  void OnSelChange();
  QComboBox* List() const { return list_; }

 private:
  QComboBox* list_;
  int m_bBlankEntry = 0;
};

}  // namespace kv::poster
