#pragma once
// The information dialog of an outline item: its file, description, category and picture.
// The layout editor opens it from the properties of an outline object; its result is not
// used.
#include <memory>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Dialog.h"

class COutlineKVObj;

constexpr UINT IDD_OUTLINE_INFO = 6013;
constexpr UINT IDC_OUTLINE_FILE_LABEL = 1002;
constexpr UINT IDC_OUTLINE_TITLE_LABEL = 1003;
constexpr UINT IDC_OUTLINE_INFO_LABEL = 1004;
constexpr UINT IDC_OUTLINE_FILE = 1056;
constexpr UINT IDC_OUTLINE_TITLE = 1058;
constexpr UINT IDC_OUTLINE_INFO = 1059;
constexpr UINT IDC_OUTLINE_PICTURE = 1065;

class COutlineInfoDlg : public CDialog {
 public:
  // The item stays the caller's.
  COutlineInfoDlg(COutlineKVObj* item, CWnd* parent = nullptr);
  ~COutlineInfoDlg() override;

  BOOL OnInitDialog() override;
  const CFont* GetLabelFont() const { return m_pLabelFont.get(); }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  // The picture into the area of the hidden group box.
  void PaintPicture();

  COutlineKVObj* m_pItem;
  std::unique_ptr<CFont> m_pLabelFont;
};
