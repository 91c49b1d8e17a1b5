#pragma once
// Identifiers, access lists and descriptors as plain records. Linux has no such objects:
// folder rights come from mode bits and the umask, so these records only keep the numbers
// that code working with access lists computes (identifier lengths, list sizes), and new
// folders are made by CreateFolderWithDefaultSecurity.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

// A security identifier: an authority and up to eight sub-authorities.
struct SidRecord {
  uint8_t revision = 1;
  uint64_t authority = 0;  // 48 bits on disk
  std::vector<uint32_t> subAuthorities;

  // Bytes the identifier takes: revision, count, six authority bytes, the sub-authorities.
  uint32_t Length() const { return 8 + 4 * static_cast<uint32_t>(subAuthorities.size()); }
  bool operator==(const SidRecord&) const = default;
};

class CSid {
 public:
  // Kinds of well-known identifiers the kind constructor makes.
  enum Kind : int {
    kNull = 0,
    kEveryone = 1,
    kCreatorOwner = 2,
    kCreatorGroup = 3,
    kInteractive = 4,
    kUsers = 5,
    kAdministrators = 6,
    kGuests = 7,
    kPowerUsers = 8,
  };

  CSid() = default;
  // Any kind outside 0..8 makes no identifier.
  explicit CSid(int kind);
  virtual ~CSid();
  CSid(const CSid&) = delete;
  CSid& operator=(const CSid&) = delete;

  void Free() { sid_.reset(); }
  // False (and no identifier) for more than eight sub-authorities.
  bool InitializeFromAuthority(uint64_t authority, std::span<const uint32_t> subAuthorities);
  bool SetNull();
  bool SetEveryone();
  bool SetCreatorOwner();
  bool SetCreatorGroup();
  bool SetInteractive();
  bool SetUsers();
  bool SetAdministrators();
  bool SetGuests();
  bool SetPowerUsers();

  const SidRecord* GetSid() const { return sid_.get(); }

 private:
  std::unique_ptr<SidRecord> sid_;
};

// One entry handed to CAcl::SetEntries.
struct ExplicitAccess {
  enum Mode : uint32_t { kGrant = 1, kSet = 2, kDeny = 3, kRevoke = 4 };
  uint32_t permissions = 0;  // e.g. 0x1F01FF for all rights on a file
  uint32_t mode = kSet;
  uint32_t inheritance = 0;
  uint32_t trusteeForm = 0;  // 0: the trustee is given as identifier, the only form kept
  uint32_t trusteeType = 0;  // 5: a well-known group
  const SidRecord* trustee = nullptr;
};

struct AccessEntry {
  bool deny = false;
  uint32_t permissions = 0;
  uint32_t inheritance = 0;
  SidRecord trustee;
};

struct AclRecord {
  static constexpr uint32_t kHeaderSize = 8;
  static constexpr uint32_t kEntrySize = 12;  // entry header, rights, first identifier word
  uint8_t revision = 2;
  uint32_t size = kHeaderSize;
  std::vector<AccessEntry> entries;
};

class CAcl {
 public:
  CAcl() = default;
  virtual ~CAcl();
  CAcl(const CAcl&) = delete;
  CAcl& operator=(const CAcl&) = delete;

  // An empty list of `size` bytes; false when the size cannot hold the list header.
  bool Create(uint32_t size);
  // Merges the entries into a copy of the current list and keeps the copy. Returns 0, or
  // 87 (invalid parameter) for an entry without identifier or with an unknown mode; the
  // current list is then kept as it was.
  uint32_t SetEntries(std::span<const ExplicitAccess> entries);
  const AclRecord* GetAcl() const { return acl_.get(); }

 private:
  std::unique_ptr<AclRecord> acl_;
};

// List header plus, for each identifier, one entry of `entrySize` bytes whose last four
// bytes are the start of the identifier. Null identifiers are left out.
uint32_t CalcAclSize(std::span<const SidRecord* const> identifiers, uint32_t entrySize);

struct DescriptorRecord {
  uint8_t revision = 1;
  bool daclPresent = false;
  bool daclDefaulted = false;
  const AclRecord* dacl = nullptr;  // borrowed from its CAcl
};

class CSecurity_Descriptor {
 public:
  // A new, empty descriptor of revision 1.
  CSecurity_Descriptor();
  // Takes over a descriptor made elsewhere as it is.
  explicit CSecurity_Descriptor(std::unique_ptr<DescriptorRecord> descriptor);
  virtual ~CSecurity_Descriptor();
  CSecurity_Descriptor(const CSecurity_Descriptor&) = delete;
  CSecurity_Descriptor& operator=(const CSecurity_Descriptor&) = delete;

  // The list stays owned by `acl`, which must outlive the descriptor's use.
  bool SetDacl(bool present, const CAcl* acl, bool defaulted);
  const DescriptorRecord* GetDescriptor() const { return descriptor_.get(); }

 private:
  std::unique_ptr<DescriptorRecord> descriptor_;
};

namespace kv {
// Creates one folder (not its parents) with the default rights under the user's umask,
// but never writable for other users, whatever the umask says. False when it cannot be
// created or exists already; errno tells why.
bool CreateFolderWithDefaultSecurity(const std::filesystem::path& folder);
}  // namespace kv
