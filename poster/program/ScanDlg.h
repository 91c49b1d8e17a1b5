#pragma once
// The scan dialog: which device, which mode, source and resolution. The choices are the
// ones the chosen device offers.
#include <QDialog>

#include <vector>

#include "poster/program/Scanner.h"

class QComboBox;
class QSpinBox;

namespace kv::poster {

class CScanDlg : public QDialog {
 public:
  CScanDlg(QWidget* parent, CScanner& scanner, const std::vector<ScanDevice>& devices);

  ScanRequest Request() const;
  QComboBox* DeviceList() const { return device_; }
  QComboBox* ModeList() const { return mode_; }
  QComboBox* SourceList() const { return source_; }
  QSpinBox* ResolutionBox() const { return resolution_; }

 private:
  void OnDeviceChange();

  CScanner& scanner_;
  std::vector<ScanDevice> devices_;
  QComboBox* device_;
  QComboBox* mode_;
  QComboBox* source_;
  QSpinBox* resolution_;
};

}  // namespace kv::poster
