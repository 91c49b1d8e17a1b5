/*
 * Keeps the pointer to the installed source of user-data items and fills an album from the source
 * the caller passes. The album's title, compared with four string-table texts, decides which group
 * is asked for.
 */
#include "albums/UserDataItems.h"

#include "albums/AlbumKinds.h"
#include "platform/StringTable.h"

namespace kv::albums {
namespace {
const UserDataSource* g_source = nullptr;
}  // namespace

void SetUserDataSource(const UserDataSource* source) { g_source = source; }
const UserDataSource* GetUserDataSource() { return g_source; }

bool FillUserDataAlbum(CUserDataAlbum& album, const UserDataSource& source) {
  static constexpr struct {
    unsigned title;
    UserDataGroup group;
  } kGroups[] = {{31550, UserDataGroup::kPrivate},
                 {31551, UserDataGroup::kBusiness},
                 {61504, UserDataGroup::kOccasion},
                 {61522, UserDataGroup::kParticipant}};
  for (const auto& entry : kGroups) {
    if (album.GetTitle() != kv::LoadString(entry.title)) continue;
    const std::vector<CKVObj*> items = source.GetItems(entry.group);
    for (CKVObj* item : items) album.AppendObj(item);
    // The first matching title ends the search, so a group without items answers false too.
    return !items.empty();
  }
  return false;
}

}  // namespace kv::albums
