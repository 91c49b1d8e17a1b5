#pragma once
// One datum of a user (a numbered, named text such as "Vorname") and the list of a
// user's fields. The list does not delete its fields; the user holding it does.
#include <string>
#include <vector>

#include "foundation/Xml.h"
#include "platform/Archive.h"

class CUserField : public CObject {
  DECLARE_DYNCREATE(CUserField)

 public:
  // Empty; for fields that read themselves right after.
  CUserField() = default;
  CUserField(int id, const std::string& name, const std::string& value) : m_value(value), m_name(name), m_nId(id) {}

  int GetId() const { return m_nId; }
  std::string GetName() const { return m_name; }
  std::string GetValue() const { return m_value; }
  void SetValue(const std::string& value) { m_value = value; }
  // A new field with the same id, name and value; the caller owns it.
  CUserField* Clone() const { return new CUserField(m_nId, m_name, m_value); }

  // Id (32-bit), name, value.
  void Serialize(CArchive& ar) override;
  // "id" (0 when missing), "name", "value" (empty when missing).
  virtual void ReadXml(const XmlElement& element);
  // A new element "field" with "name", "id" and "value", not yet attached.
  virtual XmlElement WriteXml(const XmlDocument& doc, bool flag = false) const;

 private:
  std::string m_value;
  std::string m_name;
  int32_t m_nId = 0;
};

class CUserFieldList {
 public:
  int GetCount() const { return int(m_fields.size()); }
  bool IsEmpty() const { return m_fields.empty(); }
  CUserField* GetAt(int position) const;
  void AddTail(CUserField* field) { m_fields.push_back(field); }
  void RemoveAll() { m_fields.clear(); }
  auto begin() const { return m_fields.begin(); }
  auto end() const { return m_fields.end(); }

  // The count (32-bit), then each field. Loading appends new fields and stops early,
  // keeping what it has, when memory runs out.
  void Serialize(CArchive& ar);

 private:
  std::vector<CUserField*> m_fields;  // not owned
};
