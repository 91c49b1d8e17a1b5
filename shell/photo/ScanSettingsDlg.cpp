/*
 * Asks for the colour mode, resolution and glass area of a scan and hands them back only when the
 * user confirms. The constructor turns the last settings, or else the device's own values, into
 * fields that fit the device; DoDataExchange moves the numbers between those fields and the edits
 * and checks their ranges; OnOK writes the result to settings_. The fields hold whole millimetres,
 * while choices_ and settings_ hold tenths. Controls for something the device does not offer are
 * disabled.
 */
#include "shell/photo/ScanSettingsDlg.h"

#include <strings.h>

#include <algorithm>

#include "platform/ui/ComboBox.h"

namespace {

constexpr DWORD kScanLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kScanEdit = ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_VISIBLE;

const DialogTemplate kScanSettingsTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    186,
    118,
    "Scannen",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "STATIC", "Farbmodus:", 7, 9, 60, 8, kScanLabel},
        {IDC_SCAN_MODE, "COMBOBOX", "", 72, 7, 107, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
        {0xFFFF, "STATIC", "Auflösung (dpi):", 7, 27, 62, 8, kScanLabel},
        {IDC_SCAN_RESOLUTION, "EDIT", "", 72, 25, 40, 12, kScanEdit},
        {0xFFFF, "STATIC", "Bereich in mm:", 7, 45, 100, 8, kScanLabel},
        {0xFFFF, "STATIC", "Links:", 7, 61, 30, 8, kScanLabel},
        {IDC_SCAN_LEFT, "EDIT", "", 40, 59, 40, 12, kScanEdit},
        {0xFFFF, "STATIC", "Oben:", 100, 61, 30, 8, kScanLabel},
        {IDC_SCAN_TOP, "EDIT", "", 139, 59, 40, 12, kScanEdit},
        {0xFFFF, "STATIC", "Breite:", 7, 77, 30, 8, kScanLabel},
        {IDC_SCAN_WIDTH, "EDIT", "", 40, 75, 40, 12, kScanEdit},
        {0xFFFF, "STATIC", "Höhe:", 100, 77, 30, 8, kScanLabel},
        {IDC_SCAN_HEIGHT, "EDIT", "", 139, 75, 40, 12, kScanEdit},
        {IDOK, "BUTTON", "Scannen", 68, 97, 55, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
        {IDCANCEL, "BUTTON", "Abbrechen", 124, 97, 55, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    }};
const kv::DialogTemplateRegistration kScanSettingsRegistration(IDD_SCAN_SETTINGS, kScanSettingsTemplate);

// A resolution a device without a sensible one of its own starts at.
constexpr int kFirstResolution = 150;

}  // namespace

// Both arguments are kept as references, so they must outlive the dialog.
CScanSettingsDlg::CScanSettingsDlg(const kv::scan::DeviceChoices& choices, kv::scan::ScanSettings& settings,
                                   CWnd* parent)
    : CDialog(&kScanSettingsTemplate, parent), choices_(choices), settings_(settings) {
  m_nIDTemplate = IDD_SCAN_SETTINGS;
  if (choices_.maxResolution > 0) {
    const int wanted = settings_.resolution > 0 ? settings_.resolution
                       : choices_.resolution > 0 ? choices_.resolution
                                                 : kFirstResolution;
    // A remembered 1200 on a device offering 75 to 600 becomes 600. The lower bound is raised to 1
    // so that a device reporting a minimum of 0 cannot lead to a resolution of 0.
    resolution_ = std::clamp(wanted, std::max(choices_.minResolution, 1), choices_.maxResolution);
  }
  // HasArea asks for at least 10 tenths each way, so both glass sides come out as 1 mm or more and
  // the clamps below have valid bounds.
  if (HasArea()) {
    // The user's last area, else the one the device has set now, else the whole glass.
    const int glassWidth = choices_.areaWidth / 10, glassHeight = choices_.areaHeight / 10;
    int left = 0, top = 0, width = glassWidth, height = glassHeight;
    if (settings_.width > 0 && settings_.height > 0) {
      left = settings_.left / 10;
      top = settings_.top / 10;
      width = settings_.width / 10;
      height = settings_.height / 10;
    } else if (choices_.areaRight > choices_.areaLeft && choices_.areaBottom > choices_.areaTop) {
      left = choices_.areaLeft / 10;
      top = choices_.areaTop / 10;
      width = (choices_.areaRight - choices_.areaLeft) / 10;
      height = (choices_.areaBottom - choices_.areaTop) / 10;
    }
    // The position is fixed before the size, whose limit depends on it. On a glass of 2159 tenths
    // (215 mm), a remembered left edge of 200 mm and width of 100 mm become 200 and 15.
    left_ = std::clamp(left, 0, glassWidth - 1);
    top_ = std::clamp(top, 0, glassHeight - 1);
    width_ = std::clamp(width, 1, glassWidth - left_);
    height_ = std::clamp(height, 1, glassHeight - top_);
  }
}

BOOL CScanSettingsDlg::OnInitDialog() {
  if (auto* modes = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SCAN_MODE))) {
    int chosen = -1, colour = -1;
    // The remembered mode must match exactly, "Color" in any case. With "Lineart", "Gray" and
    // "Color" offered and nothing remembered, row 2 is selected; without a "Color", row 0.
    for (const std::string& mode : choices_.modes) {
      const int row = modes->AddString(mode);
      if (mode == settings_.mode) chosen = row;
      if (strcasecmp(mode.c_str(), "Color") == 0) colour = row;
    }
    // Without a choice of the user's the picture comes in colour where the device can.
    modes->SetCurSel(chosen >= 0 ? chosen : colour >= 0 ? colour : 0);
    modes->EnableWindow(!choices_.modes.empty());
  }
  if (CWnd* resolution = GetDlgItem(IDC_SCAN_RESOLUTION)) resolution->EnableWindow(choices_.maxResolution > 0);
  for (UINT id : {IDC_SCAN_LEFT, IDC_SCAN_TOP, IDC_SCAN_WIDTH, IDC_SCAN_HEIGHT})
    if (CWnd* edit = GetDlgItem(int(id))) edit->EnableWindow(HasArea());
  // The base call fills the edits through DoDataExchange. The mode takes no part in that exchange:
  // it is selected above and read in OnOK.
  CDialog::OnInitDialog();
  CenterWindow(GetParent());
  return TRUE;
}

void CScanSettingsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  if (choices_.maxResolution > 0) {
    DDX_Text(dx, IDC_SCAN_RESOLUTION, resolution_);
    DDV_MinMaxInt(dx, resolution_, std::max(choices_.minResolution, 1), choices_.maxResolution);
  }
  if (!HasArea()) return;
  const int glassWidth = choices_.areaWidth / 10, glassHeight = choices_.areaHeight / 10;
  DDX_Text(dx, IDC_SCAN_LEFT, left_);
  DDV_MinMaxInt(dx, left_, 0, glassWidth - 1);
  DDX_Text(dx, IDC_SCAN_TOP, top_);
  DDV_MinMaxInt(dx, top_, 0, glassHeight - 1);
  // The limit uses the left edge just exchanged, so position has to come before size: on 215 mm of
  // glass a left edge of 50 allows widths from 1 to 165.
  DDX_Text(dx, IDC_SCAN_WIDTH, width_);
  DDV_MinMaxInt(dx, width_, 1, glassWidth - left_);
  DDX_Text(dx, IDC_SCAN_HEIGHT, height_);
  DDV_MinMaxInt(dx, height_, 1, glassHeight - top_);
}

void CScanSettingsDlg::OnOK() {
  // A number that fails its check keeps the dialog open and leaves settings_ untouched.
  if (!UpdateData(TRUE)) return;
  if (auto* modes = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SCAN_MODE)); modes && !choices_.modes.empty()) {
    const int row = modes->GetCurSel();
    if (row >= 0) settings_.mode = modes->GetLBText(row);
  }
  // The constructor reads 0 as no earlier choice, so a later device with a resolution starts from
  // its own value; a zero width and height below work the same way for the area.
  settings_.resolution = choices_.maxResolution > 0 ? resolution_ : 0;
  if (HasArea()) {
    settings_.left = left_ * 10;
    settings_.top = top_ * 10;
    settings_.width = width_ * 10;
    settings_.height = height_ * 10;
  } else {
    settings_.left = settings_.top = settings_.width = settings_.height = 0;
  }
  EndDialog(IDOK);
}
