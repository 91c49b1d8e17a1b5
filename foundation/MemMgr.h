#pragma once
// The memory manager: records whose contents can grow large (tables, cells, puzzles,
// track lists, pictures) park their bytes in a block of a pool and keep only a small
// handle. The program has one pool, a scratch file in the temporary folder; the file
// lives as long as the run and holds nothing that outlasts it.
//
// Offsets and sizes are 64-bit: the scratch file may grow past 4 GiB. No file error
// escapes: a block that cannot be stored answers false or handle 0, and the caller keeps
// its contents in memory. The manager is used from the user-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CDiskSpaceMonitor;

class CPool {
 public:
  struct Block {
    uint64_t offset;
    uint64_t size;
    bool operator==(const Block&) const = default;
  };
  // Identifies a used block of the pool; 0 means none.
  using Position = uint64_t;

  CPool();
  virtual ~CPool();
  CPool(const CPool&) = delete;
  CPool& operator=(const CPool&) = delete;

  virtual bool Read(Position block, void* buffer, uint64_t count, uint64_t offset) = 0;
  virtual bool Write(Position block, const void* buffer, uint64_t count, uint64_t offset) = 0;
  virtual void CloseAndDelete() {}
  virtual void Close() {}
  virtual bool Open() { return true; }
  // Size of the used block; 0 when there is none at the position.
  virtual uint64_t GetBlockSize(Position block) const;
  virtual Position Alloc(uint64_t size) = 0;
  virtual void Free(Position block) = 0;

  // The used block at the position, or null.
  const Block* FindUsedBlock(Position block) const;
  // The holes that can be reused, in list order.
  const std::vector<Block>& GetFreeBlocks() const { return free_; }

 protected:
  Position AddUsedBlock(const Block& block);

  std::unordered_map<Position, Block> used_;
  std::vector<Block> free_;

 private:
  Position nextPosition_ = 1;
};

// A pool that stores nothing; the program creates none.
class CMemPool : public CPool {
 public:
  bool Read(Position, void*, uint64_t, uint64_t) override { return true; }
  bool Write(Position, const void*, uint64_t, uint64_t) override { return false; }
  Position Alloc(uint64_t) override { return 0; }
  void Free(Position) override {}
};

// One scratch file: a 23-byte header, then the blocks at their recorded offsets. The
// block records live only in memory; the file is deleted when the pool closes.
class CHDDPool : public CPool {
 public:
  static constexpr char kHeader[] = "kv_scratch_file_ver1.0";  // written with its zero byte
  static constexpr uint64_t kHeaderSize = sizeof(kHeader);
  static constexpr const char* kFilePrefix = "~kvm";

  CHDDPool();
  ~CHDDPool() override;

  // Creates a new scratch file (mode 0600) in the temporary folder; false when it
  // cannot be created or its header cannot be written.
  bool Open() override;
  void Close() override;
  void CloseAndDelete() override;
  bool Read(Position block, void* buffer, uint64_t count, uint64_t offset) override;
  bool Write(Position block, const void* buffer, uint64_t count, uint64_t offset) override;
  // A hole of the exact size, else the last larger hole in list order, else new space
  // at the end. 0 when the pool has no usable file.
  Position Alloc(uint64_t size) override;
  void Free(Position block) override { FreeBlock(block); }
  // Moves the block to the holes, merged with at most one neighbouring hole.
  void FreeBlock(Position block);

  const std::string& GetPath() const { return path_; }
  // A file this pool made is deleted first: the pool then has no file until Open.
  void SetPath(const std::string& path);
  uint64_t GetEnd() const { return end_; }
  bool IsOpen() const { return fd_ >= 0; }
  CDiskSpaceMonitor& GetDiskSpaceMonitor() { return *monitor_; }

 private:
  // Tells the user once that large contents stay in memory.
  void ReportFailure(const std::string& what, int error);

  int fd_ = -1;
  std::string path_;
  bool ownsFile_ = false;  // path_ names the file this pool made (not just a name read back)
  uint64_t end_ = 0;
  bool reported_ = false;
  std::unique_ptr<CDiskSpaceMonitor> monitor_;
};

class CMemMgr {
 public:
  static constexpr uint32_t kTableSize = 5000;  // handles 1 to 4999
  static constexpr uint32_t kRamPoolCount = 0;
  static constexpr uint32_t kHddPoolCount = 1;
  static constexpr const char* kProfileSection = "Settings\\ScratchFiles";

  enum Error : uint32_t {
    kErrorNone = 0,
    kErrorNoFreeHandle = 1,
    kErrorInvalidHandle = 2,
    kErrorNoStorage = 3,  // the pool could not give a block (no usable scratch file)
  };

  // Registers the single instance.
  CMemMgr();
  virtual ~CMemMgr();
  CMemMgr(const CMemMgr&) = delete;
  CMemMgr& operator=(const CMemMgr&) = delete;

  static CMemMgr* Instance();

  // Creates the pool and its scratch file and the handle table; a scratch file left by
  // an earlier run that did not end normally is removed first.
  bool Init();

  // 0 when the table is full (error 1) or the pool cannot give a block (error 3).
  uint32_t Alloc(uint64_t size, bool inRam);
  void Free(uint32_t handle);
  bool IsValidHandle(uint32_t handle) const;
  uint64_t GetSize(uint32_t handle);
  bool Write(uint32_t handle, const void* buffer, uint64_t count, uint64_t offset);
  bool Read(uint32_t handle, void* buffer, uint64_t count, uint64_t offset);
  uint32_t Duplicate(uint32_t handle);
  bool Copy(uint32_t destination, uint32_t source);
  // Blocks cannot be locked.
  bool IsLocked(uint32_t) const { return false; }
  uint32_t GetError() const { return error_; }
  CPool* GetPool(bool inRam);
  uint32_t FindFreeHandle();
  // The pool's block record of a handle, or null.
  const CPool::Block* GetBlock(uint32_t handle) const;

  void DestroyPools();
  void OpenPools();
  void ClosePools();
  bool LoadScratchFileNames();
  bool SaveScratchFileNames();

 private:
  struct Entry {
    CPool::Position block = 0;
    CPool* pool = nullptr;  // null: the entry is free
  };

  std::vector<Entry> table_;
  std::vector<std::unique_ptr<CMemPool>> ramPools_;
  std::vector<std::unique_ptr<CHDDPool>> hddPools_;
  uint32_t error_ = kErrorNone;
};
