// The occasions file "events_2.dat": read as the class library's archive lays it out,
// written back byte for byte, and damaged files refused without a crash or a change to
// the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "albums/EventsPartDlg.h"
#include "albums/UserMgr.h"
#include "platform/Settings.h"
#include "tests/albums/ArchiveStringsPython.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {
namespace fs = std::filesystem;

// Writes an occasions file the way the class library's archive lays it out (after the
// string helpers): the selection, then the occasions with their participants.
constexpr const char* kEventsFilePython = R"PY(
def i32(v): return struct.pack('<i', v)
def occasion(fields, persons, participants):
    out = b''.join(fields) + i32(persons) + i32(len(participants))
    for p in participants: out += b''.join(p)
    return out
data = i32(1) + i32(1) + i32(2)
data += occasion([s8(t) for t in ['Taufe', '1.5.2026', 'Eva', 'Rot', '', '030 1']], 3,
                 [[s8('Frau'), s8('Anna')] + [s8('') for _ in range(8)]])
data += occasion([s8('Hochzeit'), s8('x' * 300), s8('Jürgen'), s8('Weiß'), s8('Dr.'), s8('')], 120,
                 [[s8('Herr'), s8('Ben'), s8('Kurz')] + [s8('') for _ in range(7)],
                  [s8(''), s16('Łukasz'), s8('Nowak'), s8('Hauptstraße 1'), s8('80331'), s8('München'),
                   s8('D'), s8('089'), s8('vegetarisch'), s8('')]])
open(sys.argv[1], 'wb').write(data)
)PY";

// Gives each test an installed and a user's data folder of its own. Tests put the shipped file
// into the first, while saving goes to the second, so the two can be compared afterwards.
class EventsFileTest : public ::testing::Test {
 protected:
  fs::path Shipped() const { return folders_.Installed() / "events_2.dat"; }
  fs::path Own() const { return folders_.User() / "events_2.dat"; }
  // False when python3 is missing.
  bool WriteShipped() {
    if (!kv::test::HaveCommand("python3")) return false;
    const fs::path script = folders_.Installed() / "events.py";
    // The string helpers must come first, as they bring the imports and the functions s8 and s16
    // that the second script uses.
    kv::test::WriteFile(script, std::string(kv::test::kArchiveStringsPython) + kEventsFilePython);
    // Starting at -1 makes a run that never sets the status count as failed. A failing script also
    // returns false, but only after the check below has recorded the failure.
    int status = -1;
    const std::string out =
        kv::test::RunCommand("python3 '" + script.string() + "' '" + Shipped().string() + "'", &status);
    EXPECT_EQ(status, 0) << out;
    return status == 0;
  }

  // Must stay declared before settings_, whose initializer already asks it for the installed
  // folder; members are built in the order of their declaration.
  kv::test::DataFolders folders_;
  kv::SettingsStore settings_{folders_.Installed() / "settings"};
};

TEST_F(EventsFileTest, ShippedFileReadsAndWritesBackUnchanged) {
  if (!WriteShipped()) GTEST_SKIP() << "python3 fehlt";
  const std::string shipped = kv::test::ReadFile(Shipped());
  {
    CEventsPartDlg events;
    ASSERT_TRUE(events.LoadEvents());
    int occasion = -2, participant = -2;
    events.GetSelection(occasion, participant);
    // The script starts the file with the numbers 1, 1 and 2: the selected occasion, the selected
    // participant and the number of occasions. Both selections count from 0, so they mean the
    // wedding and its second guest.
    EXPECT_EQ(occasion, 1);
    EXPECT_EQ(participant, 1);
    CKVEventsList* list = events.GetEventList();
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetAt(0)->GetField(0), "Taufe");
    // The number of persons lies in the file as a 32-bit number between the texts and the
    // participants, but is handed out as text like the other fields.
    EXPECT_EQ(list->GetAt(0)->GetField(6), "3");
    EXPECT_EQ(list->GetAt(0)->GetParticipantList()->GetAt(0)->GetField(1), "Anna");
    const CKVEvent* wedding = list->GetAt(1);
    // At 300 characters this text is too long for a single length byte, which serves up to 254, so
    // it covers the form with 0xFF and a 16-bit length.
    EXPECT_EQ(wedding->GetField(1), std::string(300, 'x'));
    EXPECT_EQ(wedding->GetField(3), "Weiß");
    EXPECT_EQ(wedding->GetField(6), "120");
    ASSERT_EQ(wedding->GetParticipantList()->GetCount(), 2);
    // The first letter does not exist in code page 1252, so the script stores this name in the
    // Unicode form. Writing must choose the same form for it again, and the 8-bit form for the
    // rest, or the files below would differ.
    EXPECT_EQ(events.GetSelectedParticipant()->GetField(1), "Łukasz");
    EXPECT_EQ(events.GetSelectedParticipant()->GetField(5), "München");
    EXPECT_EQ(events.GetSelectedParticipant()->GetField(8), "vegetarisch");
    // Written to the user's own copy, byte for byte what was read.
    ASSERT_TRUE(events.SaveEvents());
  }
  // The second check shows that saving went to the user's folder only and left the installed file
  // as it was.
  EXPECT_EQ(kv::test::ReadFile(Own()), shipped);
  EXPECT_EQ(kv::test::ReadFile(Shipped()), shipped);

  // The user manager takes the selected occasion and participant.
  CUserMgr users(&settings_);
  EXPECT_TRUE(users.LoadCurrentOccasion());
  EXPECT_EQ(users.GetOccasion()->GetField(0), "Hochzeit");
  EXPECT_EQ(users.GetOccasion()->GetField(6), "120");
  EXPECT_EQ(users.GetParticipant()->GetField(2), "Nowak");
  EXPECT_EQ(users.GetParticipant()->GetField(3), "Hauptstraße 1");
}

TEST_F(EventsFileTest, SelectionWithoutRecordEmptiesTheUserManagersRecords) {
  struct Case {
    int occasion, participant;
    bool loaded;
    const char* participantName;
  } cases[] = {{0, 5, true, ""}, {0, 0, true, "Anna"}, {-1, -1, false, ""}, {3, 0, false, ""}};
  // An occasion without a matching participant still counts as loaded: selection 0 and 5 gives
  // "Feier" with an empty participant. Without a valid occasion, at -1 or at 3 in a list of one,
  // the result is false and both records are empty.
  for (const Case& c : cases) {
    {
      CEventsPartDlg events;
      auto* party = new CKVEvent("Feier");
      auto* anna = new CParticipant;
      anna->SetField(1, "Anna");
      party->GetParticipantList()->AddTail(anna);
      events.GetEventList()->AddTail(party);
      // The selection travels in the file: written as the dialog would keep it.
      ASSERT_TRUE(CArchive::StoreToFile(CEventsPartDlg::EventsFileForWriting(), [&](CArchive& ar) {
        // Two 32-bit numbers and then the list, the same layout the Python script writes. Writing
        // it by hand allows selections that match no record.
        ar << int32_t(c.occasion) << int32_t(c.participant);
        events.GetEventList()->Serialize(ar);
      }));
    }
    CUserMgr users(&settings_);
    // The old values are there to be overwritten. Had the records started empty, a load that
    // forgot to clear them would pass unnoticed.
    users.GetOccasion()->SetField(0, "alt");
    users.GetParticipant()->SetField(1, "alt");
    EXPECT_EQ(users.LoadCurrentOccasion(), c.loaded) << c.occasion;
    EXPECT_EQ(users.GetOccasion()->GetField(0), c.loaded ? "Feier" : "") << c.occasion;
    EXPECT_EQ(users.GetParticipant()->GetField(1), c.participantName) << c.occasion << " " << c.participant;
  }
}

TEST_F(EventsFileTest, NumberOfPersonsIsStoredAsItsLeadingNumber) {
  const struct {
    const char* typed;
    const char* read;
  } cases[] = {{"zwölf", "0"}, {"12 Gäste", "12"}, {"", "0"}, {"99999999999", "2147483647"}, {"-3", "-3"}};
  // Text without a leading number becomes 0, "12 Gäste" keeps its 12, a minus sign is kept, and a
  // value beyond 32 bits stops at 2147483647. A second dialog does the reading, so the value
  // really passes through the file.
  for (const auto& c : cases) {
    {
      CEventsPartDlg events;
      auto* party = new CKVEvent("Feier");
      party->SetField(6, c.typed);
      events.GetEventList()->AddTail(party);
      ASSERT_TRUE(events.SaveEvents());
    }
    CEventsPartDlg again;
    ASSERT_TRUE(again.LoadEvents());
    ASSERT_EQ(again.GetEventList()->GetCount(), 1);
    EXPECT_EQ(again.GetEventList()->GetAt(0)->GetField(6), c.read) << c.typed;
  }
}

TEST_F(EventsFileTest, DamagedFileGivesFalseKeepsWhatWasReadAndStaysAsItWas) {
  if (!WriteShipped()) GTEST_SKIP() << "python3 fehlt";
  const std::string good = kv::test::ReadFile(Shipped());
  std::string huge = good;
  // The count follows the two 4-byte selection numbers and so starts at byte 8. With the lowest
  // byte first, FF FF FF 7F is 2147483647, the largest positive value, which must not lead to
  // reading or reserving for that many records.
  huge[8] = '\xff';  // the number of occasions far beyond the data
  huge[9] = '\xff';
  huge[10] = '\xff';
  huge[11] = '\x7f';
  // Cutting at 14 leaves the 12 bytes of numbers, the length byte of "Taufe" and its first letter.
  // Cutting off the last byte removes only an empty field of the last guest, yet the whole second
  // occasion is dropped and just the complete first one stays.
  const struct {
    std::string bytes;
    int occasionsKept;
  } cases[] = {
      {good.substr(0, 3), 0},                // inside the selection
      {good.substr(0, 14), 0},               // inside the first occasion
      {good.substr(0, good.size() - 1), 1},  // inside the last participant
      {huge, 0},
  };
  for (const auto& c : cases) {
    // The sound shipped file still lies in the installed folder. The user's copy is read ahead of
    // it, and damage there gives false instead of a silent change to the shipped file.
    kv::test::WriteFile(Own(), c.bytes);
    CEventsPartDlg events;
    EXPECT_FALSE(events.LoadEvents()) << c.bytes.size();
    EXPECT_EQ(events.GetEventList()->GetCount(), c.occasionsKept) << c.bytes.size();
    EXPECT_EQ(kv::test::ReadFile(Own()), c.bytes);
  }
  // No file at all: an empty list.
  fs::remove(Own());
  // Both files have to go, since the shipped one would be read once the user's copy is missing.
  fs::remove(Shipped());
  CEventsPartDlg none;
  EXPECT_FALSE(none.LoadEvents());
  EXPECT_TRUE(none.GetEventList()->IsEmpty());
  // Starting at 0, a valid position, shows that the -1 for no selection really comes from the
  // dialog.
  int occasion = 0, participant = 0;
  none.GetSelection(occasion, participant);
  EXPECT_EQ(occasion, -1);
  EXPECT_EQ(participant, -1);
}

}  // namespace
