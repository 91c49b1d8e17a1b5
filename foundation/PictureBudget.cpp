/*
 * Keeps an account of the memory a picture read takes and refuses a charge that would pass a
 * limit, which rises as real pixel data is reported. The budget in force sits in a thread-local
 * pointer that the scope objects swap in and put back. The block allocator takes that pointer once
 * and stores the budget in front of the block, so freeing pays back the right one whatever is
 * current by then. The counters change through relaxed atomic operations, which keep each value
 * exact but order no other memory between threads.
 */
#include "foundation/PictureBudget.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/PictureInfo.h"

namespace kv {

// With one copy this gives 108,000,000 * 4 * 2 + 48,000,000 = 912,000,000 bytes. At 200 bytes
// bought per real byte, the limit starts to rise above 4,560,000 real bytes and meets the ceiling
// at 6,000,000.
PictureBudgetRule ProgramPictureRule() {
  PictureBudgetRule rule;
  rule.copies = 1;
  // The decoded raster with its alpha channel (4 bytes a pixel: drawings, scans and
  // exported posters carry one as often as not) and the one copy beside it, counted with
  // its opacity too, and what a read holds while it decodes (the file's bytes, the codec's
  // buffers). While a transparent picture is brought to 24 bits the decoded raster, its
  // opacity and the 24-bit picture are held at once: four, one and three bytes a pixel.
  rule.ordinaryBytes =
      kOrdinaryPictureWidth * kOrdinaryPictureHeight * 4 * uint64_t(1 + rule.copies) + kPictureReadWorkingBytes;
  return rule;
}

std::shared_ptr<PictureBudget> PictureBudget::Open(const PictureBudgetRule& rule) {
  return std::make_shared<PictureBudget>(rule);
}

uint64_t PictureBudget::Limit() const {
  const uint64_t real = real_.load(std::memory_order_relaxed);
  // A product that would overflow saturates, so a huge real count ends at the ceiling instead of
  // wrapping to a small limit. The test for a zero rate also guards the division.
  const uint64_t bought =
      rule_.bytesPerRealByte && real > UINT64_MAX / rule_.bytesPerRealByte ? UINT64_MAX : real * rule_.bytesPerRealByte;
  return std::min(rule_.ceilingBytes, std::max(rule_.ordinaryBytes, bought));
}

bool PictureBudget::TryCharge(uint64_t bytes) {
  uint64_t used = used_.load(std::memory_order_relaxed);
  for (;;) {
    // Read anew on each try, because another thread may have raised the real byte count meanwhile.
    // Testing bytes first keeps limit - bytes from wrapping.
    const uint64_t limit = Limit();
    if (bytes > limit || used > limit - bytes) {
      NoteRefused();
      return false;
    }
    if (used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed)) break;
  }
  // After the successful exchange used still holds the total before this charge, so used + bytes
  // is the new total.
  uint64_t peak = peak_.load(std::memory_order_relaxed);
  while (used + bytes > peak && !peak_.compare_exchange_weak(peak, used + bytes, std::memory_order_relaxed)) {
  }
  return true;
}

void PictureBudget::Charge(uint64_t bytes) {
  if (!TryCharge(bytes)) throw PictureTooLarge();
}

void PictureBudget::Release(uint64_t bytes) {
  uint64_t used = used_.load(std::memory_order_relaxed);
  // Stops at zero, since a wrapped total would make later charges fail.
  while (!used_.compare_exchange_weak(used, used > bytes ? used - bytes : 0, std::memory_order_relaxed)) {
  }
}

// Answers for this moment only and reserves nothing; unlike TryCharge it does not mark the budget
// refused.
bool PictureBudget::HasRoomFor(uint64_t bytes) const {
  const uint64_t limit = Limit(), used = Used();
  return bytes <= limit && used <= limit - bytes;
}

void PictureBudget::SetFileBytes(uint64_t bytes) {
  fileBytes_.store(bytes, std::memory_order_relaxed);
  uint64_t real = real_.load(std::memory_order_relaxed);
  // Pulls down a real count that was noted before the size was known.
  while (real > bytes && !real_.compare_exchange_weak(real, bytes, std::memory_order_relaxed)) {
  }
}

void PictureBudget::NoteRealBytes(uint64_t total) {
  total = std::min(total, fileBytes_.load(std::memory_order_relaxed));
  uint64_t real = real_.load(std::memory_order_relaxed);
  while (total > real && !real_.compare_exchange_weak(real, total, std::memory_order_relaxed)) {
  }
}

void PictureBudget::AddRealBytes(uint64_t bytes) {
  const uint64_t file = fileBytes_.load(std::memory_order_relaxed);
  uint64_t real = real_.load(std::memory_order_relaxed);
  for (;;) {
    const uint64_t next = std::min(file, real > UINT64_MAX - bytes ? UINT64_MAX : real + bytes);
    if (next <= real || real_.compare_exchange_weak(real, next, std::memory_order_relaxed)) return;
  }
}

namespace {
thread_local std::shared_ptr<PictureBudget> t_current;
}  // namespace

std::shared_ptr<PictureBudget> CurrentPictureBudget() { return t_current; }

PictureBudgetScope::PictureBudgetScope(std::shared_ptr<PictureBudget> budget) {
  // A null budget is installed too, and allocations inside the scope are then uncharged.
  previous_ = std::exchange(t_current, std::move(budget));
  changed_ = true;
}

PictureBudgetScope::PictureBudgetScope(const CPictureInfo& source) {
  if (auto budget = source.GetBudget()) {
    previous_ = std::exchange(t_current, std::move(budget));
    changed_ = true;
  }
}

// Scopes must end in reverse order on the thread that opened them, as each puts back only the
// pointer it found.
PictureBudgetScope::~PictureBudgetScope() {
  if (changed_) t_current = std::move(previous_);
}

PictureReadScope::PictureReadScope(const PictureBudgetRule& rule) {
  budget_ = t_current;
  // When a budget is already current it is joined, and the rule passed in has no effect.
  if (!budget_) {
    budget_ = PictureBudget::Open(rule);
    scope_ = std::make_unique<PictureBudgetScope>(budget_);
  }
}

// --- Charged memory ------------------------------------------------------------------------------

namespace {

// Every block starts with this record; the caller's memory follows it, aligned as malloc's.
struct alignas(std::max_align_t) BlockPrefix {
  std::shared_ptr<PictureBudget> budget;
  size_t bytes = 0;
  uint64_t magic = 0;
};
constexpr uint64_t kBlockMagic = 0x6b76627564676574ull;  // "kvbudget"

BlockPrefix* PrefixOf(const void* block) {
  return reinterpret_cast<BlockPrefix*>(const_cast<char*>(static_cast<const char*>(block)) - sizeof(BlockPrefix));
}

}  // namespace

// The charge includes the prefix and comes before malloc; if malloc then fails, the charge is
// given back.
void* BudgetMalloc(size_t bytes) noexcept {
  if (bytes > SIZE_MAX - sizeof(BlockPrefix)) return nullptr;
  std::shared_ptr<PictureBudget> budget = t_current;
  const size_t total = bytes + sizeof(BlockPrefix);
  if (budget && !budget->TryCharge(total)) return nullptr;
  void* raw = std::malloc(total);
  if (!raw) {
    if (budget) budget->Release(total);
    return nullptr;
  }
  auto* prefix = new (raw) BlockPrefix;
  prefix->budget = std::move(budget);
  prefix->bytes = total;
  prefix->magic = kBlockMagic;
  return static_cast<char*>(raw) + sizeof(BlockPrefix);
}

void BudgetFree(void* block) noexcept {
  if (!block) return;
  BlockPrefix* prefix = PrefixOf(block);
  // Paid back before the prefix is destroyed, since that may drop the last reference to the
  // budget.
  if (prefix->budget) prefix->budget->Release(prefix->bytes);
  prefix->magic = 0;
  prefix->~BlockPrefix();
  std::free(prefix);
}

PictureBudget* BudgetOfBlock(const void* block) noexcept {
  return block ? PrefixOf(block)->budget.get() : nullptr;
}

}  // namespace kv
