#pragma once
// The result of CPictureInfo::LabelRegions: per label a list of one-row runs.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "platform/GdiTypes.h"

// One horizontal run of equal pixels. The rectangle counts stored rows (bottom-up):
// left = first column, top = stored row k, right = last column + 1, bottom = k - 1.
// Seen top-down in a picture of height h the run covers rows h - 1 - k to h - k.
struct RegionRun {
  uint32_t reserved = 0;
  RegionRun* pNext = nullptr;
  RECT rect{0, 0, 0, 0};
};

// List heads indexed by label, and the runs they hold (owned here). The table grows as
// labels are handed out, up to `maxLabels` heads (labels 0 .. maxLabels - 1); needing a
// label beyond that makes LabelRegions fail and empty the table.
class RegionTable {
 public:
  explicit RegionTable(size_t maxLabels = std::numeric_limits<int32_t>::max()) : maxLabels_(maxLabels) {}
  RegionTable(const RegionTable&) = delete;
  RegionTable& operator=(const RegionTable&) = delete;

  // Head of the list of `label`; null for an empty or absorbed label and beyond the end.
  RegionRun* Head(int label) const {
    return label >= 0 && size_t(label) < heads_.size() ? heads_[size_t(label)] : nullptr;
  }
  // Number of heads in use (the highest label handed out + 1).
  size_t Size() const { return heads_.size(); }
  size_t MaxLabels() const { return maxLabels_; }
  void Clear() {
    heads_.clear();
    runs_.clear();
  }

 private:
  friend class CPictureInfo;
  size_t maxLabels_;
  std::vector<RegionRun*> heads_;
  std::deque<RegionRun> runs_;  // a deque keeps the runs where they are while it grows
};
