#pragma once
// The right half of the occasion manager: the list of the selected tree node's children
// (occasions, their project types, a type's categories) and below it the details pane,
// which shows the panel of the selected occasion, project type or category.
#include <memory>
#include <string>
#include <vector>

#include "authoring/CategoryPropertiesDialog.h"
#include "authoring/ManagerDetailsView.h"
#include "authoring/OccManagerWnd.h"
#include "authoring/OccasionPropertiesDialog.h"
#include "authoring/ProjectTypePropertiesDialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ImageList.h"
#include "ui/ManagerPanes.h"

class COccManagerListView : public CListView {
  DECLARE_DYNCREATE(COccManagerListView)

 public:
  COccManagerListView();
  ~COccManagerListView() override;

  // Shows the children of `node` (null: the root's occasions).
  LRESULT FillList(void* node);
  LRESULT RefreshItem(void* object);
  void* GetCurrentNode() const { return m_pCurrent; }
  // The objects of the rows, in row order.
  std::vector<void*> RowObjects() const;

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void SendFrame(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void WriteStatus();
  void OnOpen();
  void OnCreateDatFile();
  void OnThumbnailSettings();
  void OnSort();
  void OnMoveCommand();

  void* m_pCurrent = nullptr;  // not owned: an occasion or a project-type entry
  bool m_bFilled = false;
  kv::ManagerThumbSettings m_settings;
  std::unique_ptr<CImageList> m_icons;
};

class COccManagerDetailsView : public CManagerDetailsView {
  DECLARE_DYNCREATE(COccManagerDetailsView)

 public:
  COccManagerDetailsView();
  ~COccManagerDetailsView() override;

  // Shows the panel of the kind (4 category, 5 occasion, 6 project type) with the object;
  // 0 hides the panel.
  LRESULT ShowDetails(int kind, void* object, bool discard) {
    return CManagerDetailsView::ShowDetails(kind, static_cast<CObject*>(object), discard);
  }
  COccasionPropertiesDialog& GetOccasionPanel() { return m_occasionPanel; }
  CCategoryPropertiesDialog& GetCategoryPanel() { return m_categoryPanel; }
  CProjectTypePropertiesDialog& GetPrjTypePanel() { return m_prjTypePanel; }
  bool IsPanelShown() const { return GetCurrentPanel() != nullptr; }

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;

 protected:
  CPropertyPanel* PanelOf(int kind) override;

 private:
  CCategoryPropertiesDialog m_categoryPanel;
  COccasionPropertiesDialog m_occasionPanel;
  CProjectTypePropertiesDialog m_prjTypePanel;
};
