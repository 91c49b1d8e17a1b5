#pragma once
// Facts about the shown picture in the task panel: uncompressed size, size in a unit,
// resolution and pixel format. Showing a picture also hands its resolution and pixel
// size to the dialogs that convert units with them.
#include <cstdint>

#include "poster/program/TaskPanelDlg.h"

class QComboBox;
class QLabel;

namespace kv::poster {

class CPicPropertiesDlg : public CTaskPanelDlg {
 public:
  CPicPropertiesDlg(CMainFrame* frame, QWidget* parent);
  void EnableControls(bool enable);
  void SetPictureInfo(uint64_t bytes, int widthPx, int heightPx, uint32_t pixelFormat, unsigned dpi);
  void ClearInfo();
  void ResetInfo();
  // The picture was turned a quarter: its width and height change places.
  void SwapPictureSize();
  void OnUnitChange();

  QLabel* SizeBytesLabel() const { return bytes_; }
  QLabel* SizeLabel() const { return size_; }
  QLabel* ColorsLabel() const { return colors_; }
  QLabel* DpiLabel() const { return dpi_; }
  QComboBox* UnitList() const { return unit_; }

 private:
  void WriteSize();

  QLabel* bytes_;
  QLabel* size_;
  QLabel* colors_;
  QComboBox* unit_;
  QLabel* dpi_;
  int m_nUnit = 0;
  double m_dWidthPx = 0;
  double m_dHeightPx = 0;
  unsigned m_nDpi = 72;
};

// "1024 Byte", "1 KByte", "1 MByte": the size shifted by 10 bits while above 1024, twice at most.
std::string FormatByteSize(uint64_t bytes);
// "24bppRGB", "1bppIndexed", "8bppIndexed"; empty for every other format.
std::string PixelFormatName(uint32_t pixelFormat);

}  // namespace kv::poster
