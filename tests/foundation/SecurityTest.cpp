/*
 * Checks the identifiers, access lists and descriptors as plain records, and then the mode bits of
 * folders created on disk. The pieces build on each other: an identifier is the trustee of an
 * entry, entries make up a list, and a descriptor refers to that list. They are linked by
 * pointers, so the tests keep each owner alive while its record is in use.
 */
#include "foundation/Security.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

using kv::test::TempDir;

TEST(Security, WellKnownIdentifiers) {
  struct Case {
    int kind;
    uint64_t authority;
    std::vector<uint32_t> subAuthorities;
  };
  const Case cases[] = {
      {0, 0, {0}},      {1, 1, {0}},      {2, 3, {0}},      {3, 3, {1}},      {4, 5, {4}},
      {5, 5, {32, 545}}, {6, 5, {32, 544}}, {7, 5, {32, 546}}, {8, 5, {32, 547}},
  };
  for (const Case& c : cases) {
    CSid sid(c.kind);
    ASSERT_NE(sid.GetSid(), nullptr) << c.kind;
    EXPECT_EQ(sid.GetSid()->authority, c.authority) << c.kind;
    EXPECT_EQ(sid.GetSid()->subAuthorities, c.subAuthorities) << c.kind;
  }
  // Kinds outside 0 to 8 leave the object without an identifier, so GetSid has to be checked for
  // null.
  EXPECT_EQ(CSid(9).GetSid(), nullptr);
  EXPECT_EQ(CSid(-1).GetSid(), nullptr);

  CSid sid;
  EXPECT_EQ(sid.GetSid(), nullptr);
  ASSERT_TRUE(sid.SetAdministrators());
  // The length is 8 bytes plus 4 for each sub-authority, and this identifier has two.
  EXPECT_EQ(sid.GetSid()->Length(), 16u);
  const uint32_t tooMany[9] = {};
  // Nine sub-authorities are too many. The failed call also drops the identifier the object held
  // before.
  EXPECT_FALSE(sid.InitializeFromAuthority(5, tooMany));
  EXPECT_EQ(sid.GetSid(), nullptr);
}

TEST(Security, AclSizeCountsHeaderEntriesAndIdentifiers) {
  CSid everyone(CSid::kEveryone);
  CSid users(CSid::kUsers);
  const SidRecord* one[] = {everyone.GetSid()};
  EXPECT_EQ(everyone.GetSid()->Length(), 12u);
  // The list header takes 8 bytes. Each entry takes the given 12 plus its identifier less 4, as
  // the two overlap there: 12 + 12 - 4 = 20, which makes 28.
  EXPECT_EQ(CalcAclSize(one, 12), 28u);
  const SidRecord* two[] = {everyone.GetSid(), users.GetSid()};
  EXPECT_EQ(CalcAclSize(two, 12), 8u + 20u + 24u);
  EXPECT_EQ(CalcAclSize({}, 12), 8u);
}

TEST(Security, OpenAccessListForNewFolders) {
  CSid everyone;
  ASSERT_TRUE(everyone.SetEveryone());
  ExplicitAccess entry;
  entry.permissions = 0x1F01FF;
  entry.mode = ExplicitAccess::kSet;
  entry.trusteeType = 5;
  // Borrowed from the object above, which must stay alive while the entry is used.
  entry.trustee = everyone.GetSid();

  CAcl acl;
  ASSERT_EQ(acl.SetEntries({&entry, 1}), 0u);
  ASSERT_NE(acl.GetAcl(), nullptr);
  ASSERT_EQ(acl.GetAcl()->entries.size(), 1u);
  EXPECT_EQ(acl.GetAcl()->entries[0].permissions, 0x1F01FFu);
  EXPECT_EQ(acl.GetAcl()->size, 28u);
  // Setting again replaces the trustee's entry instead of adding one.
  entry.permissions = 0x120089;
  ASSERT_EQ(acl.SetEntries({&entry, 1}), 0u);
  ASSERT_EQ(acl.GetAcl()->entries.size(), 1u);
  EXPECT_EQ(acl.GetAcl()->entries[0].permissions, 0x120089u);

  CSecurity_Descriptor descriptor;
  ASSERT_NE(descriptor.GetDescriptor(), nullptr);
  EXPECT_EQ(descriptor.GetDescriptor()->revision, 1);
  ASSERT_TRUE(descriptor.SetDacl(true, &acl, false));
  // The descriptor holds the list's own address, not a copy, so the list has to outlive it.
  EXPECT_EQ(descriptor.GetDescriptor()->dacl, acl.GetAcl());
  EXPECT_FALSE(CSecurity_Descriptor(nullptr).SetDacl(true, &acl, false));
}

TEST(Security, FailedSetEntriesKeepsThePreviousList) {
  CSid everyone(CSid::kEveryone);
  CAcl acl;
  ASSERT_TRUE(acl.Create(8));
  EXPECT_EQ(acl.GetAcl()->revision, 2);
  ExplicitAccess good{0x1F01FF, ExplicitAccess::kGrant, 0, 0, 5, everyone.GetSid()};
  ASSERT_EQ(acl.SetEntries({&good, 1}), 0u);
  // Kept to compare addresses: the same pointer afterwards shows that the list wasn't rebuilt.
  const AclRecord* before = acl.GetAcl();

  ExplicitAccess noTrustee = good;
  noTrustee.trustee = nullptr;
  ExplicitAccess badMode = good;
  badMode.mode = 7;
  for (const ExplicitAccess& bad : {noTrustee, badMode}) {
    // The valid entry comes first, so the call must reject the whole set and not apply the part
    // before the bad one.
    ExplicitAccess both[] = {good, bad};
    EXPECT_EQ(acl.SetEntries(both), 87u);
    EXPECT_EQ(acl.GetAcl(), before);
    EXPECT_EQ(acl.GetAcl()->entries.size(), 1u);
  }
  // Seven bytes can't hold the 8-byte header. Unlike a failed SetEntries, a failed Create leaves
  // no list behind.
  EXPECT_FALSE(acl.Create(7));
  EXPECT_EQ(acl.GetAcl(), nullptr);
}

TEST(Security, NewFoldersAreNeverWritableForOthers) {
  TempDir dir;
  struct Case {
    mode_t umask;
    mode_t expected;
  };
  // The expected mode is 0775 without the bits of the mask: 022 gives 0755 and 077 gives 0700.
  // Even a mask of 0 doesn't let others write.
  const Case cases[] = {{0, 0775}, {002, 0775}, {022, 0755}, {077, 0700}};
  int i = 0;
  for (const Case& c : cases) {
    const auto folder = dir / ("f" + std::to_string(i++));
    // The mask belongs to the whole process, so it is put back before any assertion can leave the
    // test.
    const mode_t old = ::umask(c.umask);
    const bool made = kv::CreateFolderWithDefaultSecurity(folder);
    ::umask(old);
    ASSERT_TRUE(made);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, c.expected) << std::oct << c.umask;
  }
  // Cleared so that EEXIST can only come from the call that follows.
  errno = 0;
  EXPECT_FALSE(kv::CreateFolderWithDefaultSecurity(dir / "f0"));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(kv::CreateFolderWithDefaultSecurity(dir / "missing" / "child"));
}

}  // namespace
