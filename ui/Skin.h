#pragma once
// Skins: ZIP archives in the skin folder, each holding "index.xml" and the bitmaps it
// names. The skin manager finds them at start-up and picks the current one; everything
// else reads entries of the current skin through it. Skins never change while the
// program runs.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ResourceSource.h"
#include "foundation/Xml.h"
#include "foundation/ZipArchive.h"
#include "platform/GlobalMemory.h"

class CSkin {
 public:
  CSkin(std::filesystem::path path, std::string name);
  ~CSkin();
  CSkin(const CSkin&) = delete;
  CSkin& operator=(const CSkin&) = delete;

  const std::filesystem::path& GetPath() const { return path_; }
  const std::string& GetName() const { return name_; }

  // (Re)opens the archive read-only; false when the file is missing or no ZIP archive.
  bool OpenArchive();
  bool IsArchiveOpen() const { return archive_ && archive_->IsOpen(); }
  // The open archive for loaders that read entries themselves (opened on first use);
  // null when the file cannot be opened.
  const kv::ZipReader* GetArchive();
  // The archive as a source of named resources; an unreadable archive is a source
  // without entries.
  const kv::ResourceSource& GetResourceSource();

  // The entry (name matched without regard to letter case) in a new block the caller
  // owns; a null block when the entry is missing or the archive is damaged.
  kv::GlobalMemory OpenArchiveFile(const std::string& entryName, size_t& size);
  // The same as bytes; false when missing or damaged.
  bool ReadEntry(const std::string& entryName, std::string& bytes);

  // Largest skin description read; a larger one counts as damaged (real ones stay far
  // below a megabyte).
  static constexpr uint64_t kMaxIndexSize = uint64_t{4} << 20;

  // The parsed "index.xml" (the skin description); false, with `doc` empty, when the
  // archive cannot be read, the entry is missing or too large, or it is no XML document
  // with a root.
  bool ReadIndexDocument(XmlDocument& doc);

  // How often the archive file was opened (opened once, read many times).
  int OpenCount() const { return openCount_; }

 private:
  std::filesystem::path path_;
  std::string name_;
  std::unique_ptr<kv::ZipReader> archive_;
  std::unique_ptr<kv::ZipResourceSource> source_;
  bool triedOpen_ = false;
  int openCount_ = 0;
};

class CSkinMgr {
 public:
  CSkinMgr();
  ~CSkinMgr();
  CSkinMgr(const CSkinMgr&) = delete;
  CSkinMgr& operator=(const CSkinMgr&) = delete;

  // The single manager, or null before it is made / after it is gone.
  static CSkinMgr* GetInstance();

  // "SkinDataPath" and "CurrentSkin" of the profile section "Settings", lower-cased.
  bool ReadSettings();
  // Finds "*.zip" in the program folder followed by the skin data path; false when
  // there is none.
  bool LoadSkins();
  // The first skin whose name equals the current skin name ignoring case.
  bool SelectCurrentSkin();
  CSkin* GetCurrentSkin() const { return current_; }

  const std::vector<std::unique_ptr<CSkin>>& GetSkins() const { return skins_; }
  const std::string& GetSkinDataPath() const { return skinDataPath_; }
  const std::string& GetCurrentSkinName() const { return currentSkinName_; }
  void SetSkinDataPath(std::string path) { skinDataPath_ = std::move(path); }
  void SetCurrentSkinName(std::string name) { currentSkinName_ = std::move(name); }

 private:
  std::vector<std::unique_ptr<CSkin>> skins_;
  CSkin* current_ = nullptr;
  std::string skinDataPath_;
  std::string currentSkinName_;
};
