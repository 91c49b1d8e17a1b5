/*
 * Finds the skin archives, picks the current one and reads entries from it. The manager is used in
 * order: ReadSettings supplies folder and skin name, LoadSkins fills the list, SelectCurrentSkin
 * points into it. Finding a skin does not open its archive; the first read does, through
 * GetArchive, and later reads share that reader.
 */
#include "ui/Skin.h"

#include <algorithm>
#include <system_error>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace {
CSkinMgr* g_skinMgr = nullptr;
}  // namespace

CSkin::CSkin(std::filesystem::path path, std::string name) : path_(std::move(path)), name_(std::move(name)) {}

CSkin::~CSkin() = default;

bool CSkin::OpenArchive() {
  // The source is built on the archive's handle, so it goes first. Reopening ends the life of any
  // pointer or reference handed out by GetArchive or GetResourceSource.
  source_.reset();
  archive_.reset();
  triedOpen_ = true;
  ++openCount_;
  archive_ = std::make_unique<kv::ZipReader>(path_);
  source_ = std::make_unique<kv::ZipResourceSource>(archive_->Handle());
  return archive_->IsOpen();
}

const kv::ZipReader* CSkin::GetArchive() {
  // A file that could not be opened once is not retried on every read: the skin
  // never changes while the program runs.
  if (!triedOpen_) OpenArchive();
  return IsArchiveOpen() ? archive_.get() : nullptr;
}

const kv::ResourceSource& CSkin::GetResourceSource() {
  // Called for its effect: after the first try `source_` is set even when the archive could not be
  // opened, so the dereference below holds.
  GetArchive();
  return *source_;
}

bool CSkin::ReadEntry(const std::string& entryName, std::string& bytes) {
  bytes.clear();
  const kv::ZipReader* archive = GetArchive();
  if (!archive) return false;
  return archive->ReadEntry(entryName, bytes, kv::ResourceSource::kMaxEntrySize);
}

kv::GlobalMemory CSkin::OpenArchiveFile(const std::string& entryName, size_t& size) {
  std::string bytes;
  // `size` keeps the caller's value when the entry cannot be read.
  if (!ReadEntry(entryName, bytes)) return {};
  size = bytes.size();
  kv::GlobalMemory block = kv::GlobalMemory::Allocate(bytes.size(), true);
  if (!block && !bytes.empty()) return {};
  if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), block.Data());
  return block;
}

bool CSkin::ReadIndexDocument(XmlDocument& doc) {
  doc.Release();
  std::string bytes;
  const kv::ZipReader* archive = GetArchive();
  if (!archive || !archive->ReadEntry("index.xml", bytes, kMaxIndexSize) || bytes.empty()) return false;
  // Parsed into a local first, so `doc` stays empty unless the text parses and has a root.
  XmlDocument parsed = LoadXmlDocumentFromMemory(kv::GlobalMemory::CopyOf(bytes), bytes.size(), archive->Path().string());
  if (!parsed || !GetRootElement(parsed)) return false;
  doc = std::move(parsed);
  return true;
}

CSkinMgr::CSkinMgr() { g_skinMgr = this; }

CSkinMgr::~CSkinMgr() {
  // `current_` points into `skins_`, so it is cleared before the skins are destroyed.
  current_ = nullptr;
  skins_.clear();
  if (g_skinMgr == this) g_skinMgr = nullptr;
}

CSkinMgr* CSkinMgr::GetInstance() { return g_skinMgr; }

bool CSkinMgr::ReadSettings() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  skinDataPath_ = kv::ToLower(store.GetProfileString("Settings", "SkinDataPath", ""));
  currentSkinName_ = kv::ToLower(store.GetProfileString("Settings", "CurrentSkin", ""));
  return true;
}

bool CSkinMgr::LoadSkins() {
  // The value is appended to the program folder as written ("\\skins" names a
  // subfolder); letter case of the stored, lower-cased value is resolved on disk.
  std::string relative = skinDataPath_;
  // "\skins" becomes "/skins" and then "skins". The leading slash must go, because joining an
  // absolute path to the program folder would replace that folder.
  std::replace(relative.begin(), relative.end(), '\\', '/');
  while (!relative.empty() && relative.front() == '/') relative.erase(relative.begin());
  std::filesystem::path folder = kv::ProgramFolder();
  if (!relative.empty()) folder = kv::ResolveCaseInsensitive(folder / relative);

  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    // A separate error code, so that one unreadable entry is skipped without ending the loop
    // through `ec`.
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    if (!kv::EqualsNoCase(p.extension().string(), ".zip")) continue;
    found.push_back(p);
  }
  if (found.empty()) return false;
  // Directory order is unspecified; sorting makes the first match in SelectCurrentSkin
  // predictable.
  std::sort(found.begin(), found.end());
  for (const auto& p : found) skins_.push_back(std::make_unique<CSkin>(p, p.stem().string()));
  return true;
}

// Names are file names without the extension, so "Blue.zip" answers to "blue". Without a match the
// current skin stays as it was.
bool CSkinMgr::SelectCurrentSkin() {
  for (const auto& skin : skins_) {
    if (kv::EqualsNoCase(skin->GetName(), currentSkinName_)) {
      current_ = skin.get();
      return true;
    }
  }
  return false;
}
