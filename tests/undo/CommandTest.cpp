/*
 * Checks the states of single commands and groups and the order kept by the list that holds them.
 * Test commands log their calls in a shared Document, which also counts living commands and
 * violations, so it is declared first and outlives them. A group does its members in list order
 * and undoes them in reverse, choosing them by their own state.
 */
#include <gtest/gtest.h>

#include "UndoTestSupport.h"

using namespace UndoRedo;
using kv::test::Document;
using kv::test::TestCommand;

TEST(Command, ChangeFlagsReportsOnlyRealChanges) {
  Document doc;
  TestCommand c(doc, 1);
  EXPECT_TRUE(c.ChangeFlags(0, 2));
  EXPECT_EQ(c.GetFlags(), 2u);
  EXPECT_TRUE(c.IsSilent());
  EXPECT_FALSE(c.ChangeFlags(0, 2));
  // The first argument clears bits and the second sets them: 2 without 2, plus 5, gives 5. Silence
  // hangs on the bit 2, so it ends here.
  EXPECT_TRUE(c.ChangeFlags(2, 5));
  EXPECT_EQ(c.GetFlags(), 5u);
  EXPECT_FALSE(c.IsSilent());
}

TEST(Command, StateFollowsDoAndUndo) {
  Document doc;
  TestCommand c(doc, 1);
  EXPECT_EQ(c.GetState(), CCommand::stateNew);
  EXPECT_EQ(c.GetLabel(), "c1");  // texts may be asked before the first Do
  ASSERT_TRUE(c.Do());
  EXPECT_EQ(c.GetState(), CCommand::stateDone);
  ASSERT_TRUE(c.Undo());
  EXPECT_EQ(c.GetState(), CCommand::stateUndone);
  c.SetFailDo(true);
  EXPECT_FALSE(c.Do());
  // A failed Do leaves the state as it was before the call.
  EXPECT_EQ(c.GetState(), CCommand::stateUndone);
}

TEST(CommandGroup, EmptyGroupSucceedsAndNamesItselfMultipleOperation) {
  CCommandGroup group;
  EXPECT_EQ(group.GetLabel(), "Mehrfach-Operation");
  EXPECT_EQ(group.GetInfoText(), "Mehrfach-Operation");
  EXPECT_TRUE(group.Do());
  EXPECT_EQ(group.GetState(), CCommand::stateDone);
  EXPECT_TRUE(group.Undo());
  EXPECT_EQ(group.GetState(), CCommand::stateUndone);
}

TEST(CommandGroup, StopsAtFailingMemberAndUndoesInReverse) {
  Document doc;
  {
    // The inner block ends the group's life, so its members are gone when alive is checked.
    CCommandGroup group;
    auto* first = new TestCommand(doc, 1);
    auto* second = new TestCommand(doc, 2, /*failDo=*/true);
    auto* third = new TestCommand(doc, 3);
    group.GetCommands().AddTail(first);
    group.GetCommands().AddTail(second);
    group.GetCommands().AddTail(third);

    EXPECT_FALSE(group.Do());
    // The group counts as not done, yet its first member stays done. Nothing is rolled back, and
    // the next Do resumes at member 2.
    EXPECT_EQ(group.GetState(), CCommand::stateNew);
    EXPECT_EQ(first->GetState(), CCommand::stateDone);
    EXPECT_EQ(third->GetState(), CCommand::stateNew);

    second->SetFailDo(false);
    doc.calls.clear();
    ASSERT_TRUE(group.Do());  // the done member is skipped
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"do 2", "do 3"}));
    doc.calls.clear();
    ASSERT_TRUE(group.Undo());
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"undo 3", "undo 2", "undo 1"}));
    EXPECT_TRUE(doc.applied.empty());
  }
  EXPECT_EQ(doc.alive, 0);  // the group deleted its members
  EXPECT_EQ(doc.violations, 0);
}

TEST(CommandGroup, UndoLeavesMembersThatNeverRan) {
  Document doc;
  CCommandGroup group;
  auto* done = new TestCommand(doc, 1);
  ASSERT_TRUE(done->Do());
  group.GetCommands().AddTail(done);
  group.GetCommands().AddTail(new TestCommand(doc, 2));
  doc.calls.clear();
  // The group itself never ran, but Undo still reaches the member that is done and passes over the
  // new one.
  EXPECT_TRUE(group.Undo());
  EXPECT_EQ(doc.calls, (std::vector<std::string>{"undo 1"}));
  EXPECT_EQ(doc.violations, 0);
}

TEST(CommandList, EndsPositionsAndSearch) {
  Document doc;
  TestCommand a(doc, 1), b(doc, 2), c(doc, 3);
  CCommandList list;
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_EQ(list.RemoveTail(), nullptr);
  list.AddTail(&b);
  list.AddTail(&c);
  list.AddHead(&a);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetAt(1), &b);
  // The list is a, b, c, so index 3 is one past the end and gives null.
  EXPECT_EQ(list.GetAt(3), nullptr);
  EXPECT_TRUE(list.Remove(&b));
  EXPECT_FALSE(list.Contains(&b));
  EXPECT_EQ(list.RemoveHead(), &a);
  EXPECT_EQ(list.RemoveTail(), &c);
  EXPECT_TRUE(list.IsEmpty());
}
