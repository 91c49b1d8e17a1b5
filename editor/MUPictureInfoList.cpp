/*
 * Finds pictures by content, so AddPicture and RemovePicture reach the same entry whichever equal
 * picture they are given; GetUseCount compares addresses instead. The searches walk the list from
 * the front.
 */
#include "editor/MUPictureInfoList.h"

std::list<CMUPictureInfo>::iterator CMUPictureInfoList::FindEqual(const CPictureInfo& picture) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->picture->IsEqual(picture)) return it;
  }
  return m_entries.end();
}

CPictureInfo* CMUPictureInfoList::AddPicture(std::unique_ptr<CPictureInfo> picture) {
  if (!picture || !picture->IsValid()) return nullptr;
  auto it = FindEqual(*picture);
  if (it != m_entries.end()) {
    ++it->useCount;
    return it->picture.get();
  }
  CPictureInfo* stored = picture.get();
  m_entries.push_back(CMUPictureInfo{std::move(picture), 1});
  return stored;
}

bool CMUPictureInfoList::RemovePicture(const CPictureInfo* picture) {
  if (!picture) return true;
  auto it = FindEqual(*picture);
  // With two uses the count drops to 1 and the entry stays; the next removal reaches 0 and deletes
  // the stored picture too.
  if (it != m_entries.end() && --it->useCount <= 0) m_entries.erase(it);
  return true;
}

int CMUPictureInfoList::GetUseCount(const CPictureInfo* picture) const {
  for (const CMUPictureInfo& entry : m_entries) {
    if (entry.picture.get() == picture) return entry.useCount;
  }
  return 0;
}
