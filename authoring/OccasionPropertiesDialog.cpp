/*
 * Edits the id, name and keywords of one occasion in a child panel. The members are a working
 * copy: SetOccasion fills it from the occasion and WriteFields shows it, while ReadFields brings
 * the controls' text back before IsModified compares or Apply stores. Apply checks a changed id or
 * name against the object manager's occasions, writes the copy to the occasion and saves it,
 * putting the old values back when the save fails.
 */
#include "authoring/OccasionPropertiesDialog.h"

#include <climits>

#include "albums/KVObjMgr.h"
#include "albums/Occasion.h"
#include "foundation/StringHelpers.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/SpinButtonCtrl.h"

namespace {
enum : unsigned { kStrIdTaken = 565, kStrNameTaken = 566, kStrOccasionNotSaved = 65491 };

// Apply passes an int for %d and C strings for %s, so a reworded text must keep its placeholder.
const kv::StringEntry kOccasionPanelTexts[] = {
    {kStrIdTaken, "Die ID `%d` ist mit einem anderen Anlass verknüpft."},
    {kStrNameTaken, "Der Name `%s` ist mit einem anderen Anlass verknüpft."},
    {kStrOccasionNotSaved, "Der Anlass konnte nicht in die Datei '%s' gespeichert werden. Es wurde nichts geändert."},
};
const kv::StringRegistrar kOccasionPanelRegistrar(kOccasionPanelTexts);

// For labels, which no code here looks up by id.
constexpr UINT kNoId = UINT(-1);
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;

// The spin control must directly follow the id edit: UDS_AUTOBUDDY takes the preceding window as
// its buddy, and UDS_SETBUDDYINT writes the number there. UDS_NOTHOUSANDS keeps separators out, so
// 1000 stays plain digits.
const DialogTemplate kOccasionPanelTemplate{
    WS_CHILD | DS_CONTROL,
    0,
    0,
    0,
    250,
    66,
    "",
    "MS Sans Serif",
    8,
    {{kNoId, "STATIC", "ID: ", 7, 9, 50, 9, kLabel},
     {COccasionPropertiesDialog::IDC_OCC_ID, "EDIT", "", 60, 7, 70, 13, kEdit | ES_NUMBER},
     {COccasionPropertiesDialog::IDC_OCC_ID_SPIN, UPDOWN_CLASS, "", 130, 7, 10, 13,
      UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE},
     {kNoId, "STATIC", "Name: ", 7, 27, 50, 9, kLabel},
     {COccasionPropertiesDialog::IDC_OCC_NAME, "EDIT", "", 60, 25, 183, 13, kEdit},
     {kNoId, "STATIC", "Keywords: ", 7, 45, 50, 9, kLabel},
     {COccasionPropertiesDialog::IDC_OCC_KEYWORDS, "EDIT", "", 60, 43, 183, 13, kEdit}}};
const kv::DialogTemplateRegistration kOccasionPanelRegistration(IDD_OCCASION_PROPERTIES, kOccasionPanelTemplate);

// Null while there is no object manager; both uniqueness checks then return true.
const COccasionList* Occasions() {
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  return manager ? &manager->GetOccasionList() : nullptr;
}
}  // namespace

IMPLEMENT_DYNCREATE(COccasionPropertiesDialog, CPropertyPanel)

COccasionPropertiesDialog::COccasionPropertiesDialog() : CPropertyPanel(IDD_OCCASION_PROPERTIES) {}

// The window goes while this class is still whole; from the base destructor, virtual calls would
// no longer reach the overrides here.
COccasionPropertiesDialog::~COccasionPropertiesDialog() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL COccasionPropertiesDialog::OnInitDialog() {
  CPropertyPanel::OnInitDialog();
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_OCC_ID_SPIN))) spin->SetRange32(0, INT_MAX);
  return TRUE;
}

// An object of another class casts to null, which empties the panel just as passing no occasion
// does.
void COccasionPropertiesDialog::ShowObject(CObject* object, bool discard) {
  SetOccasion(dynamic_cast<COccasion*>(object), discard);
}

CObject* COccasionPropertiesDialog::GetShownObject() const { return m_pOccasion; }

void COccasionPropertiesDialog::ReadFields() {
  if (!GetSafeHwnd()) return;
  // A field without a number keeps its value and those read after it.
  if (!ReadInt(IDC_OCC_ID, m_nId)) return;
  m_strName = GetDlgItemText(IDC_OCC_NAME);
  m_strKeywords = GetDlgItemText(IDC_OCC_KEYWORDS);
}

void COccasionPropertiesDialog::WriteFields() {
  if (!GetSafeHwnd()) return;
  WriteInt(IDC_OCC_ID, m_nId);
  SetDlgItemText(IDC_OCC_NAME, m_strName);
  SetDlgItemText(IDC_OCC_KEYWORDS, m_strKeywords);
}

void COccasionPropertiesDialog::SetOccasion(COccasion* occasion, bool discard) {
  // Pending edits go first, while m_pOccasion and the controls still belong to the old occasion.
  // With discard set the test stops before IsModified, so the old occasion is not accessed.
  if (m_pOccasion && !discard && IsModified()) Apply(true);
  m_strName.clear();
  m_strKeywords.clear();
  m_nId = 0;
  m_pOccasion = occasion;
  if (occasion) {
    m_strKeywords = occasion->GetKeywords();
    m_strName = occasion->GetName();
    m_nId = occasion->GetId();
  }
  WriteFields();
}

// Also refreshes the members from the controls. Case is ignored for the keywords but not for the
// name: Ostern changed to ostern is an edit in the name field and none in the keywords field.
bool COccasionPropertiesDialog::IsModified() {
  if (!m_pOccasion) return false;
  ReadFields();
  return !kv::EqualsNoCase(m_strKeywords, m_pOccasion->GetKeywords()) || m_strName != m_pOccasion->GetName() ||
         m_nId != m_pOccasion->GetId();
}

// Makes no exception for the shown occasion, so Apply asks only about an id that differs from the
// current one; an unchanged id would find its own holder.
bool COccasionPropertiesDialog::IsIdUnique(int id) {
  if (const COccasionList* occasions = Occasions())
    for (const COccasion* occasion : *occasions)
      if (occasion && occasion->GetId() == id) return false;
  return true;
}

bool COccasionPropertiesDialog::IsNameUnique(const std::string& name) {
  if (const COccasionList* occasions = Occasions())
    for (const COccasion* occasion : *occasions)
      if (occasion && occasion->GetName() == name) return false;
  return true;
}

bool COccasionPropertiesDialog::Apply(bool notify) {
  COccasion* occasion = m_pOccasion;
  if (!occasion) return false;
  // Kept both to put a refused field back and to restore the occasion after a failed save.
  const int oldId = occasion->GetId();
  const std::string oldName = occasion->GetName();
  const std::string oldKeywords = occasion->GetKeywords();
  ReadFields();
  // If 12 is changed to 15 and another occasion holds 15, the field returns to 12 and Apply ends;
  // an edited name stays in its field.
  if (m_nId != oldId && !IsIdUnique(m_nId)) {
    kv::ShowMessage(kv::Format(kv::LoadString(kStrIdTaken).c_str(), m_nId), kv::MB_OK | kv::MB_ICONWARNING);
    m_nId = oldId;
    WriteInt(IDC_OCC_ID, m_nId);
    return false;
  }
  if (m_strName != oldName) {
    if (!IsNameUnique(m_strName)) {
      kv::ShowMessage(kv::Format(kv::LoadString(kStrNameTaken).c_str(), m_strName.c_str()),
                      kv::MB_OK | kv::MB_ICONWARNING);
      m_strName = oldName;
      SetDlgItemText(IDC_OCC_NAME, m_strName);
      return false;
    }
    // Both checks have passed here, so a refused id or name leaves the occasion untouched.
    occasion->SetName(m_strName);
  }
  occasion->SetId(m_nId);
  occasion->SetKeywords(m_strKeywords);
  if (!occasion->Save()) {
    // The occasion keeps what its file holds; the panel keeps the edits.
    const std::string path = occasion->GetPath();
    occasion->SetName(oldName);
    occasion->SetId(oldId);
    occasion->SetKeywords(oldKeywords);
    kv::ShowMessage(kv::Format(kv::LoadString(kStrOccasionNotSaved).c_str(), path.c_str()),
                    kv::MB_OK | kv::MB_ICONWARNING);
    return false;
  }
  // Reached only after a successful save.
  if (notify) NotifyChanged(occasion);
  return true;
}
