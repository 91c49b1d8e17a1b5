#pragma once
// The right half of the template manager: the list of the tree node's children (project
// types, collections, categories, albums, families, or a family's templates as thumbnails
// of their stored page previews) and below it the details pane with the property panel of
// the list's selected object.
#include <map>
#include <memory>
#include <vector>

#include "authoring/TplManagerWnd.h"
#include "authoring/CategoryPropertiesDialog.h"
#include "authoring/ManagerDetailsView.h"
#include "authoring/ProjectTypePropertiesDialog.h"
#include "authoring/TplPropertyPanels.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ImageList.h"
#include "ui/ManagerPanes.h"

class CBitmap;
class CXmlProject;
class CXmlTplFamily;

class CTplManagerListView : public CListView {
  DECLARE_DYNCREATE(CTplManagerListView)

 public:
  CTplManagerListView();
  ~CTplManagerListView() override;

  // Shows the children of `node` (null: the project types).
  LRESULT FillList(CObject* node);
  // Takes an object's new name or a template's new preview; 1 while nothing is shown.
  LRESULT RefreshItem(CObject* object);
  // Shows the previews of another page of the family's templates.
  LRESULT SetCurrentUnit(int unit);
  int GetCurrentUnit() const { return m_nCurrentUnit; }
  CObject* GetCurrentNode() const { return m_pCurrent; }
  // The family shown, or null.
  CXmlTplFamily* GetShownFamily() const;
  const kv::ManagerThumbSettings& GetSettings() const { return m_settings; }
  // The image list the template items show.
  CImageList* GetThumbnails() const { return m_thumbs.get(); }

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  LRESULT SendFrame(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void WriteStatus(int selected);
  void InsertRow(const std::string& text, int image, CObject* object);
  void FillFamily(CXmlTplFamily& family);
  // The template's thumbnail of the current page, in the item's own slot of the
  // thumbnails; a template without preview for that page shows none.
  void SetThumbnail(int row);
  std::unique_ptr<CBitmap> MakeThumbnail(const CXmlProject& project) const;
  void MakeThumbnailList();
  void SetFamilySpacing();
  void DropProjects();
  void OnOpen();
  void OnThumbnailSettings();
  // Sorting and moving the node's children in the model, then the items and the tree.
  bool CanOrder(UINT id) const;
  void OnOrder(UINT id);
  // The page commands: the index they go to, -1 while they are disabled.
  int PageTarget(UINT id) const;
  // Making, renaming and deleting the node's children.
  bool CanEdit(UINT id) const;
  void OnEdit(UINT id);
  void OnNew();
  void OnDelete();
  bool CanRename(int row) const;
  BOOL OnEndLabelEdit(const NMLVDISPINFO& info);
  // An album's families from chosen files: added as they are, or imported into the
  // album's category first.
  void OnAddFiles(bool import);
  // Deleting templates of the family shown; all of them delete the family.
  void OnDeleteTemplates();
  void DeleteWholeFamily(CXmlTplFamily& family);
  // Once deleting `count` items is confirmed: shows the progress, notes the selected rows,
  // drops pending edits of the details and asks whether the files go too.
  bool StartDeleting(int count, std::vector<int>& rows);

  // Dragging templates onto a family or families onto an album of the tree.
 protected:
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT vk, UINT repeat, UINT flags) override;

 private:
  void BeginDrag();
  void UpdateDragCursor();
  void DropOnTree(CObject* target);
  bool m_bDragging = false;
  bool m_bCopyKey = false;

  kv::ManagerThumbSettings m_settings;
  int m_nCurrentUnit = -1;
  std::unique_ptr<CImageList> m_icons;
  std::unique_ptr<CImageList> m_thumbs;
  CObject* m_pCurrent = nullptr;  // not owned: the tree node's object
  bool m_bFilled = false;
  // The template items' projects, and each one's slot in the thumbnails.
  std::vector<std::unique_ptr<CXmlProject>> m_projects;
  std::map<const CXmlProject*, int> m_slots;
};

class CTplManagerDetailsView : public CManagerDetailsView {
  DECLARE_DYNCREATE(CTplManagerDetailsView)

 public:
  CTplManagerDetailsView();
  ~CTplManagerDetailsView() override;

  // The panel shown, or null.
  CPropertyPanel* GetPanel() const { return GetCurrentPanel(); }
  CTplAlbumPropertiesDlg& GetAlbumPanel() { return m_albumPanel; }
  CXmlTplFamilyPropertiesDialog& GetFamilyPanel() { return m_familyPanel; }
  CTemplatePropertiesDialog& GetTemplatePanel() { return m_templatePanel; }

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;

 protected:
  CPropertyPanel* PanelOf(int kind) override;

 private:
  CTplAlbumPropertiesDlg m_albumPanel;
  CXmlTplFamilyPropertiesDialog m_familyPanel;
  CTemplatePropertiesDialog m_templatePanel;
  CCategoryPropertiesDialog m_categoryPanel;
  CProjectTypePropertiesDialog m_prjTypePanel;
};
