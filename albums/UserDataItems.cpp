#include "albums/UserDataItems.h"

#include "albums/AlbumKinds.h"
#include "document/User.h"
#include "document/UserField.h"
#include "platform/StringTable.h"

namespace kv::albums {
namespace {
const UserDataSource* g_source = nullptr;
// The last private field of a user; business fields follow.
constexpr int kLastPrivateFieldId = 13;
}  // namespace

UserFieldItem::UserFieldItem(int id, const std::string& name, UserDataGroup group)
    : m_nId(id), m_strName(name), m_group(group) {
  m_strTitle = name;
  // Nothing to cache: the value lives in the user's data.
  m_bPersistent = false;
}

CKVObj* UserFieldItem::Clone() const {
  auto* copy = new UserFieldItem(m_nId, m_strName, m_group);
  copy->CopyValues(this);
  return copy;
}

void UserFieldItems::Build(const CUser* user, const CUserFieldList* occasion, const CUserFieldList* participant) {
  Clear();
  if (user)
    for (const CUserField* field : *user->GetFieldList())
      if (field)
        m_items.push_back(new UserFieldItem(field->GetId(), field->GetName(),
                                            field->GetId() <= kLastPrivateFieldId ? UserDataGroup::kPrivate
                                                                                  : UserDataGroup::kBusiness));
  auto add = [&](const CUserFieldList* fields, UserDataGroup group) {
    if (!fields) return;
    for (const CUserField* field : *fields)
      if (field) m_items.push_back(new UserFieldItem(field->GetId(), field->GetName(), group));
  };
  add(occasion, UserDataGroup::kOccasion);
  add(participant, UserDataGroup::kParticipant);
}

void UserFieldItems::Clear() {
  for (UserFieldItem* item : m_items) delete item;
  m_items.clear();
}

std::vector<CKVObj*> UserFieldItems::GetItems(UserDataGroup group) const {
  std::vector<CKVObj*> items;
  for (UserFieldItem* item : m_items)
    if (item->GetGroup() == group) items.push_back(item);
  return items;
}

void SetUserDataSource(const UserDataSource* source) { g_source = source; }
const UserDataSource* GetUserDataSource() { return g_source; }

bool FillUserDataAlbum(CUserDataAlbum& album, const UserDataSource& source) {
  static constexpr struct {
    unsigned title;
    UserDataGroup group;
  } kGroups[] = {{61055, UserDataGroup::kPrivate},
                 {61056, UserDataGroup::kBusiness},
                 {61057, UserDataGroup::kOccasion},
                 {61058, UserDataGroup::kParticipant}};
  for (const auto& entry : kGroups) {
    if (album.GetTitle() != kv::LoadString(entry.title)) continue;
    const std::vector<CKVObj*> items = source.GetItems(entry.group);
    for (CKVObj* item : items) album.AppendObj(item);
    return !items.empty();
  }
  return false;
}

}  // namespace kv::albums
