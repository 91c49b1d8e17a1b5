#pragma once
// The items of the four user-data albums ("Privat", "Geschäftlich", "Anlass",
// "Teilnehmer"): one per field of the current user, occasion and participant. They
// belong to their source, never to the albums that list them; the keeper of the user
// data installs its source, and the object manager fills the albums from it.
#include <string>
#include <vector>

#include "albums/KVObj.h"

class CUser;
class CUserFieldList;
class CUserDataAlbum;

namespace kv::albums {

enum class UserDataGroup { kPrivate = 0, kBusiness = 1, kOccasion = 2, kParticipant = 3 };

// One field a user-data object can show: the field's id and name; no file, no thumbnail.
class UserFieldItem : public CKVObj {
 public:
  UserFieldItem(int id, const std::string& name, UserDataGroup group);
  int GetId() const { return m_nId; }
  const std::string& GetName() const { return m_strName; }
  UserDataGroup GetGroup() const { return m_group; }
  bool LoadThumbnail(zip_t*) override { return true; }
  bool IsDataLoaded() const override { return true; }
  CKVObj* Clone() const override;

 private:
  int m_nId;
  std::string m_strName;
  UserDataGroup m_group;
};

class UserDataSource {
 public:
  virtual ~UserDataSource() = default;
  virtual std::vector<CKVObj*> GetItems(UserDataGroup group) const = 0;
};

// A source made from a user's fields (ids 0 to 13 private, the others business) and the
// fields of the current occasion and participant. Owns its items.
class UserFieldItems : public UserDataSource {
 public:
  UserFieldItems() = default;
  ~UserFieldItems() override { Clear(); }
  UserFieldItems(const UserFieldItems&) = delete;
  UserFieldItems& operator=(const UserFieldItems&) = delete;

  // Any of the three may be null.
  void Build(const CUser* user, const CUserFieldList* occasion, const CUserFieldList* participant);
  void Clear();
  std::vector<CKVObj*> GetItems(UserDataGroup group) const override;

 private:
  std::vector<UserFieldItem*> m_items;
};

// The source the object manager fills user-data albums from; null for none (not owned).
void SetUserDataSource(const UserDataSource* source);
const UserDataSource* GetUserDataSource();

// Appends the items of the album's group, chosen by its title, in the source's order; an
// album of another title gets nothing. False when nothing was filled.
bool FillUserDataAlbum(CUserDataAlbum& album, const UserDataSource& source);

}  // namespace kv::albums
