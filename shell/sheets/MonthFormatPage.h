#pragma once
// What the month calendar's two format pages share: the working copy, the changed flag,
// the report to the sheet and the three controls beside the formats (the list of day
// types, "persönliche Einstellungen verwenden" and "als generelle Einstellungen
// speichern").
#include "platform/ui/PropertySheet.h"

class CDrawMonth;

class CMonthFormatPage : public CPropertyPage {
  DECLARE_DYNAMIC(CMonthFormatPage)

 public:
  CMonthFormatPage(UINT templateId, int pageNumber);
  void SetDrawMonth(CDrawMonth* month) { m_pMonth = month; }

 protected:
  // The type list's choice, the switch and the save button; true when it was one of them.
  bool OnSharedCommand(UINT id, UINT code);
  // The item data of the type list's selection; null without one.
  void* SelectedItem() const;
  // Selects the row, or the first one when -1, and shows its format.
  void SelectTypeRow(int row);
  // Tells the sheet of a change and enables Übernehmen.
  void Changed();
  // Clears the changed flag, tells the sheet and ends the apply.
  BOOL FinishApply();
  // Asks whether the formats become the day types' own; true on Yes.
  static bool ConfirmSaveAsGeneral();
  virtual void LoadSelected() = 0;
  virtual void SaveAsGeneral() = 0;

  CDrawMonth* m_pMonth = nullptr;
  int m_nSelectedType = 0;
  bool m_bChanged = false;
  bool m_bFilling = false;

 private:
  int m_nPage;
};
