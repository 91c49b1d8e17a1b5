// Seeded random sequences of the object commands on a side of mixed objects: undoing
// everything gives back the side exactly, redoing everything the end state, and a short
// history that trims and clears itself leaks nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "SideFixture.h"
#include "undo/AppearanceCommands.h"
#include "undo/CounterCommands.h"
#include "undo/PlacementCommands.h"
#include "undo/ShadowCommands.h"
#include "undo/StructureCommands.h"
#include "undo/TextCommands.h"

using namespace UndoRedo;

namespace {

// Drives an undo manager with pseudo-random commands, so that the tests can compare the side's XML
// before and after undo and redo. Next makes a command for the side as it is at that moment, and
// Step executes one alone or several as a group. Both draw from one generator, so the seed fixes
// the sequence. Commands are given pointers to the sheet and its objects, which is why the tests
// clear the history before the side goes out of scope.
class CommandSequence {
 public:
  CommandSequence(kv::test::MixedSide& side, unsigned seed) : side_(side), random_(seed) {}

  // A random command for a random object that is on the side now.
  std::unique_ptr<CCommand> Next() {
    CXmlSheet& sheet = side_.Sheet();
    const int count = int(sheet.GetObjectList().size());
    CDrawObj* object = count > 0 ? sheet.GetObjectAt(Pick(count)) : nullptr;
    // Value and colour are drawn for each command, used or not. The cases below make at most one
    // further draw in their arguments, so the unspecified evaluation order of arguments can't
    // change the sequence.
    const int value = Pick(1000);
    const COLORREF color = COLORREF(random_() & 0xFFFFFF);
    // With fewer than two objects the choice is always 0, which adds a shape. Removal therefore
    // starts from at least two objects, and no case that uses the object meets a null one.
    switch (Pick(count > 1 ? 24 : 1)) {
      case 0: return std::make_unique<CDrawObjCommand>(&sheet, kv::test::MixedSide::Shape(
                                                                   CRect(value, value, value + 200, value + 100), Pick(4)));
      case 1: return std::make_unique<CPositionCommand>(object, value, value / 2, value + 300, value / 2 + 200);
      case 2: return std::make_unique<CRotationCommand>(object, value * 3);
      case 3: return std::make_unique<CMirrorHCommand>(object, Pick(2) == 1);
      case 4: return std::make_unique<CMirrorVCommand>(object, Pick(2) == 1);
      case 5: return std::make_unique<CPlaceholderCommand>(object, Pick(2) == 1);
      case 6: return std::make_unique<CObjGuideCommand>(object, Pick(2) == 1);
      case 7: return std::make_unique<CFixedSizePositionCommand>(object, Pick(2) == 1);
      case 8: return std::make_unique<CDrawObjRemoveCommand>(&sheet, object);
      case 9: return std::make_unique<CZOrderCommand>(&sheet, object, Pick(count));
      case 10: return std::make_unique<CAlwaysOnTopCommand>(&sheet, object, Pick(2) == 1);
      case 11: return std::make_unique<CFillColorCommand>(object, color);
      case 12: return std::make_unique<CFillCommand>(object, Pick(2) == 1);
      case 13: return std::make_unique<CFillEffectCommand>(&sheet, object, CFillEffectData(Pick(3), color, 0xFFFFFF));
      case 14: return std::make_unique<CLineColorCommand>(object, color);
      case 15: return std::make_unique<CContourTicknessCommand>(object, Pick(30));
      case 16: return std::make_unique<CObjShadowShowCommand>(object, Pick(2) == 1);
      case 17: return std::make_unique<CObjShadowSizeCommand>(object, Pick(40));
      case 18: return std::make_unique<CObjShadowColorCommand>(object, color);
      case 19: return std::make_unique<CObjBlendingPercentCommand>(object, Pick(100));
      case 20: return std::make_unique<CTextAlignCommand>(object, Pick(3), 0);
      case 21: return std::make_unique<CTextEffectsCommand>(object, Pick(4));
      case 22: return std::make_unique<CTextCommand>(object, "Text " + std::to_string(value));
      default: return std::make_unique<CObjBlendingEnableCommand>(object, Pick(2) == 1);
    }
  }

  // One user step: a single command, or a group of two to four.
  void Step(CManager& undo) {
    if (Pick(3) == 0) {
      undo.BeginGroup();
      const int members = 2 + Pick(3);
      // Next runs after the member before it was executed, so it can't pick an object which that
      // member took off the side.
      for (int i = 0; i < members; ++i) undo.Execute(Next(), true);
      undo.EndGroup();
    } else {
      undo.Execute(Next());
    }
  }

 private:
  // n must be above zero. The result lies in 0 to n - 1 and, unlike that of a standard
  // distribution, is the same with every library.
  int Pick(int n) { return int(random_() % unsigned(n)); }

  kv::test::MixedSide& side_;
  std::mt19937 random_;
};

}  // namespace

TEST(CommandSequence, UndoingEverythingGivesBackTheSideAndRedoingTheEndState) {
  for (unsigned seed : {7u, 2024u}) {
    SCOPED_TRACE(seed);
    CManager undo;
    // The limit is above the 30 steps, so trimming can't keep the undo from reaching the start.
    undo.SetLimit(50);
    kv::test::MixedSide side;
    const std::string start = side.Xml();
    CommandSequence sequence(side, seed);
    for (int i = 0; i < 30; ++i) sequence.Step(undo);
    const std::string end = side.Xml();
    const int steps = undo.GetUndoList().GetCount();
    // Guards against a run that proves little because too few steps entered the history.
    ASSERT_GT(steps, 20);
    ASSERT_NE(end, start);
    undo.Undo(steps);
    EXPECT_EQ(side.Xml(), start);
    undo.Redo(steps);
    EXPECT_EQ(side.Xml(), end);
    // Undoing half leaves commands on both the undo and the redo side for ClearAll to remove.
    undo.Undo(steps / 2);
    undo.ClearAll();
  }
}

TEST(CommandSequence, AShortHistoryTrimsAndClearsWithoutLeaks) {
  CManager undo;
  undo.SetLimit(3);
  kv::test::MixedSide side;
  CommandSequence sequence(side, 5);
  for (int i = 0; i < 20; ++i) {
    sequence.Step(undo);
    // True at i = 6 and i = 13; the step that follows executes right after an undo.
    if (i % 7 == 6) undo.Undo(2);
  }
  EXPECT_LE(undo.GetUndoCount(), 3u);
  undo.ClearAll();
  EXPECT_FALSE(undo.CanUndo());
}
