#pragma once
// A resource type: one kind of album item (photos, cliparts, backgrounds, texts, fonts,
// ...) with its folder below the data folders and its albums, listed in "albums.dat"
// of that folder. The installed "albums.dat" and archives are only read; every change
// is written into the user's data folder.
#include <filesystem>
#include <functional>
#include <list>
#include <string>

class CKVAlbum;

class CResType {
 public:
  using AlbumFactory = std::function<CKVAlbum*()>;

  CResType(int id, const std::string& name, int installType);
  virtual ~CResType();
  CResType(const CResType&) = delete;
  CResType& operator=(const CResType&) = delete;

  virtual int CompareAlbums(const CKVAlbum* a, const CKVAlbum* b) const;
  virtual bool HasAlbum(const CKVAlbum* album) const;
  virtual bool IsAlbumTitleFree(const std::string& title) const { return IsTitleUnique(title); }
  virtual void DeleteAlbums();
  virtual bool IsTitleUnique(const std::string& title) const;

  int GetId() const { return m_nId; }
  const std::string& GetName() const { return m_strName; }
  int GetInstallType() const { return m_nInstallType; }
  // Relative to the data folders, beginning with a backslash ("\Fotos"); an absolute
  // folder is used as it is.
  const std::string& GetFolder() const { return m_strFolder; }
  void SetFolder(const std::string& folder) { m_strFolder = folder; }
  const std::string& GetExtension() const { return m_strExtension; }
  void SetExtension(const std::string& extension) { m_strExtension = extension; }
  const std::list<CKVAlbum*>& GetAlbumList() const { return m_albums; }
  bool IsSameType(const CResType& other) const { return other.m_nId == m_nId; }
  // Makes empty albums of the type's kind; none for kinds without archives.
  void SetAlbumFactory(AlbumFactory factory) { m_factory = std::move(factory); }
  CKVAlbum* NewAlbumObject() const;

  enum Special { kHdd, kScanner, kWia, kUsb, kTwain, kInternet, kSpecialCount };
  void SetSpecialAlbum(Special slot, CKVAlbum* album);
  CKVAlbum* GetSpecialAlbum(Special slot) const { return m_special[slot]; }
  void SetHddAlbum(CKVAlbum* a) { SetSpecialAlbum(kHdd, a); }
  void SetScannerAlbum(CKVAlbum* a) { SetSpecialAlbum(kScanner, a); }
  void SetWiaAlbum(CKVAlbum* a) { SetSpecialAlbum(kWia, a); }
  void SetUsbAlbum(CKVAlbum* a) { SetSpecialAlbum(kUsb, a); }
  void SetTwainAlbum(CKVAlbum* a) { SetSpecialAlbum(kTwain, a); }
  void SetInternetAlbum(CKVAlbum* a) { SetSpecialAlbum(kInternet, a); }
  CKVAlbum* GetHddAlbum() const { return m_special[kHdd]; }
  CKVAlbum* GetInternetAlbum() const { return m_special[kInternet]; }
  bool IsSpecialAlbum(const CKVAlbum* album) const;
  bool IsHddAlbum(const CKVAlbum* album) const { return album && album == m_special[kHdd]; }
  bool IsInternetAlbum(const CKVAlbum* album) const { return album && album == m_special[kInternet]; }

  CKVAlbum* FindAlbum(const std::string& title) const;
  void GetAlbums(std::list<CKVAlbum*>& albums, bool userAlbum) const;
  std::string MakeUniqueTitle(const std::string& title) const;
  bool CreateAlbum(const std::string& title, bool userAlbum);
  bool DeleteAlbum(CKVAlbum* album);
  CKVAlbum* DuplicateAlbum(CKVAlbum* album);
  bool SortAlbums(int key, bool ascending);
  bool MoveAlbumToTop(CKVAlbum* album);
  bool MoveAlbumUp(CKVAlbum* album);
  bool MoveAlbumDown(CKVAlbum* album);
  bool MoveAlbumToBottom(CKVAlbum* album);
  bool ReadAlbumsDat();
  bool WriteAlbumsDat() const;

  // "\album%d.zip" with the first number no installed or user file has.
  std::string GetNewAlbumName() const;
  // The folder of the type's files: relative to the data folders, or absolute.
  std::filesystem::path FolderPath() const;
  // Where an album's archive is read from (the user's copy first).
  std::filesystem::path GetAlbumFilePath(const CKVAlbum* album) const;
  // A free "image%d.<extension>" in the type's pictures folder below the user's data
  // folder (created); the caller writes the picture there.
  std::filesystem::path GetNewImagePath(const std::string& extension) const;
  // Whether the path lies in one of the type's data folders (the user's or the installed).
  bool ContainsPath(const std::string& path) const;
  // The lower-cased rest of the path below the type's folder in the data folders,
  // beginning with a backslash; the path unchanged when it lies elsewhere.
  std::string GetRelativePath(const std::string& path) const;

 protected:
  bool FileExistsInData(const std::string& name) const;
  // The length of the type's data folder that the lower-cased, normalised path lies
  // below (the path goes on after it with a "/"); 0 when it lies below none.
  size_t DataFolderPrefix(const std::string& normal) const;
  bool Move(CKVAlbum* album, int where);

  std::string m_strExtension;
  std::string m_strFolder;
  std::list<CKVAlbum*> m_albums;
  std::string m_strName;
  int m_nId;
  int m_nInstallType;
  CKVAlbum* m_special[kSpecialCount] = {};
  AlbumFactory m_factory;
};

// Fonts and user data have albums the program builds itself besides the archives.
class CExtraAlbumResType : public CResType {
 public:
  using CResType::CResType;
  ~CExtraAlbumResType() override;
  bool HasAlbum(const CKVAlbum* album) const override;
  void DeleteAlbums() override;
  bool IsTitleUnique(const std::string& title) const override;
  void AddExtraAlbum(CKVAlbum* album) { m_extra.push_back(album); }
  const std::list<CKVAlbum*>& GetExtraAlbumList() const { return m_extra; }

 protected:
  std::list<CKVAlbum*> m_extra;
};

class CFontResType : public CExtraAlbumResType {
 public:
  using CExtraAlbumResType::CExtraAlbumResType;
  void AddFontAlbum(CKVAlbum* album) { AddExtraAlbum(album); }
  const std::list<CKVAlbum*>& GetFontAlbumList() const { return m_extra; }
};

class CUserDataResType : public CExtraAlbumResType {
 public:
  using CExtraAlbumResType::CExtraAlbumResType;
  void AddUserDataAlbum(CKVAlbum* album) { AddExtraAlbum(album); }
  void AddCounterTypeAlbum(CKVAlbum* album) { AddExtraAlbum(album); }
  const std::list<CKVAlbum*>& GetUserDataAlbumList() const { return m_extra; }
};
