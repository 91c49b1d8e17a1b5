/*
 * Shows one category in a property panel and writes the edits back to the category, to its file
 * and, if the user agrees, to its templates. Values go from the category into member fields and
 * one record per unit, and from there into the controls. ReadFields and WriteFields move all
 * fields, while ExchangeUnitFields moves size, contour and shape between the fields and the
 * selected unit's record. The records hold the edits of the units until Apply. SetCategory applies
 * pending edits of the old category before it loads another, unless told to discard them.
 */
#include "authoring/CategoryPropertiesDialog.h"

#include <climits>

#include "authoring/TemplateRewrite.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "foundation/StringHelpers.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/SpinButtonCtrl.h"

IMPLEMENT_DYNCREATE(CCategoryPropertiesDialog, CPropertyPanel)

namespace {
enum : unsigned { kStrUpdateTemplates = 133, kStrCategoryNotSaved = 65471 };

const kv::StringEntry kCategoryPanelTexts[] = {
    {kStrUpdateTemplates, "Do you want to update templates from this category?"},
    {kStrCategoryNotSaved,
     "Die Kategorie konnte nicht in die Datei '%s' gespeichert werden. Es wurde nichts geändert."},
};
const kv::StringRegistrar kCategoryPanelRegistrar(kCategoryPanelTexts);

// Shared by the labels and the group box, which the code does not look up.
constexpr UINT kNoId = UINT(-1);
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
// UDS_AUTOBUDDY ties a spin button to the control just before it, so in the template each spin
// must directly follow its edit. UDS_SETBUDDYINT writes the position into that edit, and
// UDS_NOTHOUSANDS keeps separators out of the number.
constexpr DWORD kSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE;
using Dlg = CCategoryPropertiesDialog;

const DialogTemplate kCategoryPanelTemplate{
    WS_CHILD | DS_CONTROL,
    0,
    0,
    0,
    256,
    127,
    "",
    "MS Sans Serif",
    8,
    {{kNoId, "STATIC", "ID: ", 7, 9, 40, 9, kLabel},
     {Dlg::IDC_CAT_ID, "EDIT", "", 52, 7, 50, 13, kEdit | ES_NUMBER},
     {kNoId, "STATIC", "Version: ", 110, 9, 34, 9, kLabel},
     {Dlg::IDC_CAT_VERSION, "EDIT", "", 146, 7, 50, 13, kEdit | ES_READONLY},
     {Dlg::IDC_CAT_VERSO, "BUTTON", "Verso", 206, 8, 43, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
     {kNoId, "STATIC", "Name: ", 7, 25, 40, 9, kLabel},
     {Dlg::IDC_CAT_NAME, "EDIT", "", 52, 23, 197, 13, kEdit},
     {kNoId, "STATIC", "Print File: ", 7, 41, 44, 9, kLabel},
     {Dlg::IDC_CAT_PRINT_FILE, "EDIT", "", 52, 39, 197, 13, kEdit},
     {kNoId, "BUTTON", "Page properties: ", 4, 56, 248, 67, BS_GROUPBOX | WS_VISIBLE},
     {Dlg::IDC_CAT_UNITS, "COMBOBOX", "", 10, 68, 90, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
     {kNoId, "STATIC", "CX :", 108, 70, 16, 9, kLabel},
     {Dlg::IDC_CAT_WIDTH, "EDIT", "", 126, 68, 42, 13, kEdit | ES_NUMBER},
     {Dlg::IDC_CAT_WIDTH_SPIN, UPDOWN_CLASS, "", 168, 68, 10, 13, kSpin},
     {kNoId, "STATIC", "CY :", 184, 70, 16, 9, kLabel},
     {Dlg::IDC_CAT_HEIGHT, "EDIT", "", 202, 68, 38, 13, kEdit | ES_NUMBER},
     {Dlg::IDC_CAT_HEIGHT_SPIN, UPDOWN_CLASS, "", 240, 68, 10, 13, kSpin},
     {kNoId, "STATIC", "Contour File: ", 10, 88, 48, 9, kLabel},
     {Dlg::IDC_CAT_CONTOUR_FILE, "EDIT", "", 60, 86, 186, 13, kEdit},
     {kNoId, "STATIC", "Shape File: ", 10, 105, 48, 9, kLabel},
     {Dlg::IDC_CAT_SHAPE_FILE, "EDIT", "", 60, 103, 186, 13, kEdit}}};
const kv::DialogTemplateRegistration kCategoryPanelRegistration(IDD_CATEGORY_PROPERTIES, kCategoryPanelTemplate);

// What Apply may have to put back when the category file cannot be written.
struct CategoryValues {
  int id;
  std::string name, version, printFile, contour, shape;
  CSize size;
  bool verso;

  explicit CategoryValues(const CKVCategory& c)
      : id(c.GetId()),
        name(c.GetName()),
        version(c.GetVersion()),
        printFile(c.GetPrintFilePath()),
        contour(c.GetContourFilePath()),
        shape(c.GetShapeFilePath()),
        size(c.GetSize()),
        verso(c.IsVerso()) {}
  void Restore(CKVCategory& c) const {
    c.SetId(id);
    c.SetName(name);
    c.SetVersion(version);
    c.SetPrintFilePath(printFile);
    c.SetContourFilePath(contour);
    c.SetShapeFilePath(shape);
    c.SetSize(size);
    c.SetVerso(verso);
  }
};
}  // namespace

CCategoryPropertiesDialog::CCategoryPropertiesDialog() : CPropertyPanel(IDD_CATEGORY_PROPERTIES) {}

CCategoryPropertiesDialog::~CCategoryPropertiesDialog() {
  // The window is destroyed while this class still exists; from a base destructor the OnDestroy
  // override here would no longer be reached.
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CCategoryPropertiesDialog::OnInitDialog() {
  CPropertyPanel::OnInitDialog();
  // The range starts at 0, so the arrows cannot produce a negative size.
  for (UINT spin : {IDC_CAT_WIDTH_SPIN, IDC_CAT_HEIGHT_SPIN})
    if (auto* control = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(int(spin)))) control->SetRange32(0, INT_MAX);
  return TRUE;
}

void CCategoryPropertiesDialog::OnDestroy() {
  // Comes before the base class handles the message, while the unit list can still be reached.
  FreeUnitRecords();
  CPropertyPanel::OnDestroy();
}

BOOL CCategoryPropertiesDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_CAT_UNITS && HIWORD(wParam) == CBN_SELCHANGE) {
    OnUnitSelChange();
    return TRUE;
  }
  return CPropertyPanel::OnCommand(wParam, lParam);
}

CComboBox* CCategoryPropertiesDialog::UnitList() const { return dynamic_cast<CComboBox*>(GetDlgItem(IDC_CAT_UNITS)); }

void CCategoryPropertiesDialog::ShowObject(CObject* object, bool discard) {
  // An object of another type turns into null here and so empties the panel.
  SetCategory(dynamic_cast<CKVCategory*>(object), discard);
}

CObject* CCategoryPropertiesDialog::GetShownObject() const { return m_pCategory; }

void CCategoryPropertiesDialog::ReadFields() {
  if (!GetSafeHwnd()) return;
  m_bVerso = IsDlgButtonChecked(IDC_CAT_VERSO) == BST_CHECKED;
  m_strContourFile = GetDlgItemText(IDC_CAT_CONTOUR_FILE);
  m_strName = GetDlgItemText(IDC_CAT_NAME);
  m_strPrintFile = GetDlgItemText(IDC_CAT_PRINT_FILE);
  m_strShapeFile = GetDlgItemText(IDC_CAT_SHAPE_FILE);
  // A field without a number keeps its value and those read after it.
  if (!ReadInt(IDC_CAT_WIDTH, m_nWidth) || !ReadInt(IDC_CAT_HEIGHT, m_nHeight)) return;
  m_strVersion = GetDlgItemText(IDC_CAT_VERSION);
  ReadInt(IDC_CAT_ID, m_nId);
}

void CCategoryPropertiesDialog::WriteFields() {
  if (!GetSafeHwnd()) return;
  WriteInt(IDC_CAT_ID, m_nId);
  SetDlgItemText(IDC_CAT_VERSION, m_strVersion);
  CheckDlgButton(IDC_CAT_VERSO, m_bVerso ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(IDC_CAT_NAME, m_strName);
  SetDlgItemText(IDC_CAT_PRINT_FILE, m_strPrintFile);
  WriteInt(IDC_CAT_WIDTH, m_nWidth);
  WriteInt(IDC_CAT_HEIGHT, m_nHeight);
  SetDlgItemText(IDC_CAT_CONTOUR_FILE, m_strContourFile);
  SetDlgItemText(IDC_CAT_SHAPE_FILE, m_strShapeFile);
}

void CCategoryPropertiesDialog::ClearFields() {
  m_bVerso = false;
  m_strName.clear();
  m_strPrintFile.clear();
  m_strContourFile.clear();
  m_strShapeFile.clear();
  m_nWidth = m_nHeight = 0;
  m_strVersion.clear();
  m_nId = 0;
}

void CCategoryPropertiesDialog::FreeUnitRecords() {
  m_nSelectedUnit = -1;
  // The list's entries point to the unit records, so it is emptied before the records are freed.
  if (CComboBox* list = GetSafeHwnd() ? UnitList() : nullptr) list->ResetContent();
  m_units.clear();
}

void CCategoryPropertiesDialog::SetCategory(CKVCategory* category, bool discard) {
  // Must come first, because the calls below clear the fields and records that hold the edits. The
  // new category is shown whatever Apply answers.
  if (m_pCategory && !discard && IsModified()) Apply(true);
  ClearFields();
  FreeUnitRecords();
  m_pCategory = category;
  if (!category) {
    WriteFields();
    return;
  }
  CComboBox* list = GetSafeHwnd() ? UnitList() : nullptr;
  for (int i = 0; i < category->GetUnitCount(); ++i) {
    m_units.push_back(std::make_unique<CCategoryUnitInfo>(i, category->GetSize(i), category->GetContourFilePath(i),
                                                          category->GetShapeFilePath(i)));
    // Without a window the records are still built; only the list entries are left out.
    if (!list) continue;
    const CKVCategory::CUnit* unit = category->GetUnit(i);
    const int entry = list->AddString(unit ? unit->GetName() : std::string());
    // The records are held by unique_ptr, so the address stored here stays valid when m_units
    // grows.
    list->SetItemDataPtr(entry, m_units.back().get());
  }
  if (!m_units.empty()) {
    if (list) list->SetCurSel(0);
    m_nSelectedUnit = 0;
  }
  if (list) list->EnableWindow(m_units.size() > 1);
  m_bVerso = category->IsVerso();
  m_strName = category->GetName();
  m_strPrintFile = category->GetPrintFilePath();
  m_strVersion = category->GetVersion();
  m_nId = category->GetId();
  // This first write shows size, contour and shape still cleared. ExchangeUnitFields then loads
  // those of unit 0 and writes again; with no units they stay cleared.
  WriteFields();
  ExchangeUnitFields(false);
}

void CCategoryPropertiesDialog::ExchangeUnitFields(bool store) {
  CCategoryUnitInfo* unit =
      m_nSelectedUnit >= 0 && m_nSelectedUnit < int(m_units.size()) ? m_units[size_t(m_nSelectedUnit)].get() : nullptr;
  if (store) {
    // Runs even when no unit is selected, so that name, id and the other values of the whole
    // category are up to date for IsModified and Apply.
    ReadFields();
    if (!unit) return;
    unit->m_size = CSize(m_nWidth, m_nHeight);
    unit->m_strContour = m_strContourFile;
    unit->m_strShape = m_strShapeFile;
    return;
  }
  if (!unit) return;
  m_nWidth = unit->m_size.cx;
  m_nHeight = unit->m_size.cy;
  m_strContourFile = unit->m_strContour;
  m_strShapeFile = unit->m_strShape;
  WriteFields();
}

void CCategoryPropertiesDialog::OnUnitSelChange() {
  CComboBox* list = UnitList();
  const int selection = list ? list->GetCurSel() : -1;
  if (selection == m_nSelectedUnit) return;
  // Stores under the old index before it changes. Going from unit 0 to unit 1 puts the controls
  // into record 0 and then loads record 1; with the index set first, the values of unit 0 would
  // overwrite record 1.
  ExchangeUnitFields(true);
  // With nothing selected the previous unit stays the current one, its edits already stored.
  if (selection < 0) return;
  m_nSelectedUnit = selection;
  ExchangeUnitFields(false);
}

bool CCategoryPropertiesDialog::IsModified() {
  CKVCategory* category = m_pCategory;
  if (!category) return false;
  // The question has a side effect: the controls are read into the fields and the selected unit's
  // record, so the comparisons below see what was typed last.
  ExchangeUnitFields(true);
  // Texts are compared without regard to case, so a change of case alone does not count as an
  // edit.
  if (m_bVerso != category->IsVerso() || !kv::EqualsNoCase(m_strName, category->GetName()) ||
      !kv::EqualsNoCase(m_strPrintFile, category->GetPrintFilePath()) ||
      !kv::EqualsNoCase(m_strVersion, category->GetVersion()) || m_nId != category->GetId())
    return true;
  for (int i = 0; i < category->GetUnitCount(); ++i) {
    const CCategoryUnitInfo* unit = i < int(m_units.size()) ? m_units[size_t(i)].get() : nullptr;
    // A unit of the category that has no record counts as a change.
    if (!unit || unit->m_size != category->GetSize(i) ||
        !kv::EqualsNoCase(unit->m_strContour, category->GetContourFilePath(i)) ||
        !kv::EqualsNoCase(unit->m_strShape, category->GetShapeFilePath(i)))
      return true;
  }
  return false;
}

bool CCategoryPropertiesDialog::Apply(bool notify) {
  CKVCategory* category = m_pCategory;
  CPrjType* type = category ? category->GetPrjType() : nullptr;
  // Without a project type there is no file to write, so this leaves before anything is touched.
  if (!type) return false;
  ExchangeUnitFields(true);
  const CSize edited(m_nWidth, m_nHeight);
  // 1 means the second side was switched on, -1 switched off, 0 unchanged. Ticking the box for a
  // one-sided category gives 1, so the templates get SetTwoSided(true).
  const int versoChange = m_bVerso == category->IsVerso() ? 0 : (m_bVerso ? 1 : -1);
  bool sizesChanged = false;
  bool unitMissing = int(m_units.size()) < category->GetUnitCount();
  for (const auto& unit : m_units)
    if (unit->m_size != category->GetSize(unit->m_nIndex)) sizesChanged = true;
  // Only id, name, sides and units concern the templates. A new version, print file, contour or
  // shape alone is saved without asking.
  const bool affected = m_nId != category->GetId() || !kv::EqualsNoCase(m_strName, category->GetName()) ||
                        versoChange != 0 || sizesChanged || unitMissing;
  // Answering no skips only the templates; the category itself is still changed and saved.
  const bool rewrite = affected && kv::ShowMessage(kv::LoadString(kStrUpdateTemplates),
                                                   kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES;

  // The templates are read while the category still has the id, size and sides they name.
  kv::TemplateRewrite templates;
  if (rewrite) {
    templates.ReadTemplates(*category, false);
    std::vector<CSize> sizes;
    // One size per record, in the order of the units.
    for (const auto& unit : m_units) sizes.push_back(unit->m_size);
    templates.AdaptToSizes(sizes);
    if (versoChange != 0) templates.SetTwoSided(versoChange > 0);
  }

  // Has to be taken before the first setter, or Restore would put back the new values.
  const CategoryValues old(*category);
  // The save functions below are given no values, so the category itself must already hold the new
  // ones when they are called.
  category->SetVersion(m_strVersion);
  category->SetPrintFilePath(m_strPrintFile);
  for (const auto& unit : m_units) {
    category->SetContourFilePath(unit->m_strContour);
    category->SetShapeFilePath(unit->m_strShape);
    category->SetSize(edited);
  }
  category->SetId(m_nId);
  category->SetName(m_strName);
  category->SetVerso(m_bVerso);

  bool saved = false;
  std::string file;
  // The type keeps two lists of categories, each with its own save function and file. The file
  // name is needed only for the message on failure.
  if (type->HasBlankoCategory(category)) {
    saved = type->SaveBlankoCategories();
    file = type->GetBlankoDatFile();
  } else if (type->HasDesignPaperCategory(category)) {
    saved = type->SaveDesignPaperCategories();
    file = type->GetDesignPaperDatFile();
  } else {
    // A category of neither list has no file: it keeps the values, nothing is written.
    return false;
  }
  if (!saved) {
    // Put back before the message, which says that nothing was changed. Fields, records and
    // controls are left alone, so the edits remain in the panel for another try.
    old.Restore(*category);
    kv::ShowMessage(kv::Format(kv::LoadString(kStrCategoryNotSaved).c_str(), file.c_str()),
                    kv::MB_OK | kv::MB_ICONWARNING);
    return false;
  }
  if (rewrite) {
    // Reached only after the category file was written, so a failed save leaves the templates
    // unsaved too.
    templates.Save(sizesChanged);
    templates.ReportFailures();
  }
  // Sent last, when category and templates are done. SetCategory asks for it while m_pCategory is
  // still the category being left.
  if (notify) NotifyChanged(category);
  return true;
}
