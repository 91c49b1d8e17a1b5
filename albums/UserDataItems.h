#pragma once
// The items of the four user-data albums ("Privat", "Geschäftlich", "Anlass",
// "Teilnehmer"). They belong to their source (the user manager's catalogue), never to
// the albums that list them; the user manager installs itself as the source, and the
// object manager fills the albums from it.
#include <string>
#include <vector>

#include "albums/KVObj.h"

class CUserDataAlbum;

namespace kv::albums {

enum class UserDataGroup { kPrivate = 0, kBusiness = 1, kOccasion = 2, kParticipant = 3 };

class UserDataSource {
 public:
  virtual ~UserDataSource() = default;
  virtual std::vector<CKVObj*> GetItems(UserDataGroup group) const = 0;
};

// The source the object manager fills user-data albums from; null for none (not owned).
void SetUserDataSource(const UserDataSource* source);
const UserDataSource* GetUserDataSource();

// Appends the items of the album's group, chosen by its title, in the source's order; an
// album of another title gets nothing. False when nothing was filled.
bool FillUserDataAlbum(CUserDataAlbum& album, const UserDataSource& source);

}  // namespace kv::albums
