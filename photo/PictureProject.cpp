#include "photo/PictureProject.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/PictureInfo.h"
#include "platform/gfx/GdiDefs.h"

namespace {

// The project works on 24-bit copies: the painting tools blend colours, which indexes of a
// colour table cannot hold.
std::unique_ptr<CPictureInfo> Copy24(const CPictureInfo& picture) {
  if (picture.GetBitCount() == 24) return picture.Clone();
  auto converted = picture.ConvertTo24Bit();
  return converted && converted->IsValid() ? std::move(converted) : picture.Clone();
}

// A picture made for the project: kept as it is when it already has 24 bits.
std::unique_ptr<CPictureInfo> Made24(std::unique_ptr<CPictureInfo> picture) {
  return picture->GetBitCount() == 24 ? std::move(picture) : Copy24(*picture);
}
std::shared_ptr<CPictureInfo> Made24(std::shared_ptr<CPictureInfo> picture) {
  if (picture->GetBitCount() == 24) return picture;
  return Copy24(*picture);
}

CSize SizeOf(const CPictureInfo& picture) { return CSize(picture.GetWidth(), std::abs(picture.GetHeight())); }

}  // namespace

CPictureProject::CPictureProject(std::unique_ptr<CPictureInfo> original, std::unique_ptr<CPictureInfo> current)
    : m_pCurrent(std::move(current)) {
  // Step 0 keeps the start picture, which is also the first original: one photo, not two.
  auto start = std::make_unique<CPictureOperationNull>();
  m_nCurrentStep = 0;
  if (original) {
    KeepPicture(std::shared_ptr<CPictureInfo>(std::move(original)));
    start->SharePicture(m_pOriginal);
    m_nOriginalStep = 0;
  }
  m_history.push_back(std::move(start));
}

CPictureProject::~CPictureProject() = default;

void CPictureProject::TakePictures(const CPictureInfo& picture) { KeepPicture(Copy24(picture)); }

void CPictureProject::KeepPicture(std::shared_ptr<CPictureInfo> picture) {
  // The current picture is made when a preview or a stroke needs it: until then the view
  // shows the original.
  m_pCurrent.reset();
  m_pOriginal = Made24(std::move(picture));
  m_size = SizeOf(*m_pOriginal);
}

CPictureInfo* CPictureProject::WorkingPicture() {
  if (!m_pCurrent && m_pOriginal) m_pCurrent = m_pOriginal->Clone();
  return m_pCurrent.get();
}

void CPictureProject::DropLaterSteps() {
  while (m_nCurrentStep < int(m_history.size()) - 1) m_history.pop_back();
  if (m_nOriginalStep > m_nCurrentStep) m_nOriginalStep = -1;
}

void CPictureProject::AddOperation(std::unique_ptr<CPictureOperation> operation) {
  if (!operation) return;
  DropLaterSteps();
  m_history.push_back(std::move(operation));
  ++m_nCurrentStep;
  if (const CPictureInfo* picture = m_history.back()->GetPicture()) {
    TakePictures(*picture);
    m_nOriginalStep = m_nCurrentStep;
  }
}

void CPictureProject::AddStep(std::unique_ptr<CPictureOperation> operation, std::unique_ptr<CPictureInfo> result) {
  if (!operation || !m_pOriginal) return;
  operation->SetPicture(nullptr);
  DropLaterSteps();
  m_history.push_back(std::move(operation));
  ++m_nCurrentStep;
  m_nOriginalStep = m_nCurrentStep;
  if (!result) result = std::move(m_pCurrent);
  // Without a preview the step leaves the picture as it was.
  if (result) KeepPicture(std::shared_ptr<CPictureInfo>(std::move(result)));
}

void CPictureProject::AddOperations(const CPictureOperationList& operations, bool reapply) {
  for (const auto& operation : operations) {
    if (!operation) continue;
    m_history.push_back(operation->Clone());
    if (!reapply) continue;
    CPictureOperation* clone = m_history.back().get();
    clone->SetPicture(nullptr);
    ApplyOperation(clone);
    if (m_pCurrent) KeepPicture(std::shared_ptr<CPictureInfo>(std::move(m_pCurrent)));
    m_nOriginalStep = int(m_history.size()) - 1;
  }
}

void CPictureProject::ApplyOperation(const CPictureOperation* operation) {
  if (!operation || !m_pOriginal) return;
  if (auto result = kv::ApplyPictureOperation(*m_pOriginal, *operation)) m_pCurrent = Made24(std::move(result));
}

void CPictureProject::SetCurrentStep(int step, bool restore) {
  m_nCurrentStep = step;
  if (restore) RestoreStep(step);
}

void CPictureProject::RestoreStep(int step) {
  const CPictureOperation* target = GetOperationAt(step);
  if (!target) return;
  // The original shows that step already: only a preview or painting goes.
  if (m_pOriginal && m_nOriginalStep == step) {
    m_pCurrent.reset();
    m_size = SizeOf(*m_pOriginal);
    return;
  }
  // A stored picture is shown as it is kept: neither it nor the original is changed in
  // place.
  if (const std::shared_ptr<CPictureInfo>& stored = target->GetSharedPicture()) {
    KeepPicture(stored);
    m_nOriginalStep = step;
    return;
  }
  // The nearest step before that keeps a picture, or the original when it shows a step on
  // the way: from there the operations are computed afresh.
  int from = step;
  while (from > 0 && !m_history[size_t(from)]->GetPicture()) --from;
  std::shared_ptr<CPictureInfo> work;
  if (m_pOriginal && m_nOriginalStep >= from && m_nOriginalStep <= step) {
    from = m_nOriginalStep;
    work = std::move(m_pOriginal);
  } else if (const std::shared_ptr<CPictureInfo>& start = m_history[size_t(from)]->GetSharedPicture()) {
    work = Made24(start);
  } else {
    return;
  }
  m_pCurrent.reset();
  // The operations only read what they start from.
  for (int next = from + 1; next <= step; ++next)
    if (auto result = kv::ApplyPictureOperation(*work, *m_history[size_t(next)]))
      work = Made24(std::shared_ptr<CPictureInfo>(std::move(result)));
  KeepPicture(std::move(work));
  m_nOriginalStep = step;
}

size_t CPictureProject::HeldPictureCount() const {
  std::vector<const CPictureInfo*> held;
  const auto add = [&held](const CPictureInfo* picture) {
    if (picture && std::find(held.begin(), held.end(), picture) == held.end()) held.push_back(picture);
  };
  add(m_pOriginal.get());
  add(m_pCurrent.get());
  for (const auto& operation : m_history) add(operation->GetPicture());
  return held.size();
}

CPictureOperation* CPictureProject::GetOperationAt(int index) const {
  return index >= 0 && size_t(index) < m_history.size() ? m_history[size_t(index)].get() : nullptr;
}

void CPictureProject::CopyOperations(CPictureOperationList& target) const {
  for (size_t i = 1; i < m_history.size(); ++i) target.push_back(m_history[i]->Clone());
}

void CPictureProject::CopyResultSteps(CPictureOperationList& target) const {
  const size_t first = target.size();
  for (int step = 1; step <= m_nCurrentStep; ++step)
    if (const CPictureOperation* operation = GetOperationAt(step)) target.push_back(operation->Clone());
  if (target.size() > first && m_pOriginal && m_nOriginalStep == m_nCurrentStep)
    target.back()->SharePicture(m_pOriginal);
}

void CPictureProject::PreviewCrop(const CRect& rect) {
  if (!m_pOriginal) return;
  auto shaded = m_pOriginal->Clone();
  shaded->TintOutsideRect(rect, RGB(17, 17, 17), 50);
  m_pCurrent = std::move(shaded);
}

void CPictureProject::BeginPaintStroke(const kv::PaintStroke& stroke) {
  CPictureInfo* target = WorkingPicture();
  if (!target) return;
  if (!m_pPaint) m_pPaint = std::make_unique<CPictureOperationPaint>();
  m_pPaint->BeginStroke(stroke, *target);
}

void CPictureProject::PaintAt(const CPoint& point) {
  if (!m_pPaint || !m_pOriginal) return;
  if (CPictureInfo* target = WorkingPicture()) m_pPaint->StampAt(point, *target, *m_pOriginal);
}

bool CPictureProject::CommitPaint() {
  std::unique_ptr<CPictureOperationPaint> paint = std::move(m_pPaint);
  if (!paint || !paint->PaintsAnything() || !m_pOriginal) return false;
  // The step's picture is the original painted again: what the strokes did, without a
  // preview that happened to lie under them.
  std::unique_ptr<CPictureInfo> painted = paint->PaintOn(*m_pOriginal);
  if (!painted) return false;
  AddStep(std::move(paint), std::move(painted));
  return true;
}

std::unique_ptr<CPictureInfo> CPictureProject::GetCurrentPictureCopy() const {
  const CPictureInfo* current = GetCurrentPicture();
  return current ? current->Clone() : nullptr;
}

COLORREF CPictureProject::GetPixel(const CPoint& point) const {
  return m_pOriginal ? m_pOriginal->GetPixel(point) : 0;
}

void CPictureProject::Draw(CDC* dc, const CRect& clip) const {
  const CPictureInfo* current = GetCurrentPicture();
  if (!current || !dc) return;
  CRect part;
  if (!part.IntersectRect(clip, CRect(CPoint(0, 0), SizeOf(*current)))) return;
  current->DrawPart(dc, part, part, SRCCOPY);
}
