#pragma once
// Fonts and font colours as album items: no resource file and no thumbnail. A font item's
// face name is its title; a colour item carries its colour and German name.
#include <cstdint>
#include <string>
#include <vector>

#include "albums/KVAlbum.h"
#include "albums/KVObj.h"

// Both kinds keep url, extra text and title in a binary archive; colour and colour name
// are not part of it.
class CFontKVObj : public CKVObj {
  DECLARE_SERIAL(CFontKVObj)

 public:
  void Serialize(CArchive& ar) override;
  virtual void SerializeItem(CArchive& ar, void* unused) { Serialize(ar); }
  CFontKVObj() = default;
  // From a placeholder's font: the face name as url.
  explicit CFontKVObj(const std::string& faceName) { m_strUrl = faceName; }
  bool IsDataLoaded() const override { return true; }
  bool LoadData() override { return true; }
  CKVObj* Clone() const override;
  const std::string& GetExtraText() const { return m_strExtra; }

 protected:
  std::string m_strExtra;
};

class CColorKVObj : public CKVObj {
  DECLARE_SERIAL(CColorKVObj)

 public:
  void Serialize(CArchive& ar) override;
  virtual void SerializeItem(CArchive& ar, void* unused) { Serialize(ar); }
  CColorKVObj() = default;
  explicit CColorKVObj(uint32_t color) : m_color(color) {}
  bool IsDataLoaded() const override { return true; }
  bool LoadData() override { return true; }
  CKVObj* Clone() const override;
  uint32_t GetColor() const { return m_color; }
  void SetColor(uint32_t color) { m_color = color; }
  const std::string& GetColorName() const { return m_strColorName; }
  void SetColorName(const std::string& name) { m_strColorName = name; }

 protected:
  std::string m_strExtra;
  uint32_t m_color = 0;
  std::string m_strColorName;
};

// Albums without archive, filled by the program itself.
class CKVFontAlbum : public CKVAlbum {
 public:
  bool LoadObjects(LoadProgressCallback, void*) override { return true; }
  bool IsLoaded() const override { return !m_objects.empty(); }
  CKVObj* CreateObj() const override { return nullptr; }
  void LoadThumbnails(LoadProgressCallback, void*) override {}
};

class CKVFontTextAlbum : public CKVFontAlbum {
 public:
  // Authoring reads "def_fonts.dat" from this file when given; otherwise, or when it
  // cannot be read, the installed TrueType faces are listed.
  void SetAuthoringFontList(const std::string& path) { m_strFontList = path; }
  bool LoadObjects(LoadProgressCallback callback, void* argument) override;
  CKVObj* CreateObj() const override { return new CFontKVObj; }

 private:
  std::string m_strFontList;
};

class CKVFontColorAlbum : public CKVFontAlbum {
 public:
  bool LoadObjects(LoadProgressCallback callback, void* argument) override;
  CKVObj* CreateObj() const override { return new CColorKVObj; }
};

namespace kv::albums {
// The family names of the installed TrueType faces, in the order fontconfig reports them,
// each once.
std::vector<std::string> InstalledTrueTypeFamilies();
}  // namespace kv::albums
