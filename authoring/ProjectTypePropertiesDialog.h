#pragma once
// The project-type panel of the authoring managers' details panes: id and name of a
// project type. A new id or name is written only when the templates of every category of
// the type are rewritten with it.
#include <string>

#include "authoring/PropertyPanel.h"

class CKVCategory;
class CPrjType;

constexpr UINT IDD_PRJTYPE_PROPERTIES = 6046;

class CProjectTypePropertiesDialog : public CPropertyPanel {
  DECLARE_DYNCREATE(CProjectTypePropertiesDialog)

 public:
  enum : UINT { IDC_PT_ID = 1234, IDC_PT_NAME = 1008, IDC_PT_ID_SPIN = 1523 };

  CProjectTypePropertiesDialog();
  ~CProjectTypePropertiesDialog() override;

  BOOL OnInitDialog() override;

  // Shows another project type (or none); without `discard` the pending edits of the one
  // shown are applied first.
  void SetPrjType(CPrjType* type, bool discard);
  CPrjType* GetPrjType() const { return m_pPrjType; }
  void ShowObject(CObject* object, bool discard) override;
  CObject* GetShownObject() const override;
  bool Apply(bool notify) override;
  bool IsModified() override;
  // Ids and names of the other project types (names without regard to case): false when
  // one holds the value already.
  static bool IsIdUnique(int id);
  static bool IsNameUnique(const std::string& name);

 private:
  void ReadFields();
  void WriteFields();

  CPrjType* m_pPrjType = nullptr;  // not owned
  int m_nId = 0;
  std::string m_strName;
};
