#pragma once
// "Vorlagen Verwaltung": the page of the resource manager's sheet (authoring mode only)
// that hosts the template manager inside the rectangle of its hidden group box 1355.
#include <memory>

#include "platform/ui/FrameWnd.h"
#include "platform/ui/PropertySheet.h"

constexpr UINT IDD_TPL_TYPE_MANAGER = 6015;

class CTplTypeManagerPropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(CTplTypeManagerPropertyPage)

 public:
  enum : UINT { IDC_MANAGER_AREA = 1355 };

  CTplTypeManagerPropertyPage();

  // The hosted template manager's window; null while there is none.
  CWnd* GetManagerWnd() const { return managerWnd_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CWnd* managerWnd_ = nullptr;  // not owned: a child of the page
  std::unique_ptr<CDocument> document_;  // the hosted manager's, as long as the page
};
