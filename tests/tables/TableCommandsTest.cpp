// Undoable replacement of a table's content and layout, and of its text formats.
#include <gtest/gtest.h>

#include "foundation/MemMgr.h"
#include "tables/DrawTable.h"
#include "tables/TableCommands.h"
#include "tests/tables/TableTestSupport.h"

using kv::test::ArchiveBytes;
using kv::test::UsedHandles;

// Drives the undo commands directly, without an undo stack, and compares archive bytes to show
// that content and layout change places completely. The command keeps whichever pair the table is
// not using, and the pool's handle count shows what it holds.
TEST(TableCommands, ContentAndLayoutSwapThroughTheirOwnBlocks) {
  CMemMgr pool;
  ASSERT_TRUE(pool.Init());
  const int before = UsedHandles(pool);
  CDrawTable table(CRect(0, 0, 1000, 500), 2, 2);
  table.GetContent()->GetCell(1, 1)->SetText("alt");
  table.GetObjectInfo()->SetColumnWidth(1, 123);
  const std::string oldContent = ArchiveBytes(*table.GetContent());
  const std::string oldLayout = ArchiveBytes(*table.GetObjectInfo());

  auto content = std::make_unique<CTableContent>(200, 2);
  content->Rebuild();
  content->GetCell(199, 1)->SetText("neu");
  auto layout = std::make_unique<CDrawTableObjectInfo>();
  layout->SetSize(200, 2);
  layout->GetCellInfo(150, 0)->SetColSpan(2);
  // Taken now, because both objects are moved into the command below.
  const std::string newContent = ArchiveBytes(*content);
  const std::string newLayout = ArchiveBytes(*layout);
  {
    UndoRedo::CTableObjectCommand command(&table, std::move(content), std::move(layout));
    // The second round is a redo after an undo: the swap must work repeatedly and hold no more
    // handles than the first time.
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(command.Do());
      EXPECT_EQ(ArchiveBytes(*table.GetContent()), newContent);
      EXPECT_EQ(ArchiveBytes(*table.GetObjectInfo()), newLayout);
      EXPECT_EQ(UsedHandles(pool), before + 2);  // the old pair, each in its block
      ASSERT_TRUE(command.Undo());
      EXPECT_EQ(ArchiveBytes(*table.GetContent()), oldContent);
      EXPECT_EQ(ArchiveBytes(*table.GetObjectInfo()), oldLayout);
    }
    // Left in the done state, so the command's end releases the old pair while the table keeps the
    // new one.
    ASSERT_TRUE(command.Do());
  }
  EXPECT_EQ(UsedHandles(pool), before);
  EXPECT_EQ(table.GetContent()->GetCell(199, 1)->GetText(), "neu");
}

TEST(TableCommands, TextFormatsAreRemovedAndRestored) {
  CDrawTable table(CRect(0, 0, 100, 100), 1, 1);
  auto format = std::make_unique<CTextFormat>();
  format->TypeId = 3;
  table.GetObjectInfo()->AddTextFormat(std::move(format));
  // A null replacement means that Do leaves the table without text formats; Undo brings the
  // removed one back.
  UndoRedo::CTableTextFormatCommand command(&table, nullptr);
  ASSERT_TRUE(command.Do());
  EXPECT_EQ(table.GetObjectInfo()->GetTextFormats(), nullptr);
  ASSERT_TRUE(command.Undo());
  ASSERT_NE(table.GetObjectInfo()->FindTextFormat(3), nullptr);
  // Without a table, Do reports failure instead of reaching through the null pointer.
  UndoRedo::CTableTextFormatCommand without(nullptr, nullptr);
  EXPECT_FALSE(without.Do());
}
