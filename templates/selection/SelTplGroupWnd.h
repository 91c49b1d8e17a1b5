#pragma once
// The pane of template selection (skin group 2): the template view with the unit list,
// the side buttons and the selection label of its lower toolbar, and the album, category
// and occasion entries the category window chose.
#include <memory>

#include "templates/selection/SelectionPane.h"

class CKVCategory;
class COccCategory;
class COccPrjType;
class CPreviewObj;
class CSelectTplView;
class CTplAlbum;

class CSelTplGroupWnd : public CSelectionPane {
  DECLARE_DYNAMIC(CSelTplGroupWnd)

 public:
  enum : int { kCmdAnalysis = 1063, kSpecialTypeControl = 2010 };

  explicit CSelTplGroupWnd(CSelectionHost* host);

  void Show(bool show) override;
  void OnIdleUpdate() override;
  CSelectTplView* GetSelectView() const;

  // Stores the category and fills the unit list with its units.
  void SetCategory(CKVCategory* category);
  CKVCategory* GetCategory() const { return category_; }
  void SetAlbum(CTplAlbum* album) { album_ = album; }
  CTplAlbum* GetAlbum() const { return album_; }
  void SetOccPrjType(COccPrjType* entry) { occPrjType_ = entry; }
  COccPrjType* GetOccPrjType() const { return occPrjType_; }
  void SetOccCategory(COccCategory* entry) { occCategory_ = entry; }
  COccCategory* GetOccCategory() const { return occCategory_; }
  // 0 selects by project type, 1 by occasion: the type pane's choice.
  int GetSelectionKind() const;

  // Entering template selection: the view is emptied and repainted; the category window
  // refills its list (categories of the project type, or project types of the occasion).
  void RefreshAlbum();
  void RefreshFamily();
  // A new current unit of the category: the view is filled anew.
  void SetCurrentUnitId(int unitId);
  void SelectCurrentUnitInList();
  // The view's item changed selection: label 3085 shows a family's name or is emptied.
  void ShowSelectionText(CPreviewObj* item, bool selected);
  // Print (command 2015 in mode 3): the selected template becomes the current project and
  // one sheet of it, at the category's current unit, is printed.
  void PrintSelectedTemplate();
  // Properties (command 904 in mode 3) of the selected template, read-only outside
  // authoring; a template that does not load opens no sheet.
  void EditSelectedProperties();
  // The selected template's master loaded into a new project of its category; null (with
  // message 31291 when nothing is selected) when there is none.
  std::unique_ptr<CXmlProject> LoadSelectedTemplate(bool* loaded) const;

 private:
  CKVCategory* category_ = nullptr;
  CTplAlbum* album_ = nullptr;
  COccPrjType* occPrjType_ = nullptr;
  COccCategory* occCategory_ = nullptr;
};
