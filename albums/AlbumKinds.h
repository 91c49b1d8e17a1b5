#pragma once
// The album kinds that keep their items in archives; each makes its own item kind.
#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "albums/KVAlbum.h"
#include "albums/MatItems.h"
#include "albums/OutlineItems.h"
#include "albums/StencilItems.h"

template <typename Item>
class CArchiveAlbum : public CKVAlbum {
 public:
  CKVObj* CreateObj() const override { return new Item; }
};

class CPhotoAlbum : public CArchiveAlbum<CPictureKVObj> {};
class CClipartAlbum : public CArchiveAlbum<CClipartKVObj> {};
class CQFFrameAlbum : public CArchiveAlbum<CQFFrameKVObj> {};
class CBackgroundKVAlbum : public CArchiveAlbum<CBackgroundKVObj> {};
class CDPBackgroundKVAlbum : public CBackgroundKVAlbum {
 public:
  CKVObj* CreateObj() const override { return new CDPBackgroundKVObj; }
};
class CMatAlbum : public CArchiveAlbum<CMatKVObj> {};
class COutlineAlbum : public CArchiveAlbum<COutlineKVObj> {};
class CStencilAlbum : public CArchiveAlbum<CStencilKVObj> {};

// Stands for a folder on the user's disk: no archive and no items of its own; the file
// dialog opens in its folder and the folder follows the user's last choice.
class CVirtualHDDAlbum : public CKVAlbum {
 public:
  CVirtualHDDAlbum();
  // 39 the user's pictures folder, 5 the user's documents folder.
  explicit CVirtualHDDAlbum(int specialFolder);
  bool LoadObjects(LoadProgressCallback, void*) override { return false; }
  bool Load(int& count) override {
    count = 0;
    return true;
  }
  const std::string& GetFolder() const { return m_strFolder; }
  void SetFolder(const std::string& folder) { m_strFolder = folder; }

 private:
  std::string m_strFolder;
};

// Lists items that belong to the user manager: emptied, never deleting them.
class CUserDataAlbum : public CKVAlbum {
 public:
  ~CUserDataAlbum() override;
  bool DeleteObjects() override;
  void AppendObj(CKVObj* obj) { m_objects.push_back(obj); }
};
