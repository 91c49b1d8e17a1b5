#pragma once
// The file dialog in which the photo editor saves the current picture: the save-file
// dialog with a panel "Neue Größe" for the saved picture's size (a percentage, or width
// and height in pixels with or without the picture's proportions), the resampling
// method, the quality and the colour depths the chosen file type offers.
#include <string>
#include <utility>

#include "platform/ui/CommonDialogs.h"

class CPreviewSaveFileDlg : public CFileDialog {
 public:
  enum : int {
    kPanel = 6019,
    kPercentMode = 1143,
    kPercent = 1144,
    kPixelMode = 1146,
    kWidth = 1147,
    kHeight = 1149,
    kKeepProportions = 1151,
    kMethod = 1152,
    kQuality = 1153,
    kColorDepth = 7001,
  };

  CPreviewSaveFileDlg(const std::string& filter, const std::string& defaultExt, CWnd* parent = nullptr);

  // The picture's size: the pixel edits show it, and in percent the size that percentage
  // gives, as GetNewSize reckons it.
  void SetWidth(int width);
  void SetHeight(int height);
  // Opens on the file type chosen the last time a picture was saved and keeps the choice.
  intptr_t DoModal() override;
  void SetAspectRatio(double ratio) { m_dAspectRatio = ratio; }
  void SetColorCount(int count) { m_nColorCount = count; }
  // The size to save for a picture of w x h pixels.
  std::pair<int, int> GetNewSize(int width, int height) const;
  int GetMethod() const { return m_nMethod; }
  int GetColorDepth() const { return m_nColorDepth; }
  int GetQuality() const { return m_nQuality; }
  int GetSizeMode() const { return m_nSizeMode; }

  // The extension of a filter's pattern: the text after its first '.', or all of it.
  static std::string PatternExtension(const std::string& pattern);
  // The line to preselect among depths of these bits for a picture of that many colours:
  // the fewest colours still above the count; the first line without a count or a fit.
  static int PreselectDepth(const std::vector<int>& bits, int colorCount);

 protected:
  void OnInitDone() override;
  void OnTypeChange() override;
  void OnExtraCommand(int id) override;
  bool OnFileNameOK() override;

 private:
  std::string SelectedExtension() const;
  void FillColorDepths();
  void UpdateQuality();
  void EnableSizeControls();
  // In percent: the pixel edits show the size the percentage gives.
  void ShowPercentSize();
  // In pixels with kept proportions: the other edit follows the one just typed.
  void FollowProportions(int changed);

  std::string m_strFilter;
  int m_nColorDepth = 32;
  int m_nMethod = 0;
  int m_nQuality = 0;
  int m_nSizeMode = 0;
  double m_dAspectRatio = 1.0;
  int m_nColorCount = 0;
  int m_nPictureWidth = 0;
  int m_nPictureHeight = 0;
};
