/*
 * Holds the stored users, a separate copy of the current one, the current occasion and
 * participant, and the catalogue that turns an item id into text. Init builds the catalogue and
 * the sample user, then reads the users file and the selected occasion. A request for text finds
 * the item by its id and reads the item's positions from a user, an occasion or a participant,
 * depending on the group. SetCurrentUser replaces the copy before it calls the subscribers.
 */
#include "albums/UserMgr.h"

#include <new>
#include <system_error>

#include "albums/EventsPartDlg.h"
#include "albums/KVObjMgr.h"
#include "albums/UserData.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"

namespace {
CUserMgr* g_userMgr = nullptr;

constexpr kv::StringEntry kUserMgrTexts[] = {
    {31209, "Benutzer kann nicht gefunden werden!"},
};
const kv::StringRegistrar userMgrRegistrar(kUserMgrTexts);

constexpr const char* kUsersFileName = "users_2.dat";
constexpr const char* kUsersFileVersion = "2.0";

// The catalogue. Ids are stored by the page objects that show an item, so they are fixed.
struct UserDataEntry {
  int id;
  const char* name;
  int group;  // 0 private, 1 business, 2 occasion, 3 participant
  // Positions in the order they are joined, in the numbering of the group's own record: 0 is the
  // last name of a user but the title of a participant. Unused places are zero as well, so only
  // `count` tells how many are valid.
  int positions[3];
  int count;
};
// Private and business items share the user's numbering, 0 to 13 and 14 to 27, and an entry may
// use both: id 27 joins 16, 1 and 0. Ids do not follow positions; "Bundesland" has id 32 and
// position 13.
constexpr UserDataEntry kCatalogue[] = {
    {0, "Nachname", 0, {0}, 1},
    {1, "Vorname", 0, {1}, 1},
    {2, "Initialien", 0, {2}, 1},
    {3, "Beruf", 0, {3}, 1},
    {4, "Straße", 0, {4}, 1},
    {5, "PLZ", 0, {5}, 1},
    {6, "Ort", 0, {6}, 1},
    {7, "Telefon", 0, {7}, 1},
    {8, "Fax", 0, {8}, 1},
    {9, "Mobil", 0, {9}, 1},
    {10, "Homepage", 0, {10}, 1},
    {11, "E-Mail", 0, {11}, 1},
    {12, "Land", 0, {12}, 1},
    {32, "Bundesland", 0, {13}, 1},
    {26, "Vorname Nachname", 0, {1, 0}, 2},
    {27, "Titel Vorname Nachname", 0, {16, 1, 0}, 3},
    {28, "PLZ Ort", 0, {5, 6}, 2},
    {29, "Land PLZ Ort", 0, {12, 5, 6}, 3},
    {34, "Ort PLZ", 0, {6, 5}, 2},
    {36, "Ort Bundesland PLZ", 0, {6, 13, 5}, 3},
    {13, "Firma", 1, {14}, 1},
    {14, "Slogan", 1, {15}, 1},
    {15, "Titel", 1, {16}, 1},
    {16, "B_Straße", 1, {17}, 1},
    {17, "B_PLZ", 1, {18}, 1},
    {18, "B_Ort", 1, {19}, 1},
    {19, "B_Telefon", 1, {20}, 1},
    {20, "B_Fax", 1, {21}, 1},
    {21, "B_Mobil", 1, {22}, 1},
    {22, "B_HomePage", 1, {23}, 1},
    {23, "B_E-Mail", 1, {24}, 1},
    {24, "B_Land", 1, {25}, 1},
    {25, "B_Postfach", 1, {26}, 1},
    {33, "B_Bundesland", 1, {27}, 1},
    {30, "B_PLZ B_Ort", 1, {18, 19}, 2},
    {31, "B_Land B_PLZ B_Ort", 1, {25, 18, 19}, 3},
    {35, "B_Ort B_PLZ", 1, {19, 18}, 2},
    {37, "B_Ort B_Bundesland B_PLZ", 1, {19, 27, 18}, 3},
    {38, "Anlass", 2, {0}, 1},
    {39, "Datum", 2, {1}, 1},
    {40, "Anzahl Personen", 2, {6}, 1},
    {41, "A_Titel", 2, {4}, 1},
    {42, "A_Vorname", 2, {2}, 1},
    {43, "A_Nachname", 2, {3}, 1},
    {44, "A_Telefon", 2, {5}, 1},
    {45, "A_Vorname A_Nachname", 2, {2, 3}, 2},
    {46, "A_Titel A_Vorname A_Nachname", 2, {4, 2, 3}, 3},
    {47, "T_Titel", 3, {0}, 1},
    {48, "T_Vorname", 3, {1}, 1},
    {49, "T_Nachname", 3, {2}, 1},
    {50, "T_Straße", 3, {3}, 1},
    {51, "T_PLZ", 3, {4}, 1},
    {52, "T_Ort", 3, {5}, 1},
    {53, "T_Land", 3, {6}, 1},
    {54, "T_Telefon", 3, {7}, 1},
    {55, "Bemerkungen 1", 3, {8}, 1},
    {56, "Bemerkungen 2", 3, {9}, 1},
    {57, "T_Vorname T_Nachname", 3, {1, 2}, 2},
    {58, "T_Titel T_Vorname T_Nachname", 3, {0, 1, 2}, 3},
    {59, "T_PLZ T_Ort", 3, {4, 5}, 2},
    {60, "T_Land T_PLZ T_Ort", 3, {6, 4, 5}, 3},
};
}  // namespace

CUserMgr::CUserMgr(kv::SettingsStore* settings) : m_settings(settings ? *settings : kv::SettingsStore::Instance()) {
  g_userMgr = this;
  kv::albums::SetUserDataSource(this);
  kv::SetUserFieldTexts(this);
}

CUserMgr::~CUserMgr() {
  // Each registration is withdrawn only while it still points to this object, so one that has
  // since been replaced stays in place.
  if (kv::albums::GetUserDataSource() == this) kv::albums::SetUserDataSource(nullptr);
  if (kv::GetUserFieldTexts() == this) kv::SetUserFieldTexts(nullptr);
  if (g_userMgr == this) g_userMgr = nullptr;
  delete m_pCurrentUser;
  delete m_pSampleUser;
  DeleteUsers();
  for (auto& group : m_items) {
    for (CUserData* item : group) delete item;
    group.clear();
  }
}

CUserMgr* CUserMgr::GetInstance() { return g_userMgr; }

bool CUserMgr::LoadSettings() {
  m_bInitUserData = m_settings.GetProfileInt("Settings", "InitUserData", 0) != 0;
  return true;
}

bool CUserMgr::SaveSettings() {
  m_settings.WriteProfileInt("Settings", "InitUserData", m_bInitUserData ? 1 : 0);
  return true;
}

bool CUserMgr::Init() {
  CreateUserDataItems();
  CreateSampleUser();
  LoadUsersAndCurrent();
  LoadCurrentOccasion();
  return true;
}

// The items point into the positions of kCatalogue, which has static storage and so outlives them.
// Items are appended, so a second call would list each one twice.
void CUserMgr::CreateUserDataItems() {
  for (const UserDataEntry& entry : kCatalogue)
    m_items[entry.group].push_back(new CUserData(entry.id, entry.name, entry.positions, entry.count));
}

bool CUserMgr::CreateSampleUser() {
  delete m_pSampleUser;
  m_pSampleUser = new CUser(true);
  return true;
}

void CUserMgr::MakeCurrentCopyOf(const CUser& user) {
  auto* copy = new CUser;
  // The copy is complete before the old user is deleted, so `user` may be the current user itself.
  copy->CopyFieldsFrom(user);
  delete m_pCurrentUser;
  m_pCurrentUser = copy;
}

bool CUserMgr::LoadUsersAndCurrent() {
  const bool loaded = LoadUsers();
  // The index counts only when the whole file was read and it is not negative. Otherwise a fresh
  // CUser(true), made like the sample user, becomes current.
  const CUser* stored = loaded && m_nCurrentIndex >= 0 ? m_users.GetAt(m_nCurrentIndex) : nullptr;
  if (stored) {
    MakeCurrentCopyOf(*stored);
  } else {
    delete m_pCurrentUser;
    m_pCurrentUser = new CUser(true);
  }
  return loaded;
}

std::filesystem::path CUserMgr::UsersFileForWriting() { return kv::DataPathForWriting(kUsersFileName); }
std::filesystem::path CUserMgr::UsersFileForReading() { return kv::DataPathForReading(kUsersFileName); }

bool CUserMgr::LoadUsers() {
  // Only read: the file's permissions stay as they are.
  std::string bytes;
  // Without a readable file the list and the index stay as they are; the index is -1 at the start.
  if (!kv::ReadWholeFile(UsersFileForReading(), bytes)) return true;
  try {
    CArchive ar(bytes);
    std::string version;
    ar >> version;
    if (version != kUsersFileVersion) return false;
    int32_t index = -1, texts = 0;
    ar >> index;
    // The index is taken over before the users are read, so it may be set although the rest fails;
    // LoadUsersAndCurrent ignores it in that case.
    m_nCurrentIndex = index;
    ar >> texts;
    // Every text takes at least its length byte.
    if (texts > 0 && size_t(texts) > ar.BytesLeft()) throw kv::ArchiveError("Zu viele Listentexte.");
    std::string skipped;
    // The texts are read only to get past them to the users.
    for (int32_t i = 0; i < texts; ++i) ar >> skipped;
    CUserList loaded;
    try {
      loaded.Serialize(ar);
    } catch (...) {
      // Users read before the error move to m_users, where DeleteUsers frees them later; the error
      // then goes on to the outer handlers.
      for (CUser* user : loaded) m_users.AddTail(user);
      throw;
    }
    for (CUser* user : loaded) m_users.AddTail(user);
  } catch (const kv::ArchiveError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CUserMgr::SaveUsers() {
  return CArchive::StoreUserFile(UsersFileForWriting(), [&](CArchive& ar) {
    ar.WriteString8(kUsersFileVersion);
    // The zero is the count of list texts, so LoadUsers goes from the index straight to the users.
    ar << int32_t(m_nCurrentIndex) << int32_t(0);
    m_users.Serialize(ar);
  });
}

bool CUserMgr::IsAuthoring() const {
  const CKVObjMgr* objects = CKVObjMgr::Instance();
  // Without an object manager the answer is false, and GetCurrentUser then gives the real current
  // user.
  return objects && objects->IsAuthoringMode();
}

CUser* CUserMgr::GetCurrentUser() const { return IsAuthoring() ? m_pSampleUser : m_pCurrentUser; }

std::string CUserMgr::GetUserFieldText(const CUser* user, int id, const std::string& separator) const {
  return GetUserDataText(user, &m_occasion, &m_participant, id, separator);
}

bool CUserMgr::SetCurrentUser(const CUser* user) {
  if (!user) {
    kv::ShowMessage(31209);
    return false;
  }
  MakeCurrentCopyOf(*user);
  // A subscriber may unsubscribe while being told.
  const auto subscribers = m_subscribers;
  // An entry removed during the round is still called, because the copy holds its own functions;
  // one added during the round waits for the next change.
  for (const auto& entry : subscribers)
    if (entry.second) entry.second();
  return true;
}

int CUserMgr::SubscribeCurrentUserChanged(std::function<void()> callback) {
  // Keys only count up, so the key of a subscriber that has left is not given to the next one.
  const int key = m_nNextSubscriber++;
  m_subscribers.emplace_back(key, std::move(callback));
  return key;
}

void CUserMgr::UnsubscribeCurrentUserChanged(int key) {
  std::erase_if(m_subscribers, [key](const auto& entry) { return entry.first == key; });
}

void CUserMgr::SetCurrentIndex(int index) {
  // Only the upper bound is tested. A negative index is kept, and LoadUsersAndCurrent treats one
  // found in the file as no stored choice.
  if (index < m_users.GetCount()) m_nCurrentIndex = index;
}

int CUserMgr::AddUser(CUser* user) {
  m_users.AddTail(user);
  if (m_users.GetCount() == 1) m_nCurrentIndex = 0;
  return m_users.GetCount();
}

void CUserMgr::DeleteUsers() {
  for (CUser* user : m_users) delete user;
  m_users.RemoveAll();
}

void CUserMgr::SetParticipant(const CParticipant* participant) {
  // Null keeps the participant as it was, whereas LoadCurrentOccasion clears the record when none
  // is selected.
  if (participant) m_participant.CopyFrom(*participant);
}

bool CUserMgr::LoadCurrentOccasion() {
  // The dialog object serves here only to read the occasions. It ends with this function, so the
  // selected records are copied into the manager's own.
  CEventsPartDlg events;
  events.LoadEvents();
  const CKVEvent* occasion = events.GetSelectedEvent();
  if (!occasion) {
    m_occasion.Clear();
    m_participant.Clear();
    return false;
  }
  m_occasion.CopyFields(*occasion);
  if (const CParticipant* participant = events.GetSelectedParticipant())
    m_participant.CopyFrom(*participant);
  else
    m_participant.Clear();
  return true;
}

std::vector<CKVObj*> CUserMgr::GetItems(kv::albums::UserDataGroup group) const {
  // The enum values, the indexes of m_items and the group numbers in kCatalogue are the same
  // numbers, so they must be changed together.
  const auto& items = m_items[int(group)];
  return {items.begin(), items.end()};
}

CUserData* CUserMgr::FindUserData(int id) const {
  for (const auto& group : m_items)
    for (CUserData* item : group)
      if (item->GetId() == id) return item;
  return nullptr;
}

std::string CUserMgr::GetUserDataName(int id) const {
  const CUserData* item = FindUserData(id);
  return item ? item->GetName() : std::string();
}

std::string CUserMgr::GetUserDataText(const CUser* user, const CKVEvent* occasion, const CParticipant* participant,
                                      int id, const std::string& separator) const {
  for (int group = 0; group < 4; ++group) {
    for (const CUserData* item : m_items[group]) {
      // An item read back from an archive has a count but no positions, hence the test of both.
      if (item->GetId() != id || item->GetCount() == 0 || !item->GetPositions()) continue;
      std::string text;
      // Example: id 28 has positions 5 and 6, so postcode "12345", town "Ort" and a blank as
      // separator give "12345 Ort". With an empty town the separator still follows the postcode.
      for (int i = 0; i < item->GetCount(); ++i) {
        const int position = item->GetPositions()[i];
        std::string value;
        // Groups 0 and 1 read the user, 2 the occasion and 3 the participant. A null record gives
        // empty values, but the separators remain.
        if (group < 2)
          value = user ? user->GetFieldValueAt(position) : std::string();
        else if (group == 2)
          value = occasion ? occasion->GetFieldValueAt(position) : std::string();
        else
          value = participant ? participant->GetFieldValueAt(position) : std::string();
        if (i > 0) text += separator;
        text += value;
      }
      return text;
    }
  }
  return {};
}

// Runs through groups and items in the same order as CollectUserDataNames, so with two vectors
// that start empty the id and the name at one index belong together.
void CUserMgr::CollectUserDataIds(std::vector<unsigned>& ids) const {
  for (const auto& group : m_items)
    for (const CUserData* item : group) ids.push_back(unsigned(item->GetId()));
}

void CUserMgr::CollectUserDataNames(std::vector<std::string>& names) const {
  for (const auto& group : m_items)
    for (const CUserData* item : group) names.push_back(item->GetName());
}
