/*
 * Builds identifiers, access lists and descriptors as in-memory records, without asking the system
 * anything; only the folder function at the end touches the disk. A CSid supplies the trustee
 * records that CAcl::SetEntries copies into its list, and a descriptor then points at that list.
 * Identifiers and lists own their records and replace them as a whole, so a pointer handed out
 * earlier ends with the next change.
 */
#include "foundation/Security.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

constexpr uint32_t kErrorInvalidParameter = 87;

struct WellKnown {
  uint64_t authority;
  std::initializer_list<uint32_t> subAuthorities;
};

// Indexed by CSid::Kind.
const std::array<WellKnown, 9> kWellKnown = {{
    {0, {0}},         // null
    {1, {0}},         // everyone
    {3, {0}},         // creator owner
    {3, {1}},         // creator group
    {5, {4}},         // interactive
    {5, {32, 545}},   // users
    {5, {32, 544}},   // administrators
    {5, {32, 546}},   // guests
    {5, {32, 547}},   // power users
}};

// `kind` indexes the table unchecked, so callers must pass 0 to 8; the constructor tests this
// range and the Set methods pass constants.
bool SetWellKnown(CSid& sid, int kind) {
  const WellKnown& w = kWellKnown[static_cast<size_t>(kind)];
  return sid.InitializeFromAuthority(
      w.authority, std::span<const uint32_t>(w.subAuthorities.begin(), w.subAuthorities.size()));
}

}  // namespace

CSid::CSid(int kind) {
  if (kind >= kNull && kind <= kPowerUsers) SetWellKnown(*this, kind);
}

CSid::~CSid() = default;

// The old identifier goes first, so a refused call leaves none. For the same reason
// `subAuthorities` must not point into this object's own record. The authority has to fit into the
// 48 bits it takes up.
bool CSid::InitializeFromAuthority(uint64_t authority, std::span<const uint32_t> subAuthorities) {
  Free();
  if (subAuthorities.size() > 8 || authority >= (uint64_t{1} << 48)) return false;
  sid_ = std::make_unique<SidRecord>();
  sid_->authority = authority;
  sid_->subAuthorities.assign(subAuthorities.begin(), subAuthorities.end());
  return true;
}

bool CSid::SetNull() { return SetWellKnown(*this, kNull); }
bool CSid::SetEveryone() { return SetWellKnown(*this, kEveryone); }
bool CSid::SetCreatorOwner() { return SetWellKnown(*this, kCreatorOwner); }
bool CSid::SetCreatorGroup() { return SetWellKnown(*this, kCreatorGroup); }
bool CSid::SetInteractive() { return SetWellKnown(*this, kInteractive); }
bool CSid::SetUsers() { return SetWellKnown(*this, kUsers); }
bool CSid::SetAdministrators() { return SetWellKnown(*this, kAdministrators); }
bool CSid::SetGuests() { return SetWellKnown(*this, kGuests); }
bool CSid::SetPowerUsers() { return SetWellKnown(*this, kPowerUsers); }

CAcl::~CAcl() = default;

bool CAcl::Create(uint32_t size) {
  acl_.reset();
  if (size < AclRecord::kHeaderSize) return false;
  acl_ = std::make_unique<AclRecord>();
  acl_->size = size;
  return true;
}

// The entries are checked before anything is changed, and the work is done on a copy that replaces
// the list at the end.
uint32_t CAcl::SetEntries(std::span<const ExplicitAccess> entries) {
  for (const ExplicitAccess& e : entries)
    if (!e.trustee || e.trusteeForm != 0 || e.mode < ExplicitAccess::kGrant || e.mode > ExplicitAccess::kRevoke)
      return kErrorInvalidParameter;

  auto list = acl_ ? std::make_unique<AclRecord>(*acl_) : std::make_unique<AclRecord>();
  for (const ExplicitAccess& e : entries) {
    const SidRecord& who = *e.trustee;
    // Set and revoke both drop whatever the trustee had, denials and all inheritance variants
    // included; set then adds its one new entry.
    if (e.mode == ExplicitAccess::kSet || e.mode == ExplicitAccess::kRevoke)
      std::erase_if(list->entries, [&](const AccessEntry& a) { return a.trustee == who; });
    if (e.mode == ExplicitAccess::kRevoke) continue;
    const bool deny = e.mode == ExplicitAccess::kDeny;
    // A grant widens an existing allowing entry with the same trustee and inheritance: rights 1
    // and then 2 give one entry with 3. Denials are not merged and get an entry each time.
    if (e.mode == ExplicitAccess::kGrant) {
      auto it = std::find_if(list->entries.begin(), list->entries.end(), [&](const AccessEntry& a) {
        return !a.deny && a.trustee == who && a.inheritance == e.inheritance;
      });
      if (it != list->entries.end()) {
        it->permissions |= e.permissions;
        continue;
      }
    }
    list->entries.push_back(AccessEntry{deny, e.permissions, e.inheritance, who});
  }
  // The size is worked out anew from the entries, so the one given to Create does not last. The
  // pointers refer to the copy's entries, which must not change until the sum is done.
  std::vector<const SidRecord*> trustees;
  for (const AccessEntry& a : list->entries) trustees.push_back(&a.trustee);
  list->size = CalcAclSize(trustees, AclRecord::kEntrySize);
  acl_ = std::move(list);
  return 0;
}

uint32_t CalcAclSize(std::span<const SidRecord* const> identifiers, uint32_t entrySize) {
  uint32_t size = AclRecord::kHeaderSize;
  // The identifier's first four bytes are already part of the entry size. Administrators has two
  // sub-authorities, so it takes 16 bytes, its entry 12 + 16 - 4 = 24, and a list with only that
  // entry 32.
  for (const SidRecord* sid : identifiers)
    if (sid) size += entrySize + sid->Length() - 4;
  return size;
}

CSecurity_Descriptor::CSecurity_Descriptor() : descriptor_(std::make_unique<DescriptorRecord>()) {}

CSecurity_Descriptor::CSecurity_Descriptor(std::unique_ptr<DescriptorRecord> descriptor)
    : descriptor_(std::move(descriptor)) {}

CSecurity_Descriptor::~CSecurity_Descriptor() = default;

bool CSecurity_Descriptor::SetDacl(bool present, const CAcl* acl, bool defaulted) {
  if (!descriptor_) return false;
  descriptor_->daclPresent = present;
  // This is the list's record as it is now. Create and SetEntries replace that record, so finish
  // the list before calling this, or call it again afterwards.
  descriptor_->dacl = present && acl ? acl->GetAcl() : nullptr;
  descriptor_->daclDefaulted = defaulted;
  return true;
}

namespace kv {

bool CreateFolderWithDefaultSecurity(const std::filesystem::path& folder) {
  // mkdir applies the umask to this mode; leaving out the bit for others' writing keeps
  // the folder closed to other users even under a umask of 0.
  return ::mkdir(folder.c_str(), 0775) == 0;
}

}  // namespace kv
