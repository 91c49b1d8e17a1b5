/*
 * Edits the id and name of one project type in a child panel and carries a change over to the
 * templates of its categories. SetPrjType loads the working copy in the members, and ReadFields
 * refreshes it from the controls before each comparison or Apply. Apply checks for duplicates,
 * asks the user, reads the templates, changes and saves the type, and only then saves the
 * templates; that order has to stay.
 */
#include "authoring/ProjectTypePropertiesDialog.h"

#include <climits>

#include "albums/KVObjMgr.h"
#include "authoring/TemplateRewrite.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "foundation/StringHelpers.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/SpinButtonCtrl.h"

IMPLEMENT_DYNCREATE(CProjectTypePropertiesDialog, CPropertyPanel)

namespace {
enum : unsigned { kStrIdTaken = 376, kStrNameTaken = 377, kStrUpdateTemplates = 378, kStrTypeNotSaved = 65472 };

const kv::StringEntry kPrjTypePanelTexts[] = {
    {kStrIdTaken, "Die ID `%d` ist mit einem anderen Projekttype verknüpft."},
    {kStrNameTaken, "Der Name `%s` ist mit einem anderen Projekttype verknüpft."},
    {kStrUpdateTemplates, "Sollen die Templates für diesen Projekttype aktualisiert werden?"},
    {kStrTypeNotSaved, "Der Projekttyp konnte nicht in die Datei '%s' gespeichert werden. Es wurde nichts geändert."},
};
const kv::StringRegistrar kPrjTypePanelRegistrar(kPrjTypePanelTexts);

constexpr UINT kNoId = UINT(-1);
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
using Dlg = CProjectTypePropertiesDialog;

// The spin control finds its buddy by position, so it has to stay right behind the id edit.
// ES_NUMBER limits typing in that edit to digits.
const DialogTemplate kPrjTypePanelTemplate{
    WS_CHILD | DS_CONTROL,
    0,
    0,
    0,
    250,
    48,
    "",
    "MS Sans Serif",
    8,
    {{kNoId, "STATIC", "ID: ", 7, 9, 50, 9, kLabel},
     {Dlg::IDC_PT_ID, "EDIT", "", 60, 7, 70, 13, kEdit | ES_NUMBER},
     {Dlg::IDC_PT_ID_SPIN, UPDOWN_CLASS, "", 130, 7, 10, 13,
      UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE},
     {kNoId, "STATIC", "Name: ", 7, 27, 50, 9, kLabel},
     {Dlg::IDC_PT_NAME, "EDIT", "", 60, 25, 183, 13, kEdit}}};
const kv::DialogTemplateRegistration kPrjTypePanelRegistration(IDD_PRJTYPE_PROPERTIES, kPrjTypePanelTemplate);

// Null without an object manager, in which case no id or name counts as taken.
const std::list<CPrjType*>* PrjTypes() {
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  return manager ? &manager->GetPrjTypeList() : nullptr;
}
}  // namespace

CProjectTypePropertiesDialog::CProjectTypePropertiesDialog() : CPropertyPanel(IDD_PRJTYPE_PROPERTIES) {}

CProjectTypePropertiesDialog::~CProjectTypePropertiesDialog() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CProjectTypePropertiesDialog::OnInitDialog() {
  CPropertyPanel::OnInitDialog();
  // The lower bound keeps the arrows from producing negative ids; the upper one is the largest
  // value m_nId can hold.
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PT_ID_SPIN))) spin->SetRange32(0, INT_MAX);
  return TRUE;
}

void CProjectTypePropertiesDialog::ShowObject(CObject* object, bool discard) {
  SetPrjType(dynamic_cast<CPrjType*>(object), discard);
}

CObject* CProjectTypePropertiesDialog::GetShownObject() const { return m_pPrjType; }

void CProjectTypePropertiesDialog::ReadFields() {
  if (!GetSafeHwnd()) return;
  // A field without a number keeps its value and those read after it.
  if (!ReadInt(IDC_PT_ID, m_nId)) return;
  m_strName = GetDlgItemText(IDC_PT_NAME);
}

void CProjectTypePropertiesDialog::WriteFields() {
  if (!GetSafeHwnd()) return;
  WriteInt(IDC_PT_ID, m_nId);
  SetDlgItemText(IDC_PT_NAME, m_strName);
}

// A null type leaves an empty name and id 0. The working copy is reset only after the old type's
// edits have been dealt with, since Apply works on m_pPrjType and the controls.
void CProjectTypePropertiesDialog::SetPrjType(CPrjType* type, bool discard) {
  if (m_pPrjType && !discard && IsModified()) Apply(true);
  m_strName.clear();
  m_nId = 0;
  m_pPrjType = type;
  if (type) {
    m_strName = type->GetName();
    m_nId = type->GetId();
  }
  WriteFields();
}

// A name that differs only in case is not an edit, the same rule by which Apply decides whether
// anything changed.
bool CProjectTypePropertiesDialog::IsModified() {
  if (!m_pPrjType) return false;
  ReadFields();
  return !kv::EqualsNoCase(m_strName, m_pPrjType->GetName()) || m_nId != m_pPrjType->GetId();
}

bool CProjectTypePropertiesDialog::IsIdUnique(int id) {
  if (const auto* types = PrjTypes())
    for (const CPrjType* type : *types)
      if (type && type->GetId() == id) return false;
  return true;
}

// Ignores case, so Kalender and KALENDER cannot both be given to types. The type's own name would
// match too, which is why Apply calls this only for a name that differs beyond case.
bool CProjectTypePropertiesDialog::IsNameUnique(const std::string& name) {
  if (const auto* types = PrjTypes())
    for (const CPrjType* type : *types)
      if (type && kv::EqualsNoCase(type->GetName(), name)) return false;
  return true;
}

bool CProjectTypePropertiesDialog::Apply(bool notify) {
  CPrjType* type = m_pPrjType;
  if (!type) return false;
  const int oldId = type->GetId();
  const std::string oldName = type->GetName();
  ReadFields();
  // Set by an id or name that differs and is free. The type itself is not touched until both
  // checks and the question are through.
  bool changed = false;
  if (m_nId != oldId) {
    if (!IsIdUnique(m_nId)) {
      kv::ShowMessage(kv::Format(kv::LoadString(kStrIdTaken).c_str(), m_nId), kv::MB_OK | kv::MB_ICONWARNING);
      m_nId = oldId;
      WriteInt(IDC_PT_ID, m_nId);
      return false;
    }
    changed = true;
  }
  if (!kv::EqualsNoCase(m_strName, oldName)) {
    if (!IsNameUnique(m_strName)) {
      kv::ShowMessage(kv::Format(kv::LoadString(kStrNameTaken).c_str(), m_strName.c_str()),
                      kv::MB_OK | kv::MB_ICONWARNING);
      m_strName = oldName;
      SetDlgItemText(IDC_PT_NAME, m_strName);
      return false;
    }
    changed = true;
  }
  // An unchanged type returns false without a question or a save. Any answer but yes also ends
  // here, with type and templates as they were and the edits still in the fields.
  if (!changed ||
      kv::ShowMessage(kv::LoadString(kStrUpdateTemplates), kv::MB_YESNO | kv::MB_ICONQUESTION) != kv::IDYES)
    return false;

  // The templates are read while the type still has the id they name.
  kv::TemplateRewrite templates;
  // Covers both category lists of the type, the one for blanko true and the one for false; null
  // entries are skipped.
  for (bool blanko : {true, false})
    for (CKVCategory* category : type->GetCategories(blanko))
      if (category) templates.ReadTemplates(*category, true);
  type->SetId(m_nId);
  // Takes the name as typed: going from 5, Kalender to 6, kalender, the new id alone sets changed,
  // yet the lower-case name is stored as well.
  type->SetName(m_strName);
  // A failed save restores the type and returns before templates.Save, so no template is saved for
  // an id that the type's file did not take.
  if (!type->Save()) {
    type->SetId(oldId);
    type->SetName(oldName);
    kv::ShowMessage(kv::Format(kv::LoadString(kStrTypeNotSaved).c_str(), type->GetPath().c_str()),
                    kv::MB_OK | kv::MB_ICONWARNING);
    return false;
  }
  // Template failures are reported but do not undo the type: it is already saved, so the change is
  // still announced and the result is true.
  templates.Save(false);
  templates.ReportFailures();
  if (notify) NotifyChanged(type);
  return true;
}
