#pragma once
// The table kinds that lay their cells out from a model of their own (track lists,
// folder lists) give content and layout new counts through this.
class CTableContent;
class CDrawTableObjectInfo;

namespace kv {

// Gives content and layout these counts, rebuilding a part only when its counts differ
// (its cells stay otherwise); false when a rebuild fails.
bool RebuildTablePartsToCounts(CTableContent& content, CDrawTableObjectInfo& info, int rows, int columns);

}  // namespace kv
