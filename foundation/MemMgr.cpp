#include "foundation/MemMgr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "foundation/DiskSpaceMonitor.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace {

CMemMgr* g_memMgr = nullptr;

// The file offsets the system calls take are signed 64-bit.
constexpr uint64_t kMaxFileOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());

// Copies between blocks go through a buffer of at most this size, so that a block of
// gigabytes never needs gigabytes of memory.
constexpr uint64_t kCopyChunk = 1 << 20;

// True when [offset, offset + count) lies inside a block of `size` bytes; never wraps.
bool RangeFits(uint64_t size, uint64_t count, uint64_t offset) {
  return offset <= size && count <= size - offset;
}

std::string Reason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "der Datenträger ist voll";
    case EACCES:
    case EPERM:
    case EROFS:
      return "keine Schreibberechtigung";
    case EIO:
      return "Ein-/Ausgabefehler";
    case EMFILE:
    case ENFILE:
      return "zu viele offene Dateien";
    default:
      return kv::Format("Fehler %d", error);
  }
}

bool WriteAll(int fd, const uint8_t* data, uint64_t count, uint64_t at, int& error) {
  while (count > 0) {
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(count, 1u << 30));
    ssize_t n = ::pwrite(fd, data, chunk, static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (n == 0) {
      error = ENOSPC;
      return false;
    }
    data += n;
    at += static_cast<uint64_t>(n);
    count -= static_cast<uint64_t>(n);
  }
  return true;
}

// Bytes past the end of the file were never written: they read as zero.
bool ReadAll(int fd, uint8_t* data, uint64_t count, uint64_t at) {
  while (count > 0) {
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(count, 1u << 30));
    ssize_t n = ::pread(fd, data, chunk, static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      std::memset(data, 0, static_cast<size_t>(count));
      return true;
    }
    data += n;
    at += static_cast<uint64_t>(n);
    count -= static_cast<uint64_t>(n);
  }
  return true;
}

// A scratch file named in the profile by a run that did not end normally. Only our own
// regular files directly in the temporary folder qualify: the profile is outside input.
bool IsLeftoverScratchFile(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) return false;
  fs::path p = fs::path(path).lexically_normal();
  if (!p.is_absolute()) return false;
  if (p.parent_path() != kv::TempFolder().lexically_normal()) return false;
  if (p.filename().string().rfind(CHDDPool::kFilePrefix, 0) != 0) return false;
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CPool

CPool::CPool() = default;

CPool::~CPool() = default;

uint64_t CPool::GetBlockSize(Position block) const {
  const Block* b = FindUsedBlock(block);
  return b ? b->size : 0;
}

const CPool::Block* CPool::FindUsedBlock(Position block) const {
  if (block == 0) return nullptr;
  auto it = used_.find(block);
  return it == used_.end() ? nullptr : &it->second;
}

CPool::Position CPool::AddUsedBlock(const Block& block) {
  Position position = nextPosition_++;
  used_.emplace(position, block);
  return position;
}

// ---------------------------------------------------------------------------------------
// CHDDPool

CHDDPool::CHDDPool() : monitor_(std::make_unique<CDiskSpaceMonitor>()) {}

CHDDPool::~CHDDPool() { CloseAndDelete(); }

bool CHDDPool::Open() {
  CloseAndDelete();
  end_ = 0;
  std::string folder = kv::TempFolder().string();
  std::string name = (kv::TempFolder() / (std::string(kFilePrefix) + "XXXXXX.tmp")).string();
  // mkstemps makes the file with mode 0600: parked contents are the user's own.
  int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0) {
    path_.clear();
    ReportFailure(kv::Format("Die Auslagerungsdatei konnte im Ordner %s nicht angelegt werden",
                             folder.c_str()),
                  errno);
    return false;
  }
  path_ = name;
  int error = 0;
  if (!WriteAll(fd, reinterpret_cast<const uint8_t*>(kHeader), kHeaderSize, 0, error)) {
    ::close(fd);
    ::unlink(path_.c_str());
    ReportFailure(kv::Format("Die Auslagerungsdatei %s konnte nicht angelegt werden", path_.c_str()), error);
    path_.clear();
    return false;
  }
  fd_ = fd;
  ownsFile_ = true;
  end_ = kHeaderSize;
  return true;
}

void CHDDPool::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void CHDDPool::CloseAndDelete() {
  Close();
  // Only the file this pool made: a path read from the profile is never deleted here.
  if (ownsFile_) ::unlink(path_.c_str());
  ownsFile_ = false;
}

void CHDDPool::SetPath(const std::string& path) {
  CloseAndDelete();
  path_ = path;
}

void CHDDPool::ReportFailure(const std::string& what, int error) {
  if (reported_) return;
  reported_ = true;
  kv::ShowMessage(what + " (" + Reason(error) +
                      "). Große Inhalte bleiben im Arbeitsspeicher; bitte schaffen Sie Platz im "
                      "temporären Ordner.",
                  kv::MB_OK | kv::MB_ICONWARNING);
}

bool CHDDPool::Read(Position block, void* buffer, uint64_t count, uint64_t offset) {
  const Block* b = FindUsedBlock(block);
  if (!b || count == 0 || !buffer || !RangeFits(b->size, count, offset) || fd_ < 0) return false;
  return ReadAll(fd_, static_cast<uint8_t*>(buffer), count, b->offset + offset);
}

bool CHDDPool::Write(Position block, const void* buffer, uint64_t count, uint64_t offset) {
  const Block* b = FindUsedBlock(block);
  if (!b || !RangeFits(b->size, count, offset) || !buffer || fd_ < 0) return false;
  int error = 0;
  if (!WriteAll(fd_, static_cast<const uint8_t*>(buffer), count, b->offset + offset, error)) {
    ReportFailure(kv::Format("In die Auslagerungsdatei %s konnte nicht geschrieben werden", path_.c_str()),
                  error);
    return false;
  }
  return true;
}

CPool::Position CHDDPool::Alloc(uint64_t size) {
  if (fd_ < 0) return 0;
  // An exact fit ends the walk; otherwise the last larger hole in list order wins.
  size_t chosen = free_.size();
  for (size_t i = 0; i < free_.size(); ++i) {
    if (free_[i].size == size) {
      chosen = i;
      break;
    }
    if (free_[i].size > size) chosen = i;
  }
  Block block;
  if (chosen < free_.size()) {
    block = free_[chosen];
    free_.erase(free_.begin() + static_cast<ptrdiff_t>(chosen));
    if (block.size > size) {
      free_.push_back({block.offset + size, block.size - size});
      block.size = size;
    }
  } else {
    if (size > kMaxFileOffset - end_) return 0;
    block = {end_, size};
    end_ += size;  // the file grows when the block is first written
  }
  return AddUsedBlock(block);
}

void CHDDPool::FreeBlock(Position position) {
  auto it = used_.find(position);
  if (position == 0 || it == used_.end()) return;
  Block freed = it->second;
  used_.erase(it);
  for (Block& hole : free_) {
    if (hole.offset + hole.size == freed.offset || freed.offset + freed.size == hole.offset) {
      hole.offset = std::min(hole.offset, freed.offset);
      hole.size += freed.size;
      return;  // only one neighbour is merged
    }
  }
  free_.push_back(freed);
}

// ---------------------------------------------------------------------------------------
// CMemMgr

CMemMgr::CMemMgr() { g_memMgr = this; }

CMemMgr::~CMemMgr() {
  DestroyPools();
  table_.clear();
  if (g_memMgr == this) g_memMgr = nullptr;
}

CMemMgr* CMemMgr::Instance() { return g_memMgr; }

bool CMemMgr::Init() {
  DestroyPools();
  for (uint32_t i = 0; i < kRamPoolCount; ++i) ramPools_.push_back(std::make_unique<CMemPool>());
  for (uint32_t i = 0; i < kHddPoolCount; ++i) hddPools_.push_back(std::make_unique<CHDDPool>());
  LoadScratchFileNames();
  for (auto& pool : hddPools_)
    if (IsLeftoverScratchFile(pool->GetPath())) ::unlink(pool->GetPath().c_str());
  OpenPools();
  table_.assign(kTableSize, Entry{});
  SaveScratchFileNames();
  return true;
}

uint32_t CMemMgr::Alloc(uint64_t size, bool inRam) {
  uint32_t handle = FindFreeHandle();
  if (handle == 0) return 0;
  CPool* pool = GetPool(inRam);
  if (!pool) return 0;
  CPool::Position block = pool->Alloc(size);
  if (block == 0) {
    error_ = kErrorNoStorage;
    return 0;
  }
  table_[handle] = Entry{block, pool};
  return handle;
}

void CMemMgr::Free(uint32_t handle) {
  if (!IsValidHandle(handle)) {
    error_ = kErrorInvalidHandle;
    return;
  }
  table_[handle].pool->Free(table_[handle].block);
  table_[handle] = Entry{};
}

bool CMemMgr::IsValidHandle(uint32_t handle) const {
  return handle >= 1 && handle < kTableSize && handle < table_.size() && table_[handle].pool &&
         table_[handle].block != 0;
}

uint64_t CMemMgr::GetSize(uint32_t handle) {
  if (!IsValidHandle(handle)) {
    error_ = kErrorInvalidHandle;
    return 0;
  }
  error_ = kErrorNone;
  return table_[handle].pool->GetBlockSize(table_[handle].block);
}

bool CMemMgr::Write(uint32_t handle, const void* buffer, uint64_t count, uint64_t offset) {
  if (!IsValidHandle(handle)) {
    error_ = kErrorInvalidHandle;
    return false;
  }
  return table_[handle].pool->Write(table_[handle].block, buffer, count, offset);
}

bool CMemMgr::Read(uint32_t handle, void* buffer, uint64_t count, uint64_t offset) {
  if (!IsValidHandle(handle)) {
    error_ = kErrorInvalidHandle;
    return false;
  }
  return table_[handle].pool->Read(table_[handle].block, buffer, count, offset);
}

uint32_t CMemMgr::Duplicate(uint32_t handle) {
  if (!IsValidHandle(handle)) return 0;
  uint64_t size = GetSize(handle);
  uint32_t copy = Alloc(size, false);
  if (copy == 0) return 0;
  if (size > 0 && !Copy(copy, handle)) {
    // A copy that could not be stored is no copy.
    Free(copy);
    return 0;
  }
  return copy;
}

bool CMemMgr::Copy(uint32_t destination, uint32_t source) {
  if (!IsValidHandle(destination) || !IsValidHandle(source)) return false;
  if (IsLocked(destination) || IsLocked(source)) return false;
  uint64_t size = GetSize(source);
  if (GetSize(destination) != size) return false;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(size, kCopyChunk)));
  for (uint64_t done = 0; done < size;) {
    uint64_t n = std::min<uint64_t>(size - done, buffer.size());
    if (!Read(source, buffer.data(), n, done) || !Write(destination, buffer.data(), n, done)) return false;
    done += n;
  }
  return true;
}

CPool* CMemMgr::GetPool(bool inRam) {
  if (inRam) return ramPools_.empty() ? nullptr : ramPools_.front().get();
  return hddPools_.empty() ? nullptr : hddPools_.front().get();
}

uint32_t CMemMgr::FindFreeHandle() {
  for (uint32_t h = 1; h < table_.size(); ++h) {
    if (!table_[h].pool) {
      error_ = kErrorNone;
      return h;
    }
  }
  error_ = kErrorNoFreeHandle;
  return 0;
}

const CPool::Block* CMemMgr::GetBlock(uint32_t handle) const {
  if (!IsValidHandle(handle)) return nullptr;
  return table_[handle].pool->FindUsedBlock(table_[handle].block);
}

void CMemMgr::DestroyPools() {
  for (auto& pool : ramPools_) pool->CloseAndDelete();
  for (auto& pool : hddPools_) pool->CloseAndDelete();
  ramPools_.clear();
  hddPools_.clear();
  // Handles into the old pools mean nothing any more.
  std::fill(table_.begin(), table_.end(), Entry{});
}

void CMemMgr::OpenPools() {
  ClosePools();
  for (auto& pool : ramPools_) pool->Open();
  for (auto& pool : hddPools_) pool->Open();
}

void CMemMgr::ClosePools() {
  for (auto& pool : ramPools_) pool->Close();
  for (auto& pool : hddPools_) pool->Close();
}

bool CMemMgr::LoadScratchFileNames() {
  auto& settings = kv::SettingsStore::Instance();
  for (size_t i = 0; i < hddPools_.size(); ++i)
    hddPools_[i]->SetPath(settings.GetProfileString(kProfileSection, kv::Format("File%zu", i)));
  return true;
}

bool CMemMgr::SaveScratchFileNames() {
  auto& settings = kv::SettingsStore::Instance();
  bool ok = true;
  for (size_t i = 0; i < hddPools_.size(); ++i)
    ok = settings.WriteProfileString(kProfileSection, kv::Format("File%zu", i), hddPools_[i]->GetPath()) && ok;
  return ok;
}
