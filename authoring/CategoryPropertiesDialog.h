#pragma once
// The category panel of the authoring managers' details panes: id, version, two-sidedness,
// name and print file of a product category, and per sheet unit (chosen in a drop-down
// list) its size, contour and shape file. The unit values are kept per unit while the
// category is shown and written unit by unit on Apply. A change of id, name, size or
// two-sidedness offers to rewrite the category's templates.
#include <memory>
#include <string>
#include <vector>

#include "authoring/PropertyPanel.h"

class CComboBox;
class CKVCategory;

constexpr UINT IDD_CATEGORY_PROPERTIES = 543;

// The working values of one unit while its category is shown.
class CCategoryUnitInfo {
 public:
  CCategoryUnitInfo(int index, CSize size, std::string contour, std::string shape)
      : m_nIndex(index), m_size(size), m_strContour(std::move(contour)), m_strShape(std::move(shape)) {}
  int m_nIndex;
  CSize m_size;
  std::string m_strContour;
  std::string m_strShape;
};

class CCategoryPropertiesDialog : public CPropertyPanel {
  DECLARE_DYNCREATE(CCategoryPropertiesDialog)

 public:
  enum : UINT {
    IDC_CAT_ID = 1234,
    IDC_CAT_VERSION = 1235,
    IDC_CAT_VERSO = 1188,
    IDC_CAT_NAME = 1008,
    IDC_CAT_PRINT_FILE = 1487,
    IDC_CAT_UNITS = 1034,
    IDC_CAT_WIDTH = 1491,
    IDC_CAT_HEIGHT = 1492,
    IDC_CAT_WIDTH_SPIN = 1493,
    IDC_CAT_HEIGHT_SPIN = 1494,
    IDC_CAT_CONTOUR_FILE = 1488,
    IDC_CAT_SHAPE_FILE = 1489,
  };

  CCategoryPropertiesDialog();
  ~CCategoryPropertiesDialog() override;

  BOOL OnInitDialog() override;

  // Shows another category (or none); without `discard` the pending edits of the one
  // shown are applied first.
  void SetCategory(CKVCategory* category, bool discard);
  CKVCategory* GetCategory() const { return m_pCategory; }
  void ShowObject(CObject* object, bool discard) override;
  CObject* GetShownObject() const override;
  bool Apply(bool notify) override;
  bool IsModified() override;

  // The unit whose values the unit fields show; -1 for none.
  int GetSelectedUnit() const { return m_nSelectedUnit; }
  void OnUnitSelChange();
  // Stores the unit fields into the selected unit's working values (`store`), or shows them.
  void ExchangeUnitFields(bool store);
  void FreeUnitRecords();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

 private:
  void ReadFields();
  void WriteFields();
  void ClearFields();
  CComboBox* UnitList() const;

  CKVCategory* m_pCategory = nullptr;  // not owned
  std::vector<std::unique_ptr<CCategoryUnitInfo>> m_units;
  int m_nSelectedUnit = -1;
  int m_nId = 0;
  std::string m_strVersion;
  bool m_bVerso = false;
  std::string m_strName;
  std::string m_strPrintFile;
  int m_nWidth = 0;
  int m_nHeight = 0;
  std::string m_strContourFile;
  std::string m_strShapeFile;
};
