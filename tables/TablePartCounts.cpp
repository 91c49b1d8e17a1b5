/*
 * Gives a table's content and its layout the same row and column counts, content first, through
 * the setters and Rebuild of both.
 */
#include "tables/TablePartCounts.h"

#include "tables/TableContent.h"
#include "tables/TableLayoutInfo.h"

namespace kv {

bool RebuildTablePartsToCounts(CTableContent& content, CDrawTableObjectInfo& info, int rows, int columns) {
  if (content.GetRowCount() != rows || content.GetColumnCount() != columns) {
    content.SetRowCount(rows);
    content.SetColumnCount(columns);
    if (!content.Rebuild()) return false;
  }
  if (info.GetRowCount() != rows || info.GetColumnCount() != columns) {
    // Rebuild takes no arguments, so the counts go in first.
    info.SetRowCount(rows);
    info.SetColumnCount(columns);
    if (!info.Rebuild()) return false;
  }
  return true;
}

}  // namespace kv
