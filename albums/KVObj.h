#pragma once
// Album items: every resource a user picks from an album (picture, background, clipart,
// text, font, colour, ...) is a CKVObj. The base holds what all items share: title, the
// resource file's url, the names of the item's XML file and thumbnail inside the album
// archive, the facts of the resource file and the thumbnail itself.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "albums/KVObjOwner.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"
#include "platform/GlobalMemory.h"

class CPictureInfo;
typedef struct zip zip_t;

// The base keeps nothing in a binary archive; kinds with an archive form add theirs.
class CKVObj : public CObject {
  DECLARE_SERIAL(CKVObj)

 public:
  CKVObj();
  ~CKVObj() override;
  CKVObj(const CKVObj&) = delete;
  CKVObj& operator=(const CKVObj&) = delete;

  // 0 means equal. Only image items compare by content; any two items count as equal.
  virtual int Compare(const CKVObj* other) const { return other ? 0 : 1; }
  virtual bool LoadThumbnail(zip_t* archive);
  virtual uint32_t GetDataSize() const { return 0; }
  virtual bool ReplaceUrlParts(const std::list<std::string>& find, const std::list<std::string>& replace);
  virtual bool LoadFromFile(const std::string& /*path*/) { return false; }
  virtual bool IsDataLoaded() const { return false; }
  virtual void CopyValues(const CKVObj* other);
  virtual CKVObj* Clone() const;
  virtual void SerializeProperties(bool read);
  virtual bool CreateXml();
  // The block stays the caller's.
  virtual bool LoadXml(const kv::GlobalMemory& block, size_t count);
  virtual bool LoadData() { return true; }
  virtual void FreeData() {}
  virtual void SwapIn() {}
  virtual void SwapOut() {}
  virtual bool UrlContainsAny(const std::list<std::string>& texts) const;
  // Items whose data their owner frees (backgrounds) stay out of the loaded-items cache.
  virtual bool StaysLoaded() const { return false; }

  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(const std::string& title) { m_strTitle = title; }
  const std::string& GetUrl() const { return m_strUrl; }
  void SetUrl(const std::string& url) { m_strUrl = url; }
  bool IsRelativePath() const { return m_bRelativePath; }
  void SetRelativePath(bool relative) { m_bRelativePath = relative; }
  const std::string& GetThumbnailName() const { return m_strThumbnailName; }
  void SetThumbnailName(const std::string& name) { m_strThumbnailName = name; }
  const std::string& GetXmlName() const { return m_strXmlName; }
  void SetXmlName(const std::string& name) { m_strXmlName = name; }
  int32_t GetFileSize() const { return m_nFileSize; }
  void SetFileSize(int32_t size) { m_nFileSize = size; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  void SetSize(int width, int height) {
    m_nWidth = width;
    m_nHeight = height;
  }
  int GetBitsPerPixel() const { return m_nBitsPerPixel; }
  void SetBitsPerPixel(int bits) { m_nBitsPerPixel = bits; }
  uint32_t GetCrc() const { return m_nCrc32; }
  void SetCrc(uint32_t crc) { m_nCrc32 = crc; }
  bool IsPersistent() const { return m_bPersistent; }
  void SetPersistent(bool persistent) { m_bPersistent = persistent; }

  // The full path of the resource file. A relative url lies below the folder of the
  // item's resource type (the user's copy first, then the installed data).
  std::string GetFilePath() const;
  // The relative url below the type's folder in the data folders (the user's copy first),
  // whatever the type's install type says.
  std::string GetDataFilePath() const;
  const std::string& GetTypeFolder() const { return m_strTypeFolder; }
  void SetTypeFolder(const std::string& folder) { m_strTypeFolder = folder; }
  // The manager that resolves the item's relative url and caches its data (see
  // KVObjOwner.h); null for none. The destructor detaches the item from it.
  CKVObjOwner* GetOwner() const { return m_pOwner; }
  void SetOwner(CKVObjOwner* owner);
  // Forgets the owner without telling it; only for the owner as it goes away.
  void DropOwner() { m_pOwner = nullptr; }

  CPictureInfo* GetThumbnail() const { return m_pThumbnail.get(); }
  // Takes ownership; the old thumbnail is deleted.
  void SetThumbnail(CPictureInfo* thumbnail);
  bool IsThumbnailLoaded() const;
  // A complete .bmp file image; a null block without a thumbnail.
  kv::GlobalMemory CreateThumbnailBmp(int* size) const;
  const XmlDocument& GetXmlDocument() const { return m_xmlDoc; }

 protected:
  XmlElement PropertiesElement() const;

  bool m_bRelativePath = false;
  bool m_bPersistent = true;
  std::string m_strTitle;
  std::string m_strUrl;
  std::string m_strThumbnailName;
  std::string m_strXmlName;
  int32_t m_nFileSize = -1;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nBitsPerPixel = 0;
  uint32_t m_nCrc32 = 0;
  std::string m_strTypeFolder;
  std::unique_ptr<CPictureInfo> m_pThumbnail;
  XmlDocument m_xmlDoc;
  XmlElement m_xmlRoot;

 private:
  CKVObjOwner* m_pOwner = nullptr;
};
