// Area information of pictures: the region of every pixel outside a key colour, and the
// connected areas of an 8-bit mask.
#include "foundation/PictureRegion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/DrawSurface.h"
#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"

namespace {

// Runs collected into a rectangle list and turned into a region per batch, so that a
// picture with many runs does not build one region per run.
class RunCollector {
 public:
  // Reset turns the zeroed `bound_` inside out; starting from 0, left and top could never rise to
  // the first run's values.
  RunCollector() { Reset(); }

  void Add(const RECT& r) {
    // `room_` only sizes the buffer built in Flush. Growing it here keeps it at or above the
    // number of runs, so the copy there fits; a batch of 2000 ends with room for exactly 2000.
    if (rects_.size() == room_) room_ += kGrowth;
    rects_.push_back(r);
    bound_.left = std::min(bound_.left, r.left);
    bound_.top = std::min(bound_.top, r.top);
    bound_.right = std::max(bound_.right, r.right);
    bound_.bottom = std::max(bound_.bottom, r.bottom);
    if (rects_.size() == kBatch) Flush();
  }

  // Adds the collected runs to the result (the first batch becomes it).
  bool Flush() {
    std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + room_ * sizeof(RECT), 0);
    RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, uint32_t(rects_.size()), 0, bound_};
    std::memcpy(data.data(), &header, sizeof header);
    // The closing Flush can come without runs, for example right after a full batch, and then
    // there is nothing to copy.
    if (!rects_.empty()) std::memcpy(data.data() + sizeof header, rects_.data(), rects_.size() * sizeof(RECT));
    CRgn part;
    const bool ok = part.CreateFromData(reinterpret_cast<const RGNDATAHEADER*>(data.data()), data.size());
    if (ok) {
      if (!result_) {
        result_ = std::make_unique<CRgn>(std::move(part));
      } else {
        result_->CombineRgn(result_.get(), &part, RGN_OR);
      }
    }
    Reset();
    return ok;
  }

  std::unique_ptr<CRgn> Take() { return std::move(result_); }

 private:
  static constexpr size_t kGrowth = 100;
  static constexpr size_t kBatch = 2000;

  void Reset() {
    rects_.clear();
    bound_ = RECT{0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
  }

  std::vector<RECT> rects_;
  size_t room_ = kGrowth;
  RECT bound_{};
  std::unique_ptr<CRgn> result_;
};

}  // namespace

// The picture is drawn onto a surface and taken back as 32-bit pixels, so one comparison of bytes
// serves whatever format it is stored in.
std::unique_ptr<CRgn> CPictureInfo::CreateRegionFromColor(uint32_t keyColor, uint32_t tolerance) const {
  if (!m_pBlock || m_nSize < 1) return nullptr;
  const int w = GetWidth(), h = std::abs(GetHeight());
  kv::pic::DrawSurface surface;
  if (!surface.Create(w, h)) return nullptr;
  Draw(&surface.Dc(), CRect(0, 0, w, h), SRCCOPY, false);
  const auto pixels = surface.TakePicture(32);
  if (!pixels) return nullptr;

  uint8_t low[3], high[3];
  for (int c = 0; c < 3; ++c) {
    low[c] = uint8_t(keyColor >> (8 * c));
    // The tolerance reaches upwards only, separately for each byte: key 200 with tolerance 10
    // matches 200 to 210, and 250 with 10 stops at 255 instead of wrapping round.
    high[c] = uint8_t(std::min(255u, unsigned(low[c]) + ((tolerance >> (8 * c)) & 0xFF)));
  }
  auto transparent = [&](const uint8_t* px) {
    return px[0] >= low[0] && px[0] <= high[0] && px[1] >= low[1] && px[1] <= high[1] && px[2] >= low[2] &&
           px[2] <= high[2];
  };

  RunCollector runs;
  const size_t stride = size_t(pixels->GetBytesPerLine());
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = pixels->GetBits() + size_t(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      // Pixels K P P K, with K in the key range, give one run from 1 to 3; the outer ++x then
      // steps over the K that ended it.
      const int x0 = x;
      while (x < w && !transparent(row + 4 * size_t(x))) ++x;
      if (x0 < x) runs.Add(RECT{x0, y, x, y + 1});
    }
  }
  if (!runs.Flush()) return nullptr;
  return runs.Take();
}

// Labels areas joined horizontally or vertically in one pass over the stored rows. The mask's
// second value shares `fixedLabel` wherever it occurs, while areas of other values get labels from
// 2 up. On failure the table is empty and `firstLabel` is not written.
bool CPictureInfo::LabelRegions(RegionTable& table, int fixedLabel, int* firstLabel) const {
  table.Clear();
  const auto l = kv::pic::LayoutOf(*this);
  // New labels start at 2, so the fixed label must lie below them.
  if (!l || l->bitCount != 8 || fixedLabel < 0 || fixedLabel > 1 || size_t(fixedLabel) >= table.maxLabels_)
    return false;
  const int w = l->width, h = l->height;
  const uint8_t* bits = GetBits();
  auto stored = [&](int k) { return kv::pic::StoredRow(bits, *l, k); };

  const uint8_t first = stored(0)[0];
  // Stays 0 when the mask holds a single value: an all-0 mask then takes `fixedLabel`, an all-255
  // mask label 2.
  uint8_t second = 0;
  for (int k = 0, found = 0; k < h && !found; ++k)
    for (int x = 0; x < w; ++x)
      if (stored(k)[x] != first) {
        second = stored(k)[x];
        found = 1;
        break;
      }

  auto& heads = table.heads_;
  heads.assign(size_t(fixedLabel) + 1, nullptr);
  std::vector<int32_t> previous(size_t(w), 0), current(size_t(w), 0);
  int32_t nextLabel = 2;
  RegionRun* run = nullptr;
  int32_t q = 0;

  for (int k = 0; k < h; ++k) {
    const uint8_t* row = stored(k);
    const uint8_t* below = k > 0 ? stored(k - 1) : nullptr;
    for (int x = 0; x < w; ++x) {
      const uint8_t v = row[x];
      if (x > 0 && v == row[x - 1]) {
        const int32_t label = current[size_t(x) - 1];
        current[size_t(x)] = label;
        ++run->rect.right;
        const int32_t other = below ? previous[size_t(x)] : label;
        // Two arms of a shape, first met apart, get labels 2 and 3. When a run labelled 2 reaches
        // the second arm, 3 is absorbed: its head becomes null and its number is not handed out
        // again. The head must be non-null here, because the splice writes through the last run of
        // its list.
        if (below && v == below[x] && other != label && heads[size_t(other)]) {
          // The two areas meet here: the absorbed label's runs in the two rows at hand
          // take the surviving label, and its list goes in front of the survivor's.
          RegionRun* last = nullptr;
          for (RegionRun* r = heads[size_t(other)]; r; r = r->pNext) {
            if (r->rect.top == k || r->rect.top == k - 1) {
              auto& labels = r->rect.top == k ? current : previous;
              std::fill(labels.begin() + r->rect.left, labels.begin() + r->rect.right, label);
            }
            last = r;
          }
          last->pNext = heads[size_t(label)];
          heads[size_t(label)] = heads[size_t(other)];
          heads[size_t(other)] = nullptr;
          // `q` names the area of the first stored pixel, so it follows that area into the
          // surviving label.
          if (q == other) q = label;
        }
        continue;
      }
      int32_t label;
      if (below && v == below[x]) {
        label = previous[size_t(x)];
      } else if (v == second) {
        label = fixedLabel;
      } else {
        // With `maxLabels_` at 3, label 2 is granted and the request for 3 fails.
        if (size_t(nextLabel) >= table.maxLabels_ || nextLabel == INT32_MAX) {
          table.Clear();
          return false;
        }
        label = nextLabel++;
        heads.resize(size_t(nextLabel), nullptr);
      }
      // New runs go in front, so a list starts with its newest run until a merge splices another
      // list ahead of it.
      table.runs_.push_back(RegionRun{0, heads[size_t(label)], RECT{x, k, x + 1, k - 1}});
      run = &table.runs_.back();
      heads[size_t(label)] = run;
      current[size_t(x)] = label;
      if (k == 0 && x == 0) q = label;
    }
    previous.swap(current);
  }
  if (firstLabel) *firstLabel = q;
  return true;
}
