#pragma once
// The glue edges in the task panel: the width of the strip on the right and at the
// bottom of every sheet, between 0.4 cm and a tenth of the usable sheet, and the glue,
// guide-line and corner-note switches.
#include <utility>

#include "poster/program/TaskPanelDlg.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace kv::poster {

class CEdgesDlg : public CTaskPanelDlg {
 public:
  CEdgesDlg(CMainFrame* frame, QWidget* parent);

  void EnableControls(bool enable);
  std::pair<double, double> GetGlueCm() const;
  // Usable width and height of a sheet in pixels at the dialog's resolution.
  std::pair<double, double> GetMaxGlue() const;
  void SetDisplayUnit(int unit);
  void RefreshTexts();
  bool GlueEdgesOn() const;
  bool GuideLinesOn() const;
  bool CornerNotesOn() const;

  void OnRightChange() { OnEdgeChange(true); }
  void OnBottomChange() { OnEdgeChange(false); }
  void OnRightSpin(int delta) { StepEdge(true, -delta); }
  void OnBottomSpin(int delta) { StepEdge(false, -delta); }
  void OnRightMinus() { StepEdge(true, -1); }
  void OnRightPlus() { StepEdge(true, 1); }
  void OnBottomMinus() { StepEdge(false, -1); }
  void OnBottomPlus() { StepEdge(false, 1); }
  void OnGlueEdges();
  void OnShowOption();

  QLineEdit* RightBox() const { return right_; }
  QLineEdit* BottomBox() const { return bottom_; }
  QLabel* RightUnitLabel() const { return rightUnit_; }
  QCheckBox* GlueEdgesBox() const { return glue_; }
  QCheckBox* CornerNotesBox() const { return notes_; }
  UpDown* RightSpin() const { return rightSpin_; }

  double m_dRatio = 0;
  unsigned m_nDpi = 72;

 private:
  void OnEdgeChange(bool right);
  void StepEdge(bool right, int step);
  double LowerLimit() const;
  double UpperLimit(bool right) const;
  QLineEdit* Box(bool right) const { return right ? right_ : bottom_; }
  void WriteEdge(bool right, const std::string& text);

  QLineEdit* right_;
  QLineEdit* bottom_;
  UpDown* rightSpin_;
  UpDown* bottomSpin_;
  QLabel* rightUnit_;
  QLabel* bottomUnit_;
  QCheckBox* glue_;
  QCheckBox* guides_;
  QCheckBox* notes_;
  QPushButton* buttons_[4];

  int m_bUpdating = 0;
  int m_nUnit = 0;
  int m_bLockRight = 0;
  int m_bLockBottom = 0;
};

}  // namespace kv::poster
