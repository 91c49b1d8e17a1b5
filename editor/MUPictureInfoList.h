#pragma once
// The project's store of shared pictures: byte-identical pictures are kept once, with
// the number of holders that use them. Every entry's use count is at least 1.
#include <cstdint>
#include <list>
#include <memory>

#include "foundation/PictureInfo.h"

struct CMUPictureInfo {
  std::unique_ptr<CPictureInfo> picture;
  int32_t useCount = 0;
};

class CMUPictureInfoList {
 public:
  CMUPictureInfoList() = default;
  virtual ~CMUPictureInfoList() = default;
  CMUPictureInfoList(const CMUPictureInfoList&) = delete;
  CMUPictureInfoList& operator=(const CMUPictureInfoList&) = delete;

  // Null for a missing picture or one without data (dropped). An equal stored picture
  // gains a use and is answered, and the given one is deleted; otherwise the given one
  // becomes a new entry. Callers use the answer from then on.
  virtual CPictureInfo* AddPicture(std::unique_ptr<CPictureInfo> picture);
  // One use less for the first entry with the same bytes; the entry goes at 0. A picture
  // that matches no entry changes nothing. Always true.
  virtual bool RemovePicture(const CPictureInfo* picture);

  void DeleteAll() { m_entries.clear(); }
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  const std::list<CMUPictureInfo>& GetEntries() const { return m_entries; }
  // Use count of the entry holding this very picture, 0 when none does.
  int GetUseCount(const CPictureInfo* picture) const;

 private:
  std::list<CMUPictureInfo>::iterator FindEqual(const CPictureInfo& picture);

  std::list<CMUPictureInfo> m_entries;
};
