/*
 * Checks how CUserMgr loads, saves and selects users, and how it joins fields into the text of an
 * item. The file tests work on "users_2.dat" in temporary folders: loading falls back to the copy
 * beside the program, while saving goes to the user's own folder. After loading, the current user
 * is a separate copy of a stored one, or the sample user if the stored index or the file is of no
 * use. A Python script writes and reads the same file, so the layout is checked independently of
 * the C++ code.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "albums/KVObjMgr.h"
#include "albums/UserData.h"
#include "albums/UserMgr.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "tests/albums/ArchiveStringsPython.h"
#include "tests/albums/UserFoldersFixture.h"
#include "tests/support/TestSupport.h"

namespace {
namespace fs = std::filesystem;

// Points the program folder and the user's data folder into a temporary folder.
class UserMgrTest : public kv::test::UserFoldersTest {
 protected:
  // Asked anew on each call, because the folder depends on the environment that SetUp changes.
  fs::path UserFile() const { return kv::UserDataFolder() / "users_2.dat"; }
  fs::path ProgramFile() const { return dir_ / "program" / "users_2.dat"; }
  static std::string Bytes(const fs::path& path) {
    std::string bytes;
    kv::ReadWholeFile(path, bytes);
    return bytes;
  }
  static void Put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // when Put returns.
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

// Writes and reads "users_2.dat" files the way the class library's archive lays them out.
constexpr const char* kUsersFilePython = R"PY(
def user(fields):
    out = struct.pack('<i', len(fields))
    for i, n, v in fields: out += struct.pack('<i', i) + s8(n) + v
    return out
def rstr(d, p):
    n = d[p]; p += 1; uni = False
    if n == 255:
        n = struct.unpack_from('<H', d, p)[0]; p += 2
        if n == 0xFFFE:
            uni = True; n = d[p]; p += 1
            if n == 255: n = struct.unpack_from('<H', d, p)[0]; p += 2
    if uni: return d[p:p + 2 * n].decode('utf-16-le'), p + 2 * n
    return d[p:p + n].decode('cp1252'), p + n
if sys.argv[1] == 'write':
    data = s8('2.0') + struct.pack('<i', 1) + struct.pack('<i', 3)
    data += s8('Müller, Anna') + s8('x' * 300) + s16('Łukasz Nowak')
    data += struct.pack('<i', 2)
    data += user([(0, 'Nachname', s8('Müller')), (1, 'Vorname', s8('Anna')), (16, 'Titel', s8('Dr.'))])
    data += user([(0, 'Nachname', s16('Nowak')), (1, 'Vorname', s16('Łukasz'))])
    open(sys.argv[2], 'wb').write(data)
else:
    d = open(sys.argv[2], 'rb').read(); p = 0
    v, p = rstr(d, p); idx, n = struct.unpack_from('<ii', d, p); p += 8
    for _ in range(n): _, p = rstr(d, p)
    users = struct.unpack_from('<i', d, p)[0]; p += 4
    print(v, idx, n, users)
    for _ in range(users):
        f = struct.unpack_from('<i', d, p)[0]; p += 4
        for _ in range(f):
            i = struct.unpack_from('<i', d, p)[0]; p += 4
            name, p = rstr(d, p); value, p = rstr(d, p)
            print(i, name, value)
    print('rest', len(d) - p)
)PY";

// Writes the script beside the given file, so that folder must already exist. The shared string
// helpers go in front because the second part uses them. "write" creates the file; "read" prints
// version, current index, number of names and number of users, then one line for each field and
// the count of bytes left over.
std::string RunUsersPython(const std::string& mode, const fs::path& file) {
  const fs::path script = file.parent_path() / "users.py";
  std::ofstream(script) << kv::test::kArchiveStringsPython << kUsersFilePython;
  int status = -1;
  const std::string out = kv::test::RunCommand("python3 '" + script.string() + "' " + mode + " '" + file.string() + "'",
                                               &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

TEST_F(UserMgrTest, UsersFileOfTheClassLibraryReadsAndWritesBack) {
  if (!kv::test::HaveCommand("python3")) GTEST_SKIP() << "python3 fehlt";
  // Nobody has a copy yet: the one beside the program is read.
  RunUsersPython("write", ProgramFile());
  // Kept to show at the end that saving did not touch the program's copy.
  const std::string shipped = Bytes(ProgramFile());
  {
    CUserMgr mgr(&settings_);
    mgr.Init();
    // Three names stand before the users, one of 300 characters and one in UTF-16. Finding two
    // whole users behind them shows that the names were skipped by their exact lengths.
    ASSERT_EQ(mgr.GetUserCount(), 2);
    EXPECT_EQ(mgr.GetCurrentIndex(), 1);
    EXPECT_EQ(mgr.GetUserAt(0)->GetFieldValueAt(0), "Müller");
    EXPECT_EQ(mgr.GetUserAt(1)->GetFieldValueAt(1), "Łukasz");
    // The current user is a private copy of the stored one.
    ASSERT_NE(mgr.GetCurrentUser(), nullptr);
    EXPECT_NE(mgr.GetCurrentUser(), mgr.GetUserAt(1));
    EXPECT_EQ(mgr.GetCurrentUser()->GetFieldValueAt(0), "Nowak");
    // GetUserAt hands out the stored user itself, so this change reaches the file with the next
    // save but not the current user.
    mgr.GetUserAt(1)->SetFieldValueAt(0, "Geändert");
    EXPECT_EQ(mgr.GetCurrentUser()->GetFieldValueAt(0), "Nowak");

    mgr.SetCurrentIndex(0);
    ASSERT_TRUE(mgr.SaveUsers());
  }
  // The manager writes to the user's own copy and leaves the program's alone.
  const std::string out = RunUsersPython("read", UserFile());
  // The first line reads version 2.0, index 0 as set above, no names and two users: the three
  // names of the file read in are not written back.
  EXPECT_NE(out.find("2.0 0 0 2\n0 Nachname Müller\n1 Vorname Anna\n16 Titel Dr.\n"), std::string::npos) << out;
  // "rest 0" means that the script used up the file exactly, so nothing was written behind the
  // last user.
  EXPECT_NE(out.find("0 Nachname Geändert\n1 Vorname Łukasz\nrest 0"), std::string::npos) << out;
  EXPECT_EQ(Bytes(ProgramFile()), shipped);

  CUserMgr again(&settings_);
  again.Init();
  ASSERT_EQ(again.GetUserCount(), 2);
  EXPECT_EQ(again.GetCurrentUser()->GetFieldValueAt(2), "Dr.");  // by position, not id
}

TEST_F(UserMgrTest, WithoutAUsableStoredUserTheSampleUserIsCurrent) {
  {
    // No file at all: no error, empty list.
    CUserMgr mgr(&settings_);
    mgr.Init();
    EXPECT_EQ(mgr.GetUserCount(), 0);
    EXPECT_EQ(mgr.GetCurrentIndex(), -1);
    ASSERT_NE(mgr.GetCurrentUser(), nullptr);
    EXPECT_EQ(mgr.GetCurrentUser()->GetId(), 0);
    EXPECT_EQ(mgr.GetCurrentUser()->GetFieldList()->GetCount(), CUser::kStandardFieldCount);
    EXPECT_EQ(mgr.GetCurrentUser()->GetFieldValueAt(0), CUser::GetStandardFieldSample(0));
    // The numbers rise with each call, even if no user is added in between; 0 is left to the
    // sample user.
    EXPECT_EQ(mgr.NewUserId(), 1);
    EXPECT_EQ(mgr.NewUserId(), 2);

    // Index 3 with two users.
    EXPECT_EQ(mgr.AddUser(new CUser), 1);
    EXPECT_EQ(mgr.GetCurrentIndex(), 0);
    EXPECT_EQ(mgr.AddUser(new CUser), 2);
    mgr.SetCurrentIndex(3);
    // With two users the valid indexes are 0 and 1, so 3 is not taken.
    EXPECT_EQ(mgr.GetCurrentIndex(), 0);
    mgr.GetUserAt(1)->SetFieldValueAt(0, "Zweite");
    ASSERT_TRUE(mgr.SaveUsers());
  }
  std::string bytes = Bytes(UserFile());
  ASSERT_GT(bytes.size(), 8u);
  // The version takes one length byte and three characters, offsets 0 to 3. Offset 4 is thus the
  // low byte of the little-endian index, and as the saved index was 0, changing this byte alone
  // makes it 3.
  bytes[4] = 3;  // the current index follows the version "2.0"
  Put(UserFile(), bytes);
  {
    CUserMgr mgr(&settings_);
    // An index out of range does not count as a damaged file: loading succeeds with both users,
    // and only the current user falls back to the sample.
    EXPECT_TRUE(mgr.LoadUsersAndCurrent());
    EXPECT_EQ(mgr.GetUserCount(), 2);
    EXPECT_EQ(mgr.GetCurrentUser()->GetId(), 0);
    EXPECT_EQ(mgr.GetCurrentUser()->GetFieldValueAt(0), CUser::GetStandardFieldSample(0));
  }
  bytes[4] = 1;
  Put(UserFile(), bytes);
  CUserMgr mgr(&settings_);
  mgr.Init();
  EXPECT_EQ(mgr.GetCurrentUser()->GetFieldValueAt(0), "Zweite");
  // While templates are authored the sample user answers.
  CKVObjMgr objects(&settings_);
  ASSERT_TRUE(objects.IsAuthoringMode());
  EXPECT_EQ(mgr.GetCurrentUser(), mgr.GetSampleUser());
}

TEST_F(UserMgrTest, DamagedUsersFilesFailAndKeepWhatWasRead) {
  std::string good;
  {
    CUserMgr mgr(&settings_);
    for (const char* name : {"Erste", "Zweite"}) {
      auto* user = new CUser(true);
      user->SetFieldValueAt(0, name);
      mgr.AddUser(user);
    }
    ASSERT_TRUE(mgr.SaveUsers());
    good = Bytes(UserFile());
  }
  // The first user ends before this point, so cutting here leaves exactly one that can be read
  // whole.
  const size_t firstUserEnd = good.find("Zweite");  // inside the second user
  // The literal is split because "\x032" would be read as one hexadecimal escape. The parts are
  // version, index 0, no names and a user count of 2147483647 with no user behind it. The lengths
  // are given because the parts contain zero bytes.
  const std::string hugeCount = std::string("\x03" "2.0", 4) + std::string("\x00\x00\x00\x00", 4) +
                                std::string("\x00\x00\x00\x00", 4) + std::string("\xff\xff\xff\x7f", 4);
  // Announces one name whose length is escaped twice, by ff and then by ffff, before the 32-bit
  // value 2147483647. The file ends there, so the length cannot be believed.
  const std::string hugeString = std::string("\x03" "2.0", 4) + std::string("\x00\x00\x00\x00", 4) +
                                 std::string("\x01\x00\x00\x00", 4) + std::string("\xff\xff\xff\xff\xff\xff\x7f", 7);
  const struct {
    const char* what;
    std::string bytes;
    int usersKept;
  } cases[] = {
      {"andere Version", std::string("\x03" "1.0", 4) + good.substr(4), 0},
      {"abgeschnitten", good.substr(0, firstUserEnd), 1},
      {"riesige Anzahl", hugeCount, 0},
      {"riesige Textlänge", hugeString, 0},
      {"leer", std::string(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(UserFile(), c.bytes);
    CUserMgr mgr(&settings_);
    // Init is not called here, so the sample user is made by hand; it has to be the current one
    // after the failed load.
    mgr.CreateSampleUser();
    EXPECT_FALSE(mgr.LoadUsersAndCurrent());
    // Users read completely before the damage stay in the list even though loading reports
    // failure.
    EXPECT_EQ(mgr.GetUserCount(), c.usersKept);
    ASSERT_NE(mgr.GetCurrentUser(), nullptr);
    EXPECT_EQ(mgr.GetCurrentUser()->GetId(), 0);
  }
}

TEST_F(UserMgrTest, LoadingLeavesPermissionsAndSavingReplacesTheWholeFile) {
  {
    CUserMgr mgr(&settings_);
    mgr.AddUser(new CUser(true));
    ASSERT_TRUE(mgr.SaveUsers());
  }
  const std::string before = Bytes(UserFile());
  // The read-only mode serves twice: loading must not change it, and the later save has to succeed
  // in spite of it, as a rename needs write access to the folder and not to the old file.
  ASSERT_EQ(::chmod(UserFile().c_str(), 0444), 0);
  CUserMgr mgr(&settings_);
  EXPECT_TRUE(mgr.LoadUsers());
  struct stat st {};
  ASSERT_EQ(::stat(UserFile().c_str(), &st), 0);
  // The mask removes the file type, which st_mode holds beside the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  // Saving writes a new file and renames it over the old one, never rewriting the old
  // one in place: a second link to the old file keeps the old users whole.
  const fs::path folder = UserFile().parent_path();
  // The link lies outside the data folder, so the last check can demand that the users file is the
  // only entry there and no temporary file was left.
  const fs::path oldLink = dir_ / "old_users.dat";
  fs::create_hard_link(UserFile(), oldLink);
  mgr.AddUser(new CUser);
  ASSERT_TRUE(mgr.SaveUsers());
  EXPECT_GT(Bytes(UserFile()).size(), before.size());
  EXPECT_EQ(Bytes(oldLink), before);
  for (const auto& entry : fs::directory_iterator(folder)) EXPECT_EQ(entry.path().filename(), "users_2.dat");
}

// Collects the texts of messages instead of showing them and answers OK, so a test runs on without
// anybody at the screen.
class RecordingMessages : public kv::MessagePresenter {
 public:
  int Show(const kv::MessageRequest& request) override {
    texts.push_back(request.text);
    return kv::IDOK;
  }
  std::vector<std::string> texts;
};

TEST_F(UserMgrTest, SettingTheCurrentUserCopiesItAndTellsTheSubscribers) {
  RecordingMessages messages;
  // The presenter is global and this one lives on the stack, so the former one is put back before
  // the test ends.
  kv::MessagePresenter* old = kv::SetMessagePresenter(&messages);
  CUserMgr mgr(&settings_);
  mgr.Init();
  int told = 0;
  const int key = mgr.SubscribeCurrentUserChanged([&] { ++told; });
  CUser* before = mgr.GetCurrentUser();
  // Null is refused with a message; the current user stays the same object and the subscribers
  // hear nothing.
  EXPECT_FALSE(mgr.SetCurrentUser(nullptr));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{"Benutzer kann nicht gefunden werden!"}));
  EXPECT_EQ(mgr.GetCurrentUser(), before);
  EXPECT_EQ(told, 0);

  CUser chosen(true);
  chosen.SetFieldValueAt(1, "Berta");
  EXPECT_TRUE(mgr.SetCurrentUser(&chosen));
  EXPECT_EQ(told, 1);
  // The manager holds a copy, so the caller's user may change or disappear afterwards.
  EXPECT_NE(mgr.GetCurrentUser(), &chosen);
  EXPECT_EQ(mgr.GetCurrentUser()->GetFieldValueAt(1), "Berta");
  mgr.UnsubscribeCurrentUserChanged(key);
  EXPECT_TRUE(mgr.SetCurrentUser(&chosen));
  // The second change succeeded too, but the count stays at 1 because the key was given back.
  EXPECT_EQ(told, 1);
  kv::SetMessagePresenter(old);

  mgr.SetInitUserData(true);
  mgr.SaveSettings();
  // A second manager on the same settings stands for the next start of the program.
  CUserMgr next(&settings_);
  EXPECT_TRUE(next.LoadSettings());
  EXPECT_TRUE(next.IsInitUserData());
}

TEST_F(UserMgrTest, ItemTextsJoinTheirSourceFields) {
  CUserMgr mgr(&settings_);
  mgr.Init();
  CUser user(true);
  user.SetFieldValueAt(16, "");
  user.SetFieldValueAt(1, "Max");
  user.SetFieldValueAt(0, "Muster");
  user.SetFieldValueAt(5, "12345");
  user.SetFieldValueAt(6, "Berlin");
  CKVEvent occasion;
  occasion.SetFieldValueAt(0, "Hochzeit");
  occasion.SetFieldValueAt(4, "Frau");
  occasion.SetFieldValueAt(2, "Eva");
  occasion.SetFieldValueAt(3, "Rot");
  CParticipant participant;
  participant.SetFieldValueAt(4, "80331");
  participant.SetFieldValueAt(5, "München");
  mgr.SetParticipant(&participant);

  // Each row holds an item id, the separator and the expected text. Item 46 joins the positions 4,
  // 2 and 3 of the occasion in that order, hence "Frau/Eva/Rot". The ids 61 and -1 lie outside the
  // catalogue and give an empty text.
  const struct {
    int id;
    const char* separator;
    const char* text;
  } cases[] = {
      {0, " ", "Muster"},
      {27, " ", " Max Muster"},  // no title: the separator comes first
      {28, "-", "12345-Berlin"},
      {38, " ", "Hochzeit"},
      {46, "/", "Frau/Eva/Rot"},
      {59, ", ", "80331, München"},
      {61, " ", ""},
      {-1, " ", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mgr.GetUserDataText(&user, &occasion, mgr.GetParticipant(), c.id, c.separator), c.text) << c.id;
  // Records may be null. Item 28 has two parts, both empty here, so just the one separator between
  // them remains.
  EXPECT_EQ(mgr.GetUserDataText(nullptr, nullptr, nullptr, 28, " "), " ");

  // There is no occasions file: both records are empty.
  EXPECT_FALSE(mgr.LoadCurrentOccasion());
  EXPECT_TRUE(mgr.GetOccasion()->IsEmpty());
  // The participant set above is gone: a failed load clears the record instead of leaving the old
  // values.
  EXPECT_TRUE(mgr.GetParticipant()->IsEmpty());

  EXPECT_FALSE(mgr.FindUserData(0)->IsComposite());
  EXPECT_TRUE(mgr.FindUserData(28)->IsComposite());
  EXPECT_EQ(mgr.GetUserDataName(23), "B_E-Mail");
  EXPECT_EQ(mgr.GetUserDataName(61), "");
  std::vector<unsigned> ids;
  mgr.CollectUserDataIds(ids);
  std::vector<std::string> names;
  mgr.CollectUserDataNames(names);
  ASSERT_EQ(ids.size(), 61u);
  ASSERT_EQ(names.size(), 61u);
  // The ids come in album order and not by number, so a copy is sorted and the original order is
  // kept for the check below.
  std::vector<unsigned> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  for (unsigned i = 0; i < 61; ++i) EXPECT_EQ(sorted[i], i);  // unique ids 0 to 60
  EXPECT_EQ(names[14], "Vorname Nachname");
  EXPECT_EQ(ids[20], 13u);  // business items follow the private ones

  // An item read back from an archive has id, name and count, but no source fields.
  std::string bytes;
  {
    CArchive out(&bytes);
    mgr.FindUserData(27)->Serialize(out);
  }
  CArchive in(bytes);
  CUserData read;
  read.Serialize(in);
  EXPECT_EQ(read.GetId(), 27);
  EXPECT_EQ(read.GetName(), "Titel Vorname Nachname");
  EXPECT_EQ(read.GetCount(), 3);
  // The count is 3 although there are no positions, so it must not be used to walk through them
  // for an item read from an archive.
  EXPECT_EQ(read.GetPositions(), nullptr);
}

}  // namespace
