/*
 * Keeps a user as an ordered list of owned fields, and users in a list that stores plain pointers.
 * Standard fields take their id and name from a fixed table, and merging matches fields by id,
 * while reading and cloning append in list order. Users are told apart at run time by a
 * counter-based id that neither the archive nor the XML carries.
 */
#include "document/User.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

IMPLEMENT_DYNCREATE(CUser, CObject)

namespace {

struct StandardField {
  const char* name;
  const char* sample;
};

// Ids 0 to 13 are private data, 14 to 16 the business group, 17 to 27 the business
// address and contacts.
constexpr StandardField kStandardFields[CUser::kStandardFieldCount] = {
    {"Nachname", "Mustermann"},
    {"Vorname", "Erika"},
    {"Initialien", "EM"},
    {"Beruf", "Bürokauffrau"},
    {"Straße", "Friedenspromenade 128"},
    {"PLZ", "81888"},
    {"Ort", "Neustadt"},
    {"Telefon", "Tel.0000 / 111 111 111"},
    {"Fax", "Fax 0000 / 222 222 222"},
    {"Mobil", "Mobile 0000 / 333 333 333"},
    {"Homepage", "www.erika-mustermann.example"},
    {"E-Mail", "erika.mustermann@beispiel.example"},
    {"Land", "Deutschland"},
    {"Bundesland", "County"},
    {"Firma", "Chemische Werke AG"},
    {"Slogan", "Farben, Lösungsmittel und mehr..."},
    {"Titel", "Dr."},
    {"B_Straße", "Gewebeparktstraße 234"},
    {"B_PLZ", "78675"},
    {"B_Ort", "Freudenstadt"},
    {"B_Telefon", "Tel. 0000 / 444 444 444"},
    {"B_Fax", "Fax 0000 / 555 555 555"},
    {"B_Mobil", "Mobile 0000 / 666 666 666"},
    {"B_HomePage", "www.chemische-werke.example"},
    {"B_E_Mail", "info@chemische-werke.example"},
    {"B_Land", "Deutschland"},
    {"B_Postfach", "Postfach"},
    {"B_Bundesland", "B_County"},
};

// Counts up from 0, so the first id given out is 1 and 0 remains for the sample user.
std::atomic<int> g_lastUserId{0};

}  // namespace

namespace kv {
// The atomic increment returns the new value, so concurrent callers get different ids.
int NewUserId() { return ++g_lastUserId; }
}  // namespace kv

CUser::CUser() : m_nId(kv::NewUserId()) {}

// A sample user draws no number from the counter and gets the standard fields in table order, so
// position and field id agree at first.
CUser::CUser(bool sample) : m_nId(sample ? 0 : kv::NewUserId()) {
  if (!sample) return;
  for (int i = 0; i < kStandardFieldCount; ++i) AddStandardField(i, kStandardFields[i].sample);
}

CUser::~CUser() {
  // The list holds plain pointers, so the fields must be deleted before it is emptied.
  for (CUserField* field : m_fields) delete field;
  m_fields.RemoveAll();
}

std::string CUser::GetStandardFieldName(int index) {
  return index >= 0 && index < kStandardFieldCount ? kStandardFields[index].name : "";
}

std::string CUser::GetStandardFieldSample(int index) {
  return index >= 0 && index < kStandardFieldCount ? kStandardFields[index].sample : "";
}

CUserField* CUser::GetFieldAt(int position) const { return m_fields.GetAt(position); }

// With duplicate ids the first field in list order wins.
CUserField* CUser::FindFieldById(int id) const {
  for (CUserField* field : m_fields)
    if (field && field->GetId() == id) return field;
  return nullptr;
}

std::string CUser::GetFieldValueAt(int position) const {
  const CUserField* field = GetFieldAt(position);
  return field ? field->GetValue() : std::string();
}

// Without a field at the position, the number is taken as a standard field id and the new field
// goes to the tail. Numbers outside the table then change nothing.
void CUser::SetFieldValueAt(int position, const std::string& value) {
  if (CUserField* field = GetFieldAt(position))
    field->SetValue(value);
  else
    AddStandardField(position, value);
}

bool CUser::AddStandardField(int index, const std::string& value) {
  if (index < 0 || index >= kStandardFieldCount) return false;
  try {
    // The smart pointer owns the field until the list has taken it, so a failing AddTail does not
    // leak it. An id already present is not looked for.
    auto field = std::make_unique<CUserField>(index, kStandardFields[index].name, value);
    m_fields.AddTail(field.get());
    field.release();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Merges by id: a field present here takes the other's value, a new one is cloned to the tail, and
// fields only this user has stay. Ids 0, 1 merged with 1, 14 give 0, 1, 14. When memory runs out,
// the fields merged so far remain.
bool CUser::CopyFieldsFrom(const CUser& other) {
  try {
    for (const CUserField* theirs : other.m_fields) {
      if (!theirs) continue;
      if (CUserField* mine = FindFieldById(theirs->GetId())) {
        mine->SetValue(theirs->GetValue());
        continue;
      }
      std::unique_ptr<CUserField> copy(theirs->Clone());
      m_fields.AddTail(copy.get());
      copy.release();
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The copy draws a new user id of its own; the caller owns it.
CUser* CUser::Clone() const {
  auto* copy = new CUser;
  for (const CUserField* field : m_fields)
    if (field) copy->m_fields.AddTail(field->Clone());
  return copy;
}

// Only the fields are stored, so a loaded user keeps the id it got at construction.
void CUser::Serialize(CArchive& ar) { m_fields.Serialize(ar); }

XmlElement CUser::WriteXml(const XmlDocument& doc, bool flag) const {
  XmlElement user = CreateElement(doc, XMLELEMTYPE_ELEMENT, "user");
  if (!user) return {};
  long position = 0;
  for (const CUserField* field : m_fields) {
    if (!field) continue;
    if (XmlElement element = field->WriteXml(doc, flag)) AddChild(user, element, position++);
  }
  return user;
}

// Appends a field per child without matching ids, so a user that already has fields can end up
// with duplicates.
void CUser::ReadXml(const XmlElement& element) {
  if (!element) return;
  XmlCollection children = GetChildren(element);
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    XmlElement child = GetChildItem(children, i);
    if (!child) continue;
    auto* field = new CUserField;
    field->ReadXml(child);
    m_fields.AddTail(field);
  }
}

CUser* CUserList::GetAt(int position) const {
  return position >= 0 && position < GetCount() ? m_users[size_t(position)] : nullptr;
}

// Positions are clamped: in a list of three, -1 inserts at the front and 10 at the end.
void CUserList::InsertAt(int position, CUser* user) {
  const size_t at = position < 0 ? 0 : std::min(size_t(position), m_users.size());
  m_users.insert(m_users.begin() + std::ptrdiff_t(at), user);
}

// The user is handed back undeleted, so the caller must take care of it. A null result leaves the
// list unchanged.
CUser* CUserList::RemoveAt(int position) {
  CUser* user = GetAt(position);
  if (user) m_users.erase(m_users.begin() + position);
  return user;
}

// The layout is a 32-bit count followed by each user's fields. Loading appends to the users
// already listed.
void CUserList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(m_users.size());
    for (CUser* user : m_users) user->Serialize(ar);
    return;
  }
  // With 40 bytes left, a count of 10 passes the check below and 11 throws. A negative count loads
  // nothing.
  int32_t count = 0;
  ar >> count;
  // Every user takes at least its field count: a larger count is damage.
  if (count > 0 && uint64_t(count) * 4 > ar.BytesLeft()) throw kv::ArchiveError("Zu viele Benutzer.");
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<CUser> user;
    try {
      user = std::make_unique<CUser>();
      // Room is made before the user is read, so push_back below cannot throw once release has
      // given up ownership. Starting empty, the requested capacities run 8, 24, 56.
      if (m_users.size() == m_users.capacity()) m_users.reserve(m_users.size() * 2 + 8);
    } catch (const std::bad_alloc&) {
      return;
    }
    // If reading throws, the smart pointer frees this user, while those read before stay in the
    // list.
    user->Serialize(ar);
    m_users.push_back(user.release());
  }
}
