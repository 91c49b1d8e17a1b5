#pragma once
// The pane of family selection (skin group 3): the family view with its unit list 3053,
// the side buttons, the selection label and the current family item.
#include "templates/selection/SelectionPane.h"

class CObject;
class CPreviewObj;
class CSelectFamilyView;
class CXmlProject;
class CXmlTplFamily;

class CSelFamilyGroupWnd : public CSelectionPane {
  DECLARE_DYNAMIC(CSelFamilyGroupWnd)

 public:
  explicit CSelFamilyGroupWnd(CSelectionHost* host) : CSelectionPane(host) {}

  void Show(bool show) override;
  void OnIdleUpdate() override;
  CSelectFamilyView* GetSelectView() const;

  // The family (CXmlTplFamily) or occasion entry (COccTplFamily) shown.
  void SetCurrentItem(CObject* item) { currentItem_ = item; }
  CObject* GetCurrentItem() const { return currentItem_; }
  // The current item as a family: itself, or the family an occasion entry names.
  CXmlTplFamily* GetCurrentTplFamily() const;
  // The unit list's entry at `index` was chosen: the view shows that page of every
  // template; the category's current unit stays.
  void OnUnitSelected(int index);
  void SelectCurrentUnitInList();
  // Label 3085 shows the selected template's file name, or is emptied.
  void ShowSelectionText(CPreviewObj* item, bool selected);
  // Print in mode 4: a copy of the selected template becomes the current project and one
  // sheet of it, at the current category's current unit, is printed.
  void PrintSelectedTemplate();
  // E-mail in mode 4: a copy of the selected template goes to the mail sheet; an empty
  // copy only when the user wants it so.
  void MailSelectedTemplate();
  // Properties (command 904 in mode 4) of the selected template's own project.
  void EditSelectedProperties();

 private:
  // The family view's selected project; null after message 31291.
  CXmlProject* SelectedProject() const;

  CObject* currentItem_ = nullptr;
};
