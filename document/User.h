#pragma once
// A user: the personal and business data of the person who makes a print product,
// shown on pages by user-data objects. Every project carries its own copy, written as
// the element "user" with one "field" per datum. The 28 standard fields (ids 0 to 27)
// have fixed names; the sample user holds them with sample values.
//
// Fields are addressed by their position in the list, not by id; a user made by the
// program holds the standard fields in id order, so position and id agree.
#include <string>
#include <vector>

#include "document/UserField.h"

class CUser : public CObject {
  DECLARE_DYNCREATE(CUser)

 public:
  static constexpr int kStandardFieldCount = 28;

  // No fields; a new run-time id.
  CUser();
  // With `sample`, the standard fields with their sample values and id 0.
  explicit CUser(bool sample);
  ~CUser() override;
  CUser(const CUser&) = delete;
  CUser& operator=(const CUser&) = delete;

  // The run-time number of the user; never stored.
  int GetId() const { return m_nId; }
  CUserFieldList* GetFieldList() { return &m_fields; }
  const CUserFieldList* GetFieldList() const { return &m_fields; }
  // By 0-based position; null outside the list.
  CUserField* GetFieldAt(int position) const;
  CUserField* FindFieldById(int id) const;
  // Empty outside the list.
  std::string GetFieldValueAt(int position) const;
  // Appends the standard field of that index when there is no field at the position.
  void SetFieldValueAt(int position, const std::string& value);
  // Appends standard field `index` (0 to 27) with the value; false when there is no such
  // field or memory runs out.
  bool AddStandardField(int index, const std::string& value);
  // For each field of `other` in order, the first own field with its id takes its value;
  // fields of ids this user lacks are appended as copies. False when memory ran out
  // (what was merged stays).
  bool CopyFieldsFrom(const CUser& other);
  // A new user (with a new id) holding copies of all fields; the caller owns it.
  CUser* Clone() const;

  // The field list only.
  void Serialize(CArchive& ar) override;
  // A new element "user" with a "field" per field, not yet attached. `flag` goes to
  // each field unchanged.
  virtual XmlElement WriteXml(const XmlDocument& doc, bool flag = false) const;
  // Appends a field per child element, whatever its tag.
  virtual void ReadXml(const XmlElement& element);

  // Name and sample value of a standard field; empty outside 0 to 27.
  static std::string GetStandardFieldName(int index);
  static std::string GetStandardFieldSample(int index);

 private:
  CUserFieldList m_fields;
  int m_nId = 0;
};

class CUserList {
 public:
  int GetCount() const { return int(m_users.size()); }
  CUser* GetAt(int position) const;
  void AddTail(CUser* user) { m_users.push_back(user); }
  // Inserts before `position` (at the end when it is beyond the last user).
  void InsertAt(int position, CUser* user);
  // Takes the user out of the list (the caller decides its fate); null when none is there.
  CUser* RemoveAt(int position);
  void RemoveAll() { m_users.clear(); }
  auto begin() const { return m_users.begin(); }
  auto end() const { return m_users.end(); }

  // The count (32-bit), then each user's fields. Loaded users get new run-time ids;
  // loading stops early, keeping what it has, when memory runs out.
  void Serialize(CArchive& ar);

 private:
  std::vector<CUser*> m_users;  // not owned
};

namespace kv {
// The next run-time user number (1, 2, ...); the user manager hands them out.
int NewUserId();
}  // namespace kv
