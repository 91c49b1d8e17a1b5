#pragma once
// The occasion panel of the occasion manager's details pane (a child dialog without
// caption or buttons): id, name and keywords of one occasion. Edits are applied and the
// occasion saved on Apply, and before another occasion is shown unless told to discard.
#include <string>

#include "authoring/PropertyPanel.h"

class COccasion;

constexpr UINT IDD_OCCASION_PROPERTIES = 6076;

class COccasionPropertiesDialog : public CPropertyPanel {
  DECLARE_DYNCREATE(COccasionPropertiesDialog)

 public:
  enum : UINT { IDC_OCC_ID = 1234, IDC_OCC_NAME = 1008, IDC_OCC_KEYWORDS = 1267, IDC_OCC_ID_SPIN = 1523 };

  COccasionPropertiesDialog();
  ~COccasionPropertiesDialog() override;

  BOOL OnInitDialog() override;

  // Shows another occasion (or none); without `discard` the pending edits of the one
  // shown are applied first.
  void SetOccasion(COccasion* occasion, bool discard);
  COccasion* GetOccasion() const { return m_pOccasion; }
  void ShowObject(CObject* object, bool discard) override;
  CObject* GetShownObject() const override;
  bool Apply(bool notify) override;
  bool IsModified() override;
  // Ids and names of the other occasions: false when one holds the value already.
  static bool IsIdUnique(int id);
  static bool IsNameUnique(const std::string& name);

 private:
  void ReadFields();
  void WriteFields();

  COccasion* m_pOccasion = nullptr;  // not owned
  int m_nId = 0;
  std::string m_strName;
  std::string m_strKeywords;
};
