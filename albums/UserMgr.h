#pragma once
// The keeper of user data in the main program: the stored users ("users_2.dat"), the
// current user whose copy every new project receives, the sample user that stands in
// while templates are authored, the current occasion and participant, and the catalogue
// of the 61 user-data items that user-data objects show. Exactly one instance exists; it
// is also the source the four user-data albums are filled from.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "albums/EventRecords.h"
#include "albums/UserDataItems.h"
#include "document/User.h"
#include "pageobjects/UserFieldTexts.h"

class CUserData;

namespace kv {
class SettingsStore;
}

class CUserMgr : public CObject, public kv::albums::UserDataSource, public kv::UserFieldTexts {
 public:
  // Registers the single instance and installs it as the user-data albums' source and as
  // the texts of user fields.
  // `settings` null means the program's settings.
  explicit CUserMgr(kv::SettingsStore* settings = nullptr);
  ~CUserMgr() override;
  CUserMgr(const CUserMgr&) = delete;
  CUserMgr& operator=(const CUserMgr&) = delete;

  static CUserMgr* GetInstance();

  // The "InitUserData" setting.
  bool LoadSettings();
  bool SaveSettings();
  // Start-up: the catalogue, the sample user, the stored users with the current user,
  // and the current occasion.
  bool Init();
  void CreateUserDataItems();
  bool CreateSampleUser();
  // Always leaves a current user; false when the users file could not be read.
  bool LoadUsersAndCurrent();
  // Reads the users file into the list. A missing file is no error; a file of another
  // version or a damaged one gives false, keeping what was read until then.
  bool LoadUsers();
  // Replaces the users file; an interrupted write leaves the old file as it was.
  bool SaveUsers();
  // The user's own copy of the users file, and the one read when there is none.
  static std::filesystem::path UsersFileForWriting();
  static std::filesystem::path UsersFileForReading();

  // The sample user while templates are authored, else the current user.
  CUser* GetCurrentUser() const;
  // Makes a copy of `user` the current user and tells the subscribers; null shows a
  // message and gives false.
  bool SetCurrentUser(const CUser* user);
  // Called after the current user changed (template previews render again). Returns a
  // key for Unsubscribe.
  int SubscribeCurrentUserChanged(std::function<void()> callback);
  void UnsubscribeCurrentUserChanged(int key);

  CUserList* GetUsers() { return &m_users; }
  CUser* GetSampleUser() const { return m_pSampleUser; }
  // Ignored when the index is not below the number of users.
  void SetCurrentIndex(int index);
  int GetCurrentIndex() const { return m_nCurrentIndex; }
  CUser* GetUserAt(int index) const { return m_users.GetAt(index); }
  int GetUserCount() const { return m_users.GetCount(); }
  // Takes ownership; the first user becomes the current index. Returns the new count.
  int AddUser(CUser* user);
  int NewUserId() { return m_nNextUserId++; }
  bool IsInitUserData() const { return m_bInitUserData; }
  void SetInitUserData(bool init) { m_bInitUserData = init; }

  CKVEvent* GetOccasion() { return &m_occasion; }
  CParticipant* GetParticipant() { return &m_participant; }
  void SetParticipant(const CParticipant* participant);
  // Takes the occasion and participant last selected in the occasions file; without a
  // selected occasion both records are emptied and the answer is false.
  bool LoadCurrentOccasion();

  const std::vector<CUserData*>& GetPrivateItems() const { return m_items[0]; }
  const std::vector<CUserData*>& GetBusinessItems() const { return m_items[1]; }
  const std::vector<CUserData*>& GetOccasionItems() const { return m_items[2]; }
  const std::vector<CUserData*>& GetParticipantItems() const { return m_items[3]; }
  std::vector<CKVObj*> GetItems(kv::albums::UserDataGroup group) const override;
  CUserData* FindUserData(int id) const;
  std::string GetUserDataName(int id) const;
  // The values of the item's source fields joined by `separator` (empty values too);
  // empty when no item has the id. Any of the three sources may be null.
  std::string GetUserDataText(const CUser* user, const CKVEvent* occasion, const CParticipant* participant, int id,
                              const std::string& separator) const;
  // User fields: texts with the manager's occasion and participant.
  std::string GetUserFieldText(const CUser* user, int id, const std::string& separator) const override;
  std::string GetUserFieldName(int id) const override { return GetUserDataName(id); }
  CUserData* FindUserFieldItem(int id) const override { return FindUserData(id); }
  bool IsAuthoring() const override;
  void CollectUserDataIds(std::vector<unsigned>& ids) const;
  void CollectUserDataNames(std::vector<std::string>& names) const;

 private:
  void DeleteUsers();
  void MakeCurrentCopyOf(const CUser& user);

  kv::SettingsStore& m_settings;
  CParticipant m_participant;
  CKVEvent m_occasion;
  CUser* m_pCurrentUser = nullptr;
  CUser* m_pSampleUser = nullptr;
  CUserList m_users;
  int m_nCurrentIndex = -1;
  int m_nNextUserId = 1;
  std::vector<CUserData*> m_items[4];
  bool m_bInitUserData = false;
  std::vector<std::pair<int, std::function<void()>>> m_subscribers;
  int m_nNextSubscriber = 1;
};
