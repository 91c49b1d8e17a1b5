/*
 * Checks the undo manager's rules one at a time with commands that can be told to fail. The
 * fixture gives each test a new manager wired to a recorder and a small document. Tests run
 * commands with Execute and then look at three things: the lists as names, the kinds of
 * notification, and the document's applied ids or call log. Recorder events or calls are often
 * cleared midway so that only the step under test is seen. When a test ends, the fixture destroys
 * the manager and checks that no command is left over or was done or undone out of turn.
 */
#include <gtest/gtest.h>

#include "UndoTestSupport.h"
#include "platform/Settings.h"

using namespace UndoRedo;
using kv::test::Describe;
using kv::test::Document;
using kv::test::Recorder;
using kv::test::TestCommand;
using kv::test::TestSelectCommand;
using Strings = std::vector<std::string>;
using Calls = std::vector<std::string>;

namespace {

class UndoManagerTest : public ::testing::Test {
 protected:
  // The lookup captures the fixture, so the recorder must outlive the manager, which notifies it
  // even while being destroyed.
  UndoManagerTest() {
    manager = std::make_unique<CManager>();
    manager->SetObserverLookup([this] { return &recorder; });
  }
  ~UndoManagerTest() override {
    // Must come before the checks, since the manager still owns the commands on its lists.
    manager.reset();
    EXPECT_EQ(doc.alive, 0);
    EXPECT_EQ(doc.violations, 0);
  }

  TestCommand* Make(int id, bool failDo = false) { return new TestCommand(doc, id, failDo); }
  // The unique_ptr takes over the raw pointer from Make at once. doNow matters only in an open
  // group; otherwise the command is performed straight away.
  bool Execute(int id, bool doNow = false, bool failDo = false) {
    return manager->Execute(std::unique_ptr<CCommand>(Make(id, failDo)), doNow);
  }
  void ExecuteRange(int from, int to) {
    for (int id = from; id <= to; ++id) Execute(id);
  }
  // Oldest first, so the last name is the next one to undo.
  Strings UndoList() const { return Describe(manager->GetUndoList()); }
  // The last name is the next one to redo.
  Strings RedoList() const { return Describe(manager->GetRedoList()); }

  Document doc;
  Recorder recorder;
  std::unique_ptr<CManager> manager;
};

}  // namespace

TEST_F(UndoManagerTest, ConstructorRegistersTheSingleInstance) {
  EXPECT_EQ(g_pUndoManager, manager.get());
  EXPECT_EQ(manager->GetLimit(), 20);
  EXPECT_TRUE(manager->GetRecordSelection());
  EXPECT_FALSE(manager->CanUndo());
  EXPECT_FALSE(manager->CanRedo());
}

TEST_F(UndoManagerTest, TwentyFirstCommandDropsTheOldest) {
  ExecuteRange(1, 20);
  recorder.events.clear();
  EXPECT_TRUE(Execute(21));
  // Redo cleared, oldest dropped, new command added, in that order.
  EXPECT_EQ(recorder.Kinds(), (std::vector<int>{3, 4, 0}));
  EXPECT_EQ(recorder.events.back().second, "c21");
  EXPECT_EQ(manager->GetUndoCount(), 20u);
  EXPECT_EQ(UndoList().front(), "c2");
}

TEST_F(UndoManagerTest, NewCommandClearsRedo) {
  ExecuteRange(1, 3);
  manager->Undo(2);
  // c3 was undone first and c2 after it, so c2 is at the end and would be redone first.
  EXPECT_EQ(RedoList(), (Strings{"c3", "c2"}));
  recorder.events.clear();
  Execute(4);
  EXPECT_EQ(recorder.Kinds(), (std::vector<int>{3, 0}));
  EXPECT_FALSE(manager->CanRedo());
  EXPECT_EQ(UndoList(), (Strings{"c1", "c4"}));
}

TEST_F(UndoManagerTest, FailingCommandIsNeitherKeptNorNotified) {
  EXPECT_FALSE(Execute(1, false, /*failDo=*/true));
  // Not even the clearing of the redo list is notified, as it happens only once a command has
  // succeeded.
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_FALSE(manager->CanUndo());
  EXPECT_EQ(doc.alive, 0);
  // A null command is refused in the same way.
  EXPECT_FALSE(manager->Execute(nullptr));
}

TEST_F(UndoManagerTest, SetLimitDropsTheOldestBeyondIt) {
  ExecuteRange(1, 12);
  recorder.events.clear();
  manager->SetLimit(5);
  // Seven notifications of kind 4, because 12 commands less the 5 kept leaves 7 to drop.
  EXPECT_EQ(recorder.Kinds(), (std::vector<int>(7, 4)));
  EXPECT_EQ(UndoList(), (Strings{"c8", "c9", "c10", "c11", "c12"}));
  EXPECT_EQ(manager->GetLimit(), 5);
}

TEST_F(UndoManagerTest, LimitIsClampedToOneToFifty) {
  // The largest unsigned value must give 50; taken as a signed number it would be -1 and end up at
  // 1.
  struct Case {
    unsigned asked;
    int kept;
  } cases[] = {{0, 1}, {1, 1}, {50, 50}, {51, 50}, {0xFFFFFFFFu, 50}};
  for (const Case& c : cases) {
    manager->SetLimit(c.asked);
    EXPECT_EQ(manager->GetLimit(), c.kept) << c.asked;
  }
  // Limit 1 keeps exactly the newest step and does not fail on an empty list.
  manager->SetLimit(0);
  // The second command finds the list full with one entry, so c1 goes before c2 is added.
  Execute(1);
  Execute(2);
  EXPECT_EQ(UndoList(), (Strings{"c2"}));
}

// Stored values are signed, so -5 must end at 1; read as unsigned it would be huge and end at 50.
TEST_F(UndoManagerTest, SettingsAreReadClampedAndWritten) {
  auto& store = kv::SettingsStore::Instance();
  struct Case {
    int stored;
    int limit;
  } cases[] = {{0, 1}, {-5, 1}, {7, 7}, {50, 50}, {99, 50}};
  for (const Case& c : cases) {
    ASSERT_TRUE(store.WriteProfileInt("Settings", "UndoSteps", c.stored));
    EXPECT_TRUE(manager->LoadSettings());
    EXPECT_EQ(manager->GetLimit(), c.limit) << c.stored;
  }
  // With no stored value the limit goes back to the default of 20, not to the 50 left by the last
  // case.
  ASSERT_TRUE(store.DeleteValue(store.ProfileKey("Settings"), "UndoSteps"));
  manager->LoadSettings();
  EXPECT_EQ(manager->GetLimit(), 20);

  manager->SetLimit(12);
  EXPECT_TRUE(manager->SaveSettings());
  // The fallback of 0 differs from 12, so a value that was never written would be noticed.
  EXPECT_EQ(store.GetProfileInt("Settings", "UndoSteps", 0), 12);
}

TEST_F(UndoManagerTest, GroupsDoNotNest) {
  EXPECT_TRUE(manager->BeginGroup());
  // The refused call leaves the open group as it is, and both commands below land in that one
  // group.
  EXPECT_FALSE(manager->BeginGroup());
  Execute(1);
  Execute(2);
  EXPECT_TRUE(manager->EndGroup());
  EXPECT_FALSE(manager->EndGroup());
  EXPECT_FALSE(manager->CancelGroup());
  EXPECT_EQ(UndoList(), (Strings{"G(c1,c2)"}));
  EXPECT_EQ(manager->GetUndoList().GetTail()->GetLabel(), "Mehrfach-Operation");
}

TEST_F(UndoManagerTest, EmptyGroupRecordsNothing) {
  manager->BeginGroup();
  EXPECT_TRUE(manager->EndGroup());
  // No event at all means that the redo list is not cleared either.
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_FALSE(manager->CanUndo());
}

TEST_F(UndoManagerTest, OneMemberGroupIsRecordedAsTheMember) {
  manager->BeginGroup();
  Execute(1);
  EXPECT_TRUE(doc.applied.empty());  // collected, not yet performed
  EXPECT_TRUE(manager->EndGroup());
  EXPECT_EQ(UndoList(), (Strings{"c1"}));
  // Both events come from EndGroup; collecting the member notified nobody.
  EXPECT_EQ(recorder.Kinds(), (std::vector<int>{3, 0}));
  EXPECT_EQ(doc.applied, (std::set<int>{1}));

  // A single member that was performed at once is not performed again; one that fails
  // is dropped.
  manager->BeginGroup();
  Execute(2, /*doNow=*/true);
  manager->EndGroup();
  manager->BeginGroup();
  Execute(3, false, /*failDo=*/true);
  manager->EndGroup();
  EXPECT_EQ(UndoList(), (Strings{"c1", "c2"}));
  // "do 2" appears once although its group was ended afterwards. "do 3" is there because the test
  // command logs the call before it fails.
  EXPECT_EQ(doc.calls, (Calls{"do 1", "do 2", "do 3"}));
}

TEST_F(UndoManagerTest, DoNowPerformsOnceAndEndGroupPerformsTheRest) {
  manager->BeginGroup();
  Execute(1, /*doNow=*/true);
  EXPECT_EQ(doc.applied, (std::set<int>{1}));
  Execute(2);
  EXPECT_EQ(doc.applied, (std::set<int>{1}));
  manager->EndGroup();
  EXPECT_EQ(doc.calls, (Calls{"do 1", "do 2"}));
  // One step takes back both members, whichever way each was first performed.
  manager->Undo(1);
  EXPECT_TRUE(doc.applied.empty());
  manager->Redo(1);
  EXPECT_EQ(doc.applied, (std::set<int>{1, 2}));
}

TEST_F(UndoManagerTest, CancelGroupUndoesInReverseAndRecordsNothing) {
  Execute(9);
  recorder.events.clear();
  manager->BeginGroup();
  Execute(1, true);
  Execute(2, true);
  // Drops the "do" entries so that only what CancelGroup does remains.
  doc.calls.clear();
  EXPECT_TRUE(manager->CancelGroup());
  EXPECT_EQ(doc.calls, (Calls{"undo 2", "undo 1"}));
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(UndoList(), (Strings{"c9"}));
  EXPECT_FALSE(manager->IsGroupOpen());
  // Only c9 is left; the cancelled members have been deleted.
  EXPECT_EQ(doc.alive, 1);
}

// Member 1 is already done, so EndGroup performs 2 and then fails at 3. It takes back 2 and 1 in
// reverse order and never tries 4.
TEST_F(UndoManagerTest, FailingGroupIsTakenBackAndReportedFalse) {
  Execute(9);
  manager->Undo(1);  // something to redo that must survive
  recorder.events.clear();
  manager->BeginGroup();
  Execute(1, true);
  Execute(2);
  Execute(3, false, /*failDo=*/true);
  Execute(4);
  doc.calls.clear();
  EXPECT_FALSE(manager->EndGroup());
  EXPECT_EQ(doc.calls, (Calls{"do 2", "do 3", "undo 2", "undo 1"}));
  EXPECT_TRUE(doc.applied.empty());
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_FALSE(manager->IsGroupOpen());
  // The redo list is cleared only when a group succeeds, so c9 can still be redone.
  EXPECT_EQ(RedoList(), (Strings{"c9"}));
  EXPECT_EQ(doc.alive, 1);
}

TEST_F(UndoManagerTest, UndoToAndRedoTo) {
  ExecuteRange(1, 4);
  CCommand* second = manager->GetUndoList().GetAt(1);
  recorder.events.clear();
  // The target is already on top, so nothing is undone.
  manager->UndoTo(manager->GetUndoList().GetTail());
  EXPECT_TRUE(recorder.events.empty());

  // Undoes c4 and c3 and stops with c2 still applied.
  manager->UndoTo(second);
  EXPECT_EQ(UndoList(), (Strings{"c1", "c2"}));
  EXPECT_EQ(RedoList(), (Strings{"c4", "c3"}));

  manager->UndoTo(nullptr);  // the history window's first entry: undo everything
  EXPECT_FALSE(manager->CanUndo());
  EXPECT_TRUE(doc.applied.empty());

  // After everything is undone the redo list reads c4, c3, c2, c1, which puts c3 at index 1.
  CCommand* third = manager->GetRedoList().GetAt(1);
  ASSERT_EQ(Describe(third), "c3");
  doc.calls.clear();
  // Works from the end of the list through c1 and c2 up to and including c3.
  manager->RedoTo(third);
  EXPECT_EQ(doc.calls, (Calls{"do 1", "do 2", "do 3"}));
  EXPECT_EQ(RedoList(), (Strings{"c4"}));
}

TEST_F(UndoManagerTest, UndoAndRedoOnEmptyListsDoNothing) {
  manager->Undo(1);
  manager->Redo(1);
  manager->UndoTo(nullptr);
  manager->RedoTo(nullptr);
  EXPECT_TRUE(recorder.events.empty());
}

// The newest command refuses to be undone. The manager must not skip it and go on to c2, since
// later commands may build on earlier ones.
TEST_F(UndoManagerTest, FailingUndoStopsAndStaysOnItsList) {
  ExecuteRange(1, 3);
  static_cast<TestCommand*>(manager->GetUndoList().GetTail())->SetFailUndo(true);
  manager->Undo(2);
  EXPECT_EQ(UndoList(), (Strings{"c1", "c2", "c3"}));
  manager->UndoTo(nullptr);
  EXPECT_EQ(UndoList(), (Strings{"c1", "c2", "c3"}));
  static_cast<TestCommand*>(manager->GetUndoList().GetTail())->SetFailUndo(false);
}

TEST_F(UndoManagerTest, SilentSelectionsGoAlongWithoutCounting) {
  manager->SetRecordSelection(false);
  EXPECT_TRUE(manager->GetRecordSelection());  // only pending until applied
  manager->ApplyPendingSelectionSetting();
  EXPECT_FALSE(manager->GetRecordSelection());

  Execute(1);
  // Silent because this command's runtime class name marks it as a selection and recording is now
  // off.
  manager->Execute(std::make_unique<TestSelectCommand>(doc, 2));
  Execute(3);
  manager->Execute(std::make_unique<TestSelectCommand>(doc, 4));
  EXPECT_TRUE(manager->GetUndoList().GetAt(1)->IsSilent());
  EXPECT_EQ(manager->GetUndoCount(), 2u);

  manager->Undo(1);  // the silent 4 and the counted 3
  EXPECT_EQ(UndoList(), (Strings{"c1", "c2"}));
  manager->Undo(1);  // the silent 2 and the counted 1
  EXPECT_FALSE(manager->CanUndo());
  manager->Redo(1);  // 1 and the silent 2 that follows it
  EXPECT_EQ(UndoList(), (Strings{"c1", "c2"}));
  // A count of 0 moves nothing, not even silent entries.
  manager->Redo(0);
  EXPECT_EQ(RedoList(), (Strings{"c4", "c3"}));

  // A group of silent members is silent itself.
  manager->ClearAll();
  manager->BeginGroup();
  manager->Execute(std::make_unique<TestSelectCommand>(doc, 5));
  manager->Execute(std::make_unique<TestSelectCommand>(doc, 6));
  manager->EndGroup();
  EXPECT_TRUE(manager->GetUndoList().GetTail()->IsSilent());
  // The list holds one entry, but none that counts.
  EXPECT_EQ(manager->GetUndoCount(), 0u);
}

TEST_F(UndoManagerTest, ClearAllNotifiesBothListsAndDeletes) {
  ExecuteRange(1, 3);
  manager->Undo(1);
  recorder.events.clear();
  manager->ClearAll();
  EXPECT_EQ(recorder.Kinds(), (std::vector<int>{2, 3}));
  // Checked while the manager still exists, so it is ClearAll that deleted the commands of both
  // lists.
  EXPECT_EQ(doc.alive, 0);
}

// The open group is dropped without a notification of its own. The fixture's later reset of the
// empty pointer does nothing, and its check for live commands covers c3 as well.
TEST_F(UndoManagerTest, DestructorClearsAndDropsOpenGroup) {
  ExecuteRange(1, 2);
  manager->BeginGroup();
  Execute(3);
  recorder.events.clear();
  manager.reset();
  EXPECT_EQ(recorder.Kinds(), (std::vector<int>{2, 3}));
  EXPECT_EQ(g_pUndoManager, nullptr);
}

// With no observer to be found, commands are still performed, recorded and undone.
TEST_F(UndoManagerTest, MissingObserverChangesNothingElse) {
  manager->SetObserverLookup([] { return nullptr; });
  ExecuteRange(1, 2);
  manager->Undo(1);
  EXPECT_EQ(UndoList(), (Strings{"c1"}));
  EXPECT_TRUE(recorder.events.empty());
}
