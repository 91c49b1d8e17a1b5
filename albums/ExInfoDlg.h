#pragma once
// "Detail-Info": the camera facts of a photo (date, description, camera, exposure, flash,
// focal length) as a list of label and value.
#include <string>

#include "platform/ui/Dialog.h"

class CKVObj;

constexpr UINT IDD_EX_INFO = 798;
constexpr UINT IDC_EXINFO_LIST = 1001;

class CExInfoDlg : public CDialog {
 public:
  // The item stays the caller's.
  CExInfoDlg(CKVObj* item, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  // True when the file carries at least one of the facts the list shows.
  static bool HasDetailInfo(const std::string& path);

 private:
  CKVObj* m_pItem;
};
