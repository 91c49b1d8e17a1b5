#pragma once
// Two small windows of the product-data editors: the resource manager's page that hosts
// the project-type manager of the authoring tools (found by their registered class
// names, "CPrjManagerDocument" and "CPrjManagerWnd"), and the dialog that names a new
// page (unit) of a category.
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"

constexpr UINT IDD_PRJ_TYPE_MANAGER = 113;
constexpr UINT IDD_ADD_CATEGORY_UNIT = 6104;

namespace kv {
// What the page asks of the hosted manager's document and window.
class ProjectTypeManagerDocument {
 public:
  virtual ~ProjectTypeManagerDocument() = default;
  virtual bool OnNewDocument() = 0;
};
class ProjectTypeManagerWindow {
 public:
  virtual ~ProjectTypeManagerWindow() = default;
  // The window keeps the document from now on.
  virtual void AttachDocument(std::unique_ptr<CObject> document) = 0;
  virtual void OnInitialUpdate() = 0;
};
}  // namespace kv

class CPrjTypeManagerPropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(CPrjTypeManagerPropertyPage)

 public:
  enum : UINT { IDC_MANAGER_AREA = 1355 };

  CPrjTypeManagerPropertyPage();

  // The hosted window; null until the page made it (it then belongs to the window system).
  CWnd* GetManagerWnd() const { return m_pManagerWnd; }

 protected:
  BOOL OnInitDialog() override;

 private:
  bool CreateManager();

  CWnd* m_pManagerWnd = nullptr;
};

class CAddCategoryUnitDlg : public CDialog {
 public:
  enum : UINT { IDC_UNIT_NAME = 1008 };

  explicit CAddCategoryUnitDlg(CWnd* parent = nullptr);

  // The name without white space at either end, as the dialog closed with it.
  std::string GetName() const { return m_strName; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  std::string m_strName;
};
