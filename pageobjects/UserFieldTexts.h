#pragma once
// What user-field objects need of the keeper of the user data, which lies above the page
// objects: the composed text of a catalogue item, its name and the item itself. The user manager installs
// itself; without it user fields show nothing.
#include <string>

class CUser;
class CUserData;

namespace kv {

class UserFieldTexts {
 public:
  // The values of the item's source fields of `user` (and of the current occasion and
  // participant) joined by `separator`; empty for an unknown id.
  virtual std::string GetUserFieldText(const CUser* user, int id, const std::string& separator) const = 0;
  // The item's name; empty for an unknown id.
  virtual std::string GetUserFieldName(int id) const = 0;
  // The catalogue item with the id; null for an unknown id.
  virtual CUserData* FindUserFieldItem(int id) const = 0;
  // Whether templates are being authored (the frames of user fields follow their texts).
  virtual bool IsAuthoring() const = 0;

 protected:
  ~UserFieldTexts() = default;
};

void SetUserFieldTexts(const UserFieldTexts* texts);
const UserFieldTexts* GetUserFieldTexts();

}  // namespace kv
