#pragma once
// The settings of a scan, asked before each one as a scanner's own dialog would: the
// colour mode and the resolution the device offers, and the part of its glass to scan in
// millimetres. "Scannen" takes them; "Abbrechen" scans nothing.
#include "platform/Scanner.h"
#include "platform/ui/Dialog.h"

constexpr UINT IDD_SCAN_SETTINGS = 809;
constexpr UINT IDC_SCAN_MODE = 1505;
constexpr UINT IDC_SCAN_RESOLUTION = 1506;
constexpr UINT IDC_SCAN_LEFT = 1507;
constexpr UINT IDC_SCAN_TOP = 1508;
constexpr UINT IDC_SCAN_WIDTH = 1509;
constexpr UINT IDC_SCAN_HEIGHT = 1510;

class CScanSettingsDlg : public CDialog {
 public:
  // `settings` holds the last choice and receives the new one on "Scannen".
  CScanSettingsDlg(const kv::scan::DeviceChoices& choices, kv::scan::ScanSettings& settings, CWnd* parent);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

 private:
  bool HasArea() const { return choices_.areaWidth >= 10 && choices_.areaHeight >= 10; }

  const kv::scan::DeviceChoices& choices_;
  kv::scan::ScanSettings& settings_;
  int resolution_ = 0;
  // The area in whole millimetres.
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};
