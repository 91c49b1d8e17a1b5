#pragma once
// The poster size in the task panel: by dimensions in a unit or by sheets across and
// down, with the picture's proportions kept on request and every side within 800 cm.
#include <utility>

#include "poster/program/TaskPanelDlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kv::poster {

class CPosterSizeDlg : public CTaskPanelDlg {
 public:
  CPosterSizeDlg(CMainFrame* frame, QWidget* parent);

  void EnableControls(bool enable);
  void DisableControls() { EnableControls(false); }
  void ClearSize(bool blank);
  std::pair<double, double> GetPosterSizeCm() const;
  std::pair<double, double> GetSheetSizeCm() const { return {m_dSheetWidth, m_dSheetHeight}; }
  bool IsWidthEmpty() const;
  bool IsHeightEmpty() const;
  void SetSheetsMode(int sheets);
  void SetPictureRatio(double ratio, bool keepTexts);
  void SetPosterSize(double widthCm, double heightCm, int unit, bool keep, bool apply);
  void SwapOrientation();
  void RecomputeSheets(bool round);
  int GetQualityRating() const;
  // Pixels per inch of the picture on the poster: what each printed sheet carries, since
  // the sheets are cut from the whole picture. The rating is made from it.
  int GetPaperResolution() const;

  // Handlers of the controls.
  void OnWidthChange() { OnSideChange(true); }
  void OnHeightChange() { OnSideChange(false); }
  void OnWidthSpin(int delta) { StepSide(true, -delta); }
  void OnHeightSpin(int delta) { StepSide(false, -delta); }
  void OnWidthMinus() { StepSide(true, -1); }
  void OnWidthPlus() { StepSide(true, 1); }
  void OnHeightMinus() { StepSide(false, -1); }
  void OnHeightPlus() { StepSide(false, 1); }
  void OnKeepRatio();
  void OnUnitChange();
  void OnByDimensions();
  void OnBySheets();

  QLineEdit* WidthBox() const { return width_; }
  QLineEdit* HeightBox() const { return height_; }
  QComboBox* UnitList() const { return unit_; }
  QCheckBox* KeepRatioBox() const { return keepRatio_; }
  QLabel* UnitLabel() const { return unitLabel_; }
  int Unit() const { return m_nUnit; }
  double Ratio() const { return m_dRatio; }
  bool InSheetMode() const { return m_bSheets != 0; }

  // Set when a picture is shown (picture properties).
  unsigned m_nDpi = 72;
  double m_dPicWidth = 0;
  double m_dPicHeight = 0;

 private:
  // One side of the poster: its box, lock, sheet count, usable sheet length and the
  // picture's pixel length (the percent reference).
  struct Side {
    QLineEdit* box;
    int* lock;
    double* sheets;
    double* sheetSize;
    double pictureSize;
  };
  Side SideOf(bool width);
  void OnSideChange(bool width);
  void StepSide(bool width, int step);
  void WriteSide(bool width, const std::string& text);
  double WidthLimitCm() const;
  double HeightLimitCm() const;
  void ComputeSheetSize(double glueRight, double glueBottom, bool glueOn);
  void ShowSheetControls(bool sheets);
  void WriteWidth(const std::string& text) { WriteBox(width_, text, [this] { OnWidthChange(); }); }
  void WriteHeight(const std::string& text) { WriteBox(height_, text, [this] { OnHeightChange(); }); }

  QRadioButton* byDimensions_;
  QRadioButton* bySheets_;
  QLineEdit* width_;
  QLineEdit* height_;
  UpDown* widthSpin_;
  UpDown* heightSpin_;
  QComboBox* unit_;
  QLabel* sheetsLabel_;
  QLabel* unitLabel_;
  QCheckBox* keepRatio_;
  QPushButton* buttons_[4];

  int m_nSizeMode = 0;
  double m_dRatio = 0;
  int m_bKeepRatio = 1;
  int m_bLockHeight = 0;
  int m_bLockWidth = 0;
  int m_nUnit = 0;
  int m_bSuspend = 0;
  int m_bBlank = 0;
  int m_bNoApply = 0;
  double m_dSheetWidth = 0;
  double m_dSheetHeight = 0;
  int m_bSheets = 0;
  double m_dSheetsAcross = 0;
  double m_dSheetsDown = 0;
  int m_bSelfUpdate = 0;
  int m_bEnteringSheets = 0;
};

}  // namespace kv::poster
