/*
 * Exercises the settings store, which keeps a tree of named keys with string, integer and binary
 * values in one text file, registry.conf. Most tests write through one SettingsStore and read
 * through another on the same file, so that the answer has to come from disk and not from memory.
 * Other tests put several stores, forked processes, a killed writer or a hand-made file on the
 * same path, to show that each change starts from the file's current state and replaces it as a
 * whole. Apart from the test of the shared instance, tests that open a store do so inside a
 * TempDir and share nothing but the key path kSettings.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "tests/support/TestSupport.h"

namespace kv {
namespace {

using test::TempDir;

const KeyPath kSettings = {"Software", "Orlenhaus", "Kolvane Lunavel 2008", "Settings"};

// Takes the key by value and extends that copy, so kSettings itself stays as it is.
KeyPath Below(KeyPath key, std::initializer_list<std::string> more) {
  key.insert(key.end(), more);
  return key;
}

TEST(SettingsStore, TypedValuesSurviveANewStoreOnTheSameFile) {
  TempDir dir;
  // Holds a zero byte, bytes above 0x7f, a newline and a quote, which would break a line-based
  // text file if they were written raw.
  const std::vector<uint8_t> blob = {0, 1, 0x7f, 0x80, 0xff, '\n', '"'};
  const std::string awkward = "Zeile 1\nZeile \"2\"\t\\ Größe €\r\x01";
  {
    SettingsStore store(dir / "registry.conf");
    ASSERT_TRUE(store.SetString(kSettings, "Text", awkward));
    ASSERT_TRUE(store.SetString(kSettings, "Leer", ""));
    // Above the largest signed 32-bit number: read as signed it is -2, so the value must come back
    // with the same 32 bits however the file spells it.
    ASSERT_TRUE(store.SetInt(kSettings, "Zahl", 0xfffffffeu));
    ASSERT_TRUE(store.SetInt(kSettings, "Null", 0));
    ASSERT_TRUE(store.SetBinary(kSettings, "Daten", blob));
    ASSERT_TRUE(store.SetBinary(kSettings, "Nichts", {}));
    // The empty name is a valid value name, unlike an empty key name, which the store refuses.
    ASSERT_TRUE(store.SetString(kSettings, "", "default value"));
    // A key without values has to be recorded in the file by itself, or it would be gone in the
    // next store.
    ASSERT_TRUE(store.CreateKey(Below(kSettings, {"Empty"})));
  }
  SettingsStore again(dir / "registry.conf");
  std::string text;
  uint32_t number = 1;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(again.GetString(Hive::CurrentUser, kSettings, "Text", text));
  EXPECT_EQ(text, awkward);
  EXPECT_TRUE(again.GetString(Hive::CurrentUser, kSettings, "Leer", text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(again.GetString(Hive::CurrentUser, kSettings, "", text));
  EXPECT_EQ(text, "default value");
  EXPECT_TRUE(again.GetInt(Hive::CurrentUser, kSettings, "Zahl", number));
  EXPECT_EQ(number, 0xfffffffeu);
  EXPECT_TRUE(again.GetInt(Hive::CurrentUser, kSettings, "Null", number));
  EXPECT_EQ(number, 0u);
  EXPECT_TRUE(again.GetBinary(Hive::CurrentUser, kSettings, "Daten", bytes));
  EXPECT_EQ(bytes, blob);
  EXPECT_TRUE(again.GetBinary(Hive::CurrentUser, kSettings, "Nichts", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(again.KeyExists(Hive::CurrentUser, Below(kSettings, {"Empty"})));

  // A value is only read as the type it was written with; absent values answer false.
  EXPECT_FALSE(again.GetInt(Hive::CurrentUser, kSettings, "Text", number));
  EXPECT_FALSE(again.GetString(Hive::CurrentUser, kSettings, "Zahl", text));
  EXPECT_FALSE(again.GetString(Hive::CurrentUser, kSettings, "Fehlt", text));
  EXPECT_FALSE(again.GetString(Hive::CurrentUser, {"Software", "Fehlt"}, "Text", text));
  // GetValue needs no expected type; the result carries the type the value was written with.
  auto value = again.GetValue(Hive::CurrentUser, kSettings, "Daten");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, SettingValue::Type::Binary);
}

TEST(SettingsStore, NamesIgnoreCaseAndKeepTheirSpelling) {
  TempDir dir;
  SettingsStore store(dir / "registry.conf");
  ASSERT_TRUE(store.SetInt(kSettings, "ThumbCX", 100));
  // Every part of the path and the value name are spelled differently, yet this overwrites the
  // first value instead of adding a second. The spelling of the first write remains in the
  // enumerations below.
  ASSERT_TRUE(store.SetInt({"software", "ORLENHAUS", "kolvane lunavel 2008", "settings"}, "thumbcx", 120));
  uint32_t number = 0;
  EXPECT_TRUE(store.GetInt(Hive::CurrentUser, kSettings, "THUMBCX", number));
  EXPECT_EQ(number, 120u);
  EXPECT_EQ(store.EnumValueNames(Hive::CurrentUser, kSettings), std::vector<std::string>{"ThumbCX"});
  EXPECT_EQ(store.EnumSubKeys(Hive::CurrentUser, {"Software"}), std::vector<std::string>{"Orlenhaus"});
  // Ignoring case also covers letters outside ASCII: Ü and ü name the same key.
  ASSERT_TRUE(store.SetString(Below(kSettings, {"Übersicht"}), "a", "1"));
  EXPECT_TRUE(store.KeyExists(Hive::CurrentUser, Below(kSettings, {"übersicht"})));
}

TEST(SettingsStore, EnumerateAndDelete) {
  TempDir dir;
  SettingsStore store(dir / "registry.conf");
  const KeyPath print = Below(kSettings, {"Print"});
  ASSERT_TRUE(store.SetInt(kSettings, "b", 2));
  ASSERT_TRUE(store.SetInt(kSettings, "a", 1));
  ASSERT_TRUE(store.SetString(Below(print, {"Drucker 2"}), "Papier", "A4"));
  // Writing a deep value creates the keys on the way, so "Drucker 1" exists although it has no
  // value of its own.
  ASSERT_TRUE(store.SetString(Below(print, {"Drucker 1", "Tief"}), "x", "y"));
  ASSERT_TRUE(store.CreateKey(Below(kSettings, {"Calendar"})));

  // Values come in the order they were written, b before a, while subkeys come sorted: "Calendar"
  // was created last but stands first.
  EXPECT_EQ(store.EnumValueNames(Hive::CurrentUser, kSettings), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(store.EnumSubKeys(Hive::CurrentUser, kSettings), (std::vector<std::string>{"Calendar", "Print"}));
  EXPECT_EQ(store.EnumSubKeys(Hive::CurrentUser, print), (std::vector<std::string>{"Drucker 1", "Drucker 2"}));
  EXPECT_TRUE(store.EnumSubKeys(Hive::CurrentUser, Below(kSettings, {"Fehlt"})).empty());

  // "B" removes the value written as "b", so the second deletion finds nothing and answers false.
  EXPECT_TRUE(store.DeleteValue(kSettings, "B"));
  EXPECT_FALSE(store.DeleteValue(kSettings, "b"));
  EXPECT_FALSE(store.DeleteValue(Below(kSettings, {"Fehlt"}), "a"));
  EXPECT_EQ(store.EnumValueNames(Hive::CurrentUser, kSettings), std::vector<std::string>{"a"});

  EXPECT_TRUE(store.DeleteKeyTree(print));
  EXPECT_FALSE(store.DeleteKeyTree(print));
  // An empty path would mean the whole tree; it is refused, so a path that came out empty by
  // mistake deletes nothing.
  EXPECT_FALSE(store.DeleteKeyTree({}));
  EXPECT_FALSE(store.KeyExists(Hive::CurrentUser, Below(print, {"Drucker 1", "Tief"})));
  EXPECT_EQ(store.EnumSubKeys(Hive::CurrentUser, kSettings), std::vector<std::string>{"Calendar"});

  // The deletions are in the file, not only in this store.
  SettingsStore again(dir / "registry.conf");
  EXPECT_FALSE(again.KeyExists(Hive::CurrentUser, print));
  EXPECT_EQ(again.EnumValueNames(Hive::CurrentUser, kSettings), std::vector<std::string>{"a"});
  EXPECT_TRUE(again.KeyExists(Hive::CurrentUser, Below(kSettings, {"Calendar"})));
}

TEST(SettingsStore, NamesWithSlashesAndBackslashesStayOneKey) {
  TempDir dir;
  // These names contain characters the file format itself uses: the backslash between key parts,
  // the brackets around a key line and the percent sign of an escape. "a%5Cb" looks like an
  // escaped backslash already and must not turn into "a\b" when it is read.
  const std::vector<std::string> names = {"\\\\server\\HP LaserJet 4/5", "Arbeitsplatz [alt] 100%",
                                          "a%5Cb", "/", "\\", "Zeilen\numbruch"};
  {
    SettingsStore store(dir / "registry.conf");
    for (const auto& name : names)
      ASSERT_TRUE(store.SetString(Below(kSettings, {"Print", name}), "Name", name)) << name;
    // The same texts as value names.
    for (const auto& name : names) ASSERT_TRUE(store.SetString(kSettings, name, name)) << name;
  }
  SettingsStore again(dir / "registry.conf");
  auto keys = again.EnumSubKeys(Hive::CurrentUser, Below(kSettings, {"Print"}));
  EXPECT_EQ(keys.size(), names.size());
  for (const auto& name : names) {
    const KeyPath key = Below(kSettings, {"Print", name});
    std::string text;
    EXPECT_TRUE(again.GetString(Hive::CurrentUser, key, "Name", text)) << name;
    EXPECT_EQ(text, name);
    // A name split at a slash or backslash would show up here as a subkey.
    EXPECT_TRUE(again.EnumSubKeys(Hive::CurrentUser, key).empty()) << name;
    EXPECT_TRUE(again.GetString(Hive::CurrentUser, kSettings, name, text)) << name;
    EXPECT_EQ(text, name);
  }
  EXPECT_TRUE(again.DeleteKeyTree(Below(kSettings, {"Print", names[0]})));
  EXPECT_EQ(again.EnumSubKeys(Hive::CurrentUser, Below(kSettings, {"Print"})).size(), names.size() - 1);
}

TEST(SettingsStore, ParseKeyPathSplitsFixedPaths) {
  EXPECT_EQ(ParseKeyPath("Software\\Orlenhaus\\X"), (KeyPath{"Software", "Orlenhaus", "X"}));
  // Leading, doubled and trailing backslashes add no empty parts, so such a path stays usable in a
  // store that refuses empty key names.
  EXPECT_EQ(ParseKeyPath("\\Settings\\\\Print\\"), (KeyPath{"Settings", "Print"}));
  EXPECT_TRUE(ParseKeyPath("").empty());
}

TEST(SettingsStore, MachineHiveAnswersAbsent) {
  TempDir dir;
  SettingsStore store(dir / "registry.conf");
  // The setters take no hive and write to the current user's. The same paths asked of the machine
  // hive below must not fall through to these values.
  ASSERT_TRUE(store.SetString(kSettings, "x", "y"));
  std::string text;
  EXPECT_FALSE(store.GetString(Hive::LocalMachine, kSettings, "x", text));
  EXPECT_FALSE(store.GetValue(Hive::LocalMachine, kSettings, "x"));
  EXPECT_FALSE(store.KeyExists(Hive::LocalMachine, {"Software"}));
  EXPECT_TRUE(store.EnumSubKeys(Hive::LocalMachine, {"Software"}).empty());
  EXPECT_TRUE(store.EnumValueNames(Hive::LocalMachine, kSettings).empty());
}

TEST(SettingsStore, ProfileFunctionsUseTheProgramsKey) {
  TempDir dir;
  SettingsStore store(dir / "registry.conf");
  EXPECT_EQ(store.ProfileKey("Settings\\Thumbnails\\Browse"),
            Below({"Software", AppMaker(), AppProduct()}, {"Settings", "Thumbnails", "Browse"}));
  EXPECT_EQ(store.GetProfileInt("Settings", "thumbcx", 100), 100);
  EXPECT_EQ(store.GetProfileString("Settings", "Name", "vorgabe"), "vorgabe");
  // The profile functions take signed numbers although the store holds unsigned 32-bit ones; -5
  // has to survive the way there and back.
  ASSERT_TRUE(store.WriteProfileInt("Settings\\Thumbnails\\Browse", "thumbcx", -5));
  ASSERT_TRUE(store.WriteProfileString("Settings", "Name", "Müller"));
  ASSERT_TRUE(store.WriteProfileBinary("Settings", "Blob", {1, 2, 3}));
  EXPECT_EQ(store.GetProfileInt("Settings\\Thumbnails\\Browse", "thumbcx", 100), -5);
  EXPECT_EQ(store.GetProfileString("Settings", "Name"), "Müller");
  // The wrong type reads as absent, as the profile functions always did.
  EXPECT_EQ(store.GetProfileInt("Settings", "Name", 7), 7);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(store.GetProfileBinary("Settings", "Blob", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  uint32_t number = 0;
  // The same value is found through its full path, so the profile functions keep no storage of
  // their own.
  EXPECT_TRUE(store.GetInt(Hive::CurrentUser,
                           {"Software", AppMaker(), AppProduct(), "Settings", "Thumbnails", "Browse"},
                           "thumbcx", number));
}

TEST(SettingsStore, InstanceLivesInTheUserConfigFolder) {
  // No TempDir here: the shared instance chooses its own file, and the write below lands in the
  // user config folder.
  EXPECT_EQ(SettingsStore::Instance().File(), UserConfigFolder() / "registry.conf");
  ASSERT_TRUE(SettingsStore::Instance().WriteProfileInt("Settings", "Probe", 1));
  EXPECT_TRUE(std::filesystem::exists(UserConfigFolder() / "registry.conf"));
}

TEST(SettingsStore, ChangesOfAnotherWriterAreKept) {
  TempDir dir;
  SettingsStore first(dir / "registry.conf");
  SettingsStore second(dir / "registry.conf");
  ASSERT_TRUE(first.SetInt(kSettings, "a", 1));
  uint32_t number = 0;
  // `second` read the file before `first` changed it again.
  EXPECT_TRUE(second.GetInt(Hive::CurrentUser, kSettings, "a", number));
  ASSERT_TRUE(first.SetInt(kSettings, "a", 2));
  // `second` still remembers a as 1. It has to take up the file's current state before it adds b;
  // writing out what it remembers would turn a back from 2 to 1.
  ASSERT_TRUE(second.SetInt(kSettings, "b", 3));
  EXPECT_TRUE(first.GetInt(Hive::CurrentUser, kSettings, "a", number));
  EXPECT_EQ(number, 2u);
  EXPECT_TRUE(first.GetInt(Hive::CurrentUser, kSettings, "b", number));
  EXPECT_EQ(number, 3u);
  ASSERT_TRUE(first.DeleteKeyTree(kSettings));
  // Reads notice changes by another store too: `second` read and wrote this key before `first`
  // deleted it.
  EXPECT_FALSE(second.KeyExists(Hive::CurrentUser, kSettings));
}

// Two processes write at the same time; every value of both arrives.
TEST(SettingsStore, ConcurrentProcessesLoseNothing) {
  TempDir dir;
  const fs::path file = dir / "registry.conf";
  const int kEach = 25;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    // The child makes its own store after the fork, so the two share only the file. It leaves
    // through _exit, which runs no destructors and no further tests in the copied process.
    if (children[c] == 0) {
      SettingsStore store(file);
      bool ok = true;
      // The names run from "0-0" to "1-24", so the two writers never use the same one and a
      // missing name means a lost update. A failed write stays noted in `ok` until the exit code.
      for (int i = 0; i < kEach; ++i) ok &= store.SetInt(kSettings, std::to_string(c) + "-" + std::to_string(i), i);
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  SettingsStore store(file);
  EXPECT_EQ(store.EnumValueNames(Hive::CurrentUser, kSettings).size(), 2u * kEach);
}

// The text written in round `i`: its length and content follow from `i`, so a cut or
// mixed file cannot pass for a good one.
std::string StateText(uint32_t i) {
  // For i = 3 the text is "3:" followed by 100 + 23757 % 20000 = 3857 times the letter d. The
  // filling is 100 to 20099 characters long, so the size of the file jumps from round to round.
  // The product may wrap for a large i, which does no harm because it is unsigned and wraps the
  // same way on each call.
  std::string text = std::to_string(i) + ":";
  text.append(100 + (i * 7919) % 20000, static_cast<char>('a' + i % 26));
  return text;
}

TEST(SettingsStore, KilledWriterLeavesTheOldOrTheNewFile) {
  TempDir dir;
  const fs::path file = dir / "registry.conf";
  const int kBase = 200;
  {
    SettingsStore store(file);
    // These values are not touched again. Each later write has to carry all 200 along, so a writer
    // that loses part of the file shows up in the count.
    for (int i = 0; i < kBase; ++i)
      ASSERT_TRUE(store.SetString(Below(kSettings, {"Base"}), "v" + std::to_string(i), std::to_string(i)));
    // Gives the first round a state to find even if its child is killed before it finishes a
    // single write.
    ASSERT_TRUE(store.SetString({"ZZ"}, "state", StateText(0)));
  }
  // The fixed seed repeats the same waits and spins in each run; where exactly the kill hits still
  // depends on the scheduling.
  std::mt19937 random(12345);
  uint32_t next = 1;
  for (int round = 0; round < 20; ++round) {
    // The child sends one byte through this pipe after each write that has returned, so the parent
    // knows which states must be in the file by then.
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    const uint32_t first = next;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(acks[0]);
      SettingsStore store(file);
      // The upper bound is far more than the child gets done before the kill; it only keeps the
      // loop from being endless.
      for (uint32_t i = first; i < first + 100000; ++i) {
        if (!store.SetString({"ZZ"}, "state", StateText(i))) ::_exit(1);
        char c = 0;
        if (::write(acks[1], &c, 1) != 1) ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(acks[1]);
    // Let a few writes finish, then kill at an arbitrary point of the next one.
    int wait = static_cast<int>(random() % 3);
    char c;
    // Waits for zero to two finished writes. The parent has closed its own writing end, so if the
    // child gives up early, read returns 0 and the test fails instead of hanging.
    for (int k = 0; k < wait; ++k) ASSERT_EQ(::read(acks[0], &c, 1), 1);
    // The counter is volatile so that the compiler keeps the empty loop, whose length shifts the
    // kill to another moment of the write.
    for (volatile uint32_t spin = random() % 2000000; spin > 0; spin = spin - 1) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    // Only once the child is reaped is it certain that nobody writes any more while the file is
    // checked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(acks[0]);

    SettingsStore store(file);
    std::string state;
    ASSERT_TRUE(store.GetString(Hive::CurrentUser, {"ZZ"}, "state", state)) << "round " << round;
    // The number before the colon tells which round's text this claims to be; building that text
    // again then checks every character of it.
    uint32_t written = static_cast<uint32_t>(std::stoul(state.substr(0, state.find(':'))));
    EXPECT_EQ(state, StateText(written)) << "round " << round;
    // An acknowledged write may not be lost. With first = 5 and wait = 2, states 5 and 6 were
    // acknowledged, so at least 6 must be there: 6 + 1 >= 5 + 2. With wait = 0 the state of the
    // round before is still allowed.
    EXPECT_GE(written + 1, first + static_cast<uint32_t>(wait)) << "round " << round;
    EXPECT_EQ(store.EnumValueNames(Hive::CurrentUser, Below(kSettings, {"Base"})).size(), size_t(kBase));
    // Continues from what is really in the file, which may be ahead of the acknowledged writes, so
    // the numbers keep rising across rounds.
    next = written + 1;
  }
  // Temporary files of killed writers are cleared by the next writer.
  {
    SettingsStore store(file);
    ASSERT_TRUE(store.SetInt({"ZZ"}, "done", 1));
  }
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".registry.conf.")) << entry.path();
}

TEST(SettingsStore, DamagedFileLoadsWhatItCanAndKeepsACopy) {
  TempDir dir;
  const fs::path file = dir / "registry.conf";
  // Faults cost only their own line or key: 4294967296 is one more than 32 bits hold, "abc" is
  // half a byte short, and "lost" goes with its key line, whose doubled backslash makes an empty
  // part. It must not end up in the last good key instead.
  static const char kDamaged[] =
      "# comment\n"
      "\"before any key\"=int:1\n"
      "[Software\\Good]\n"
      "\"a\"=int:42\n"
      "\"neg\"=int:-1\n"
      "\"big\"=int:4294967296\n"
      "\"bad hex\"=binary:0g\n"
      "\"odd hex\"=binary:abc\n"
      "\"unterminated\"=string:\"abc\n"
      "\"bad escape\"=string:\"a\\q\"\n"
      "\"trailing\"=string:\"a\" junk\n"
      "\"type\"=float:1.5\n"
      "garbage line\n"
      "\"s\"=string:\"ok \\x41\"\n"
      "[Software\\\\Empty part]\n"
      "\"lost\"=int:1\n"
      "[Software\\Bad%zzEscape]\n"
      "[Software\\Unclosed\n"
      "[Software\\Good\\Sub]\n"
      "\"b\"=binary:01 02,03\n"
      "\x00\xff\xfe\n"
      "[Software\\Cut]\n"
      "\"c\"=string:\"cut off";
  // The length is given explicitly because the text contains a zero byte, at which a plain C
  // string would end; the minus one drops only the terminating zero.
  const std::string damaged(kDamaged, sizeof kDamaged - 1);
  test::WriteFile(file, damaged);
  SettingsStore store(file);
  uint32_t number = 0;
  std::string text;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(store.GetInt(Hive::CurrentUser, {"Software", "Good"}, "a", number));
  EXPECT_EQ(number, 42u);
  EXPECT_TRUE(store.GetInt(Hive::CurrentUser, {"Software", "Good"}, "neg", number));
  // A negative number in the file is accepted and read as its 32-bit pattern, so -1 becomes
  // 0xffffffff.
  EXPECT_EQ(number, 0xffffffffu);
  EXPECT_TRUE(store.GetString(Hive::CurrentUser, {"Software", "Good"}, "s", text));
  EXPECT_EQ(text, "ok A");
  EXPECT_TRUE(store.GetBinary(Hive::CurrentUser, {"Software", "Good", "Sub"}, "b", bytes));
  // Spaces and commas between the hex bytes are both accepted.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(store.EnumValueNames(Hive::CurrentUser, {"Software", "Good"}),
            (std::vector<std::string>{"a", "neg", "s"}));
  // The line of the key "Cut" is complete, so the key exists although its only value breaks off
  // and is dropped.
  EXPECT_EQ(store.EnumSubKeys(Hive::CurrentUser, {"Software"}), (std::vector<std::string>{"Cut", "Good"}));
  EXPECT_TRUE(store.EnumValueNames(Hive::CurrentUser, {"Software", "Cut"}).empty());

  // The first change writes a clean file and keeps the damaged one beside it.
  ASSERT_TRUE(store.SetInt({"Software", "Good"}, "a", 43));
  // The copy matches byte for byte, including the lines the store could not read, so nothing a
  // user might want to rescue is lost by the rewrite.
  EXPECT_EQ(test::ReadFile(dir / "registry.conf.damaged"), damaged);
  SettingsStore again(file);
  EXPECT_TRUE(again.GetInt(Hive::CurrentUser, {"Software", "Good"}, "a", number));
  EXPECT_EQ(number, 43u);
  EXPECT_TRUE(again.GetBinary(Hive::CurrentUser, {"Software", "Good", "Sub"}, "b", bytes));
}

TEST(SettingsStore, EditsOfTheFileAreSeenWithoutANewStore) {
  TempDir dir;
  const fs::path file = dir / "registry.conf";
  SettingsStore store(file);
  ASSERT_TRUE(store.SetInt({"K"}, "a", 1));
  // Written past the store, as an editor would do it. The next read has to look at the file again
  // and not answer 1 from memory.
  test::WriteFile(file, "[K]\n\"a\"=int:2\n\"longer\"=int:3\n");
  uint32_t number = 0;
  EXPECT_TRUE(store.GetInt(Hive::CurrentUser, {"K"}, "a", number));
  EXPECT_EQ(number, 2u);
  std::filesystem::remove(file);
  // A file that has been removed counts as an empty store; the values read earlier do not live on.
  EXPECT_FALSE(store.KeyExists(Hive::CurrentUser, {"K"}));
}

TEST(SettingsStore, UnreadableFileIsNeverOverwritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  const fs::path file = dir / "registry.conf";
  test::WriteFile(file, "[K]\n\"a\"=int:1\n");
  ::chmod(file.c_str(), 0);
  SettingsStore store(file);
  EXPECT_FALSE(store.KeyExists(Hive::CurrentUser, {"K"}));
  // The store could not read what is there, so writing a new file would throw away the old value
  // a. It refuses the change instead.
  EXPECT_FALSE(store.SetInt({"K"}, "b", 2));
  ::chmod(file.c_str(), 0600);
  EXPECT_EQ(test::ReadFile(file), "[K]\n\"a\"=int:1\n");
}

// Settings that cannot be written (a plain file stands where their folder should be, which
// stops the superuser too) are told once, naming the file; the store goes on answering.
TEST(SettingsStore, AFileThatCannotBeWrittenIsToldOnce) {
  TempDir dir;
  // With a plain file named "home", the folder "home/kv" cannot be created by anyone, whatever
  // their permissions.
  test::WriteFile(dir / "home", "no folder");
  const fs::path file = dir / "home" / "kv" / "registry.conf";
  SettingsStore store(file);
  // Has to exist before the first failing write, whose message it collects.
  MessageRecorder messages;
  EXPECT_FALSE(store.SetInt({"K"}, "a", 1));
  // This fails as well and says so through its result, but adds no second message: the list below
  // holds exactly one text.
  EXPECT_FALSE(store.SetString({"K"}, "b", "zwei"));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Die Datei \"" + file.string() +
                                                       "\" konnte nicht gespeichert werden. Der Ordner dafür fehlt "
                                                       "und kann nicht angelegt werden. Ihre Änderungen gelten nur, "
                                                       "bis das Programm beendet wird."});
  EXPECT_FALSE(fs::exists(file));
}

TEST(SettingsStore, RefusesEmptyKeyNamesAndUnwritableFolders) {
  TempDir dir;
  SettingsStore store(dir / "registry.conf");
  EXPECT_FALSE(store.SetInt({"Software", ""}, "a", 1));
  EXPECT_FALSE(store.CreateKey({"", "x"}));
  // The refusal comes before anything is created: the valid first part "Software" is not left
  // behind as an empty key.
  EXPECT_FALSE(store.KeyExists(Hive::CurrentUser, {"Software"}));
  // The superuser may write into a folder without write permission, so the rest would not fail as
  // expected.
  if (::geteuid() == 0) return;
  fs::create_directories(dir / "ro");
  ::chmod((dir / "ro").c_str(), 0500);
  SettingsStore blocked(dir / "ro" / "registry.conf");
  EXPECT_FALSE(blocked.SetInt({"K"}, "a", 1));
  // A change that could not be saved here does not show up in the store either.
  EXPECT_FALSE(blocked.KeyExists(Hive::CurrentUser, {"K"}));
}

}  // namespace
}  // namespace kv
