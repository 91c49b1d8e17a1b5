#pragma once
// Fills a folder tree from a folder of the file system. Hidden names (starting with ".")
// are never listed; a link to a folder is a folder, every other entry a file; each
// folder's sub-folders come first, then its files, both sorted by name without regard to
// case. The scan never enters a folder that is already on the path being scanned (a link
// back to a parent is listed once), stops at a bound of entries read (listed or not), and
// can be cancelled from another thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CFolderObject;
class CBrowseFileFilterList;

namespace kv {

constexpr int kMaxFolderScanEntries = 10000;
constexpr int kMaxFolderScanLevel = 255;

struct FolderScanState {
  // Set from another thread to stop; the tree then holds what was read so far.
  const std::atomic<bool>* cancel = nullptr;
  int maxEntries = kMaxFolderScanEntries;
  // Entries read so far (also those not listed), and whether the bound cut the listing.
  int entries = 0;
  bool truncated = false;
  // Device and inode of the folders on the path being scanned.
  std::vector<std::pair<uint64_t, uint64_t>> path;

  bool Stopped() const { return truncated || (cancel && cancel->load()); }
};

// The name a folder list shows for a name read from the disk: UTF-8 as it stands,
// anything else read as Windows-1252.
std::string DisplayNameOf(const std::string& diskName);

// Tests hold a scan here: called on the scanning thread before each folder is read (set it
// while no scan runs; an empty function removes it).
void SetFolderScanProbeForTesting(std::function<void(const FolderScanState&)> probe);

}  // namespace kv

// `entry` gets the folder's name and type 1; when `depth` is at most `level` its
// children are replaced by the folder's contents (kept when the folder cannot be read).
// foldersOnly lists no files and asks no filter; filesOnly keeps only the folders that
// lead to a file. `filters` may be null (every file).
void ScanFolder(CFolderObject* entry, const std::string& folder, int depth, int level, bool foldersOnly,
                bool filesOnly, CBrowseFileFilterList* filters, kv::FolderScanState* state = nullptr);
