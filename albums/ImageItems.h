#pragma once
// Image items: album items whose data is one picture read from the resource file. They
// park the picture in a memory-manager block and fetch it back, compare by reference or
// by picture bytes, and draw themselves. The counter lists let a project share one item
// among all page objects that show the same picture.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "albums/KVObj.h"
#include "pageobjects/AlbumItems.h"
#include "platform/GdiTypes.h"

class CDC;

class CImageKVObj : public CKVObj {
  DECLARE_SERIAL(CImageKVObj)

 public:
  CImageKVObj();
  // Sets the url and loads the picture at once.
  explicit CImageKVObj(const std::string& url);
  ~CImageKVObj() override;

  int Compare(const CKVObj* other) const override;
  uint32_t GetDataSize() const override;
  bool IsDataLoaded() const override;
  CKVObj* Clone() const override;
  bool LoadData() override;
  // Deletes the picture; a parked block stays.
  void FreeData() override;
  void SwapIn() override;
  void SwapOut() override;

  virtual void CopyFrom(const CKVObj* other);
  // The thumbnail when one is held, else the picture; nothing without either.
  virtual void DrawImage(CDC* dc, const CRect& rect);
  virtual bool Is24Bit() const;

  CPictureInfo* GetImage() const { return m_pImage.get(); }
  bool HasImage() const { return m_pImage != nullptr; }
  // Takes ownership; the old picture is deleted and the item takes the new pixel size.
  void SetImage(std::unique_ptr<CPictureInfo> image);
  uint32_t GetPoolHandle() const { return m_nPoolHandle; }
  const std::string& GetInfoText() const { return m_strInfoText; }
  void SetInfoText(const std::string& text) { m_strInfoText = text; }
  // Whether the last read of the file was refused because the picture is too large.
  bool WasRefusedForSize() const { return m_bRefusedForSize; }

 protected:
  // The block form shared by the kinds that park their picture for a page object: from
  // `offset`, the picture's 32-bit length and bytes. A handle of 0 allocates a block of
  // offset + the exact size; a handed-in block too small fails and stays its owner's.
  // Writing deletes the picture after it; on failure the offset stays where it was.
  bool WriteImageBlock(uint32_t& handle, uint64_t& offset);
  bool ReadImageBlock(uint32_t handle, uint64_t& offset);
  // Bytes of the picture in memory, else of the parked block; 0 without either.
  uint64_t HeldDataSize() const;
  // The picture's bytes, from memory or read back from the parked block.
  bool ReadHeldBytes(std::vector<uint8_t>& bytes) const;
  // The path the picture is read from.
  std::string ResourcePath() const;
  // Reads the resource file as a 24-bit picture in place of the held one; false (and the
  // picture as it was) when it cannot be read.
  bool ReadPictureFile();

  std::unique_ptr<CPictureInfo> m_pImage;
  uint32_t m_nPoolHandle = 0;
  std::string m_strInfoText;
  bool m_bRefusedForSize = false;
};

// One shared item with the number of its users and of the holders of its loaded data.
class CKVObjCounter : public CObject {
  DECLARE_SERIAL(CKVObjCounter)

 public:
  CKVObjCounter();
  explicit CKVObjCounter(CKVObj* obj);
  // Hands the item to the object manager, which deletes it when it is temporary.
  ~CKVObjCounter() override;
  CKVObjCounter(const CKVObjCounter&) = delete;
  CKVObjCounter& operator=(const CKVObjCounter&) = delete;

  CKVObj* GetObj() const { return m_pObj; }
  int AddRef() { return ++m_nRefCount; }
  int Release() { return m_nRefCount > 0 ? --m_nRefCount : 0; }
  int GetRefCount() const { return m_nRefCount; }
  int LockData() { return ++m_nDataLocks; }
  int UnlockData() { return m_nDataLocks > 0 ? --m_nDataLocks : 0; }
  int GetDataLockCount() const { return m_nDataLocks; }

 private:
  CKVObj* m_pObj = nullptr;
  int32_t m_nRefCount = 0;
  int32_t m_nDataLocks = 0;
};

// Owns its counters. The base records nothing on Add.
class CKVObjCounterList : public CObject {
  DECLARE_SERIAL(CKVObjCounterList)

 public:
  CKVObjCounterList();
  ~CKVObjCounterList() override;
  CKVObjCounterList(const CKVObjCounterList&) = delete;
  CKVObjCounterList& operator=(const CKVObjCounterList&) = delete;

  // The item the caller goes on with.
  virtual CKVObj* Add(CKVObj* obj);
  virtual bool Remove(CKVObj* obj);
  virtual void LockData(CKVObj* obj);
  // Frees the item's data when the last lock goes.
  virtual void UnlockData(CKVObj* obj);

  // Parks, respectively fetches, the data of every listed item.
  void SwapOutAll();
  void SwapInAll();
  const std::vector<std::unique_ptr<CKVObjCounter>>& GetCounters() const { return m_counters; }
  CKVObjCounter* FindCounter(const CKVObj* obj) const;

 protected:
  void RemoveCounterAt(size_t index);

  std::vector<std::unique_ptr<CKVObjCounter>> m_counters;
};

// Matches items by content, so equal pictures on many page objects share one item.
class CImageKVObjCounterList : public CKVObjCounterList {
  DECLARE_SERIAL(CImageKVObjCounterList)

 public:
  CKVObj* Add(CKVObj* obj) override;
  bool Remove(CKVObj* obj) override;
};

// The photo item of the photo albums; picture objects see it as a photo item.
class CPictureKVObj : public CImageKVObj, public kv::PhotoItem {
  DECLARE_SERIAL(CPictureKVObj)

 public:
  CPictureKVObj();
  explicit CPictureKVObj(const std::string& url);
  CKVObj* Clone() const override;
  bool WriteDataBlock(uint32_t& handle, uint64_t& offset) override { return SaveToPool(handle, offset); }
  bool ReadDataBlock(uint32_t& handle, uint64_t& offset) override { return LoadFromPool(handle, offset); }
  bool LoadPicture() override;
  // Reads the photo from its file (24 bits) unless one is loaded and `force` is false.
  // A file that cannot be read leaves the item as it was.
  bool LoadPicture(bool force);
  // Parks the photo from `offset`: its 32-bit length L and L bytes; a handle of 0
  // allocates a block of L + 4 bytes. Frees photo and thumbnail; on failure nothing
  // changes (a block this call allocated is freed again).
  bool SaveToPool(uint32_t& handle, uint64_t& offset);
  // Reads a parked photo back; a length beyond the block's end or bytes that are no
  // picture answer false with the offset and the photo as they were.
  bool LoadFromPool(uint32_t& handle, uint64_t& offset);
  // The reference form: 1 and the url, then with `withPhoto` 1 and the photo (or 0).
  void SerializeRef(CArchive& ar, bool withPhoto);
  void Draw(CDC* dc, const CRect& rect);

  bool IsDataLoaded() const override { return CImageKVObj::IsDataLoaded(); }
  bool LoadData() override { return CImageKVObj::LoadData(); }
  void FreeData() override { CImageKVObj::FreeData(); }
  uint32_t GetDataSize() const override { return CImageKVObj::GetDataSize(); }
  // The form inside a picture object: the url, then the relative and persistent flags as
  // 32-bit 1 or 0.
  void Serialize(CArchive& ar) override;
  std::string GetItemUrl() const override { return GetUrl(); }
  bool IsItemRelative() const override { return IsRelativePath(); }
  bool ItemUrlContainsAny(const StringList& keywords) const override {
    return UrlContainsAny({keywords.begin(), keywords.end()});
  }
  std::unique_ptr<kv::PhotoItem> ClonePhoto() const override;
  CPictureInfo* GetImage() const override { return CImageKVObj::GetImage(); }
  CSize GetPixelSize() const override { return CSize(GetWidth(), GetHeight()); }
  bool IsRefusedForSize() const override { return WasRefusedForSize(); }
};

namespace kv::albums {

// A project's registry over the album library's counter list.
class ImageItemRegistry : public kv::ItemRegistry {
 public:
  kv::AlbumItem* Add(kv::AlbumItem* item) override;
  bool Release(kv::AlbumItem* item) override;
  void OnItemUsed(kv::AlbumItem*) override {}
  void OnItemUnused(kv::AlbumItem*) override {}
  const CImageKVObjCounterList& GetList() const { return m_list; }

 private:
  CImageKVObjCounterList m_list;
};

}  // namespace kv::albums

class CExtMgr;

namespace kv::albums {

// The plug-in host an item reads its files with: that of the item's manager (see
// CKVObjMgr::Of), else the program's.
const CExtMgr* PictureHost(const CKVObj* item);

}  // namespace kv::albums
