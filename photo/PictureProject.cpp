#include "photo/PictureProject.h"

#include <cstdlib>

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

CSize SizeOf(const CPictureInfo& picture) { return CSize(picture.GetWidth(), std::abs(picture.GetHeight())); }

}  // namespace

CPictureProject::CPictureProject(std::unique_ptr<CPictureInfo> original, std::unique_ptr<CPictureInfo> current)
    : m_pOriginal(std::move(original)), m_pCurrent(std::move(current)) {
  AddOperation(std::make_unique<CPictureOperationNull>(m_pOriginal ? Copy24(*m_pOriginal) : nullptr));
}

CPictureProject::~CPictureProject() = default;

void CPictureProject::TakePictures(const CPictureInfo& picture) {
  m_pOriginal = Copy24(picture);
  m_pCurrent = Copy24(picture);
  m_size = SizeOf(picture);
}

void CPictureProject::AddOperation(std::unique_ptr<CPictureOperation> operation) {
  if (!operation) return;
  while (m_nCurrentStep < int(m_history.size()) - 1) m_history.pop_back();
  m_history.push_back(std::move(operation));
  ++m_nCurrentStep;
  if (const CPictureInfo* picture = m_history.back()->GetPicture()) TakePictures(*picture);
}

void CPictureProject::AddOperations(const CPictureOperationList& operations, bool reapply) {
  for (const auto& operation : operations) {
    if (!operation) continue;
    m_history.push_back(operation->Clone());
    if (!reapply) continue;
    CPictureOperation* clone = m_history.back().get();
    ApplyOperation(clone);
    if (!m_pCurrent) continue;
    m_pOriginal = m_pCurrent->Clone();
    clone->SetPicture(m_pOriginal->Clone());
  }
}

void CPictureProject::ApplyOperation(const CPictureOperation* operation) {
  if (!operation || !m_pOriginal) return;
  if (auto result = kv::ApplyPictureOperation(*m_pOriginal, *operation)) {
    m_pCurrent = Made24(std::move(result));
  }
}

void CPictureProject::SetCurrentStep(int step, bool restore) {
  m_nCurrentStep = step;
  if (restore) RestoreStep(GetOperationAt(step));
}

void CPictureProject::RestoreStep(const CPictureOperation* operation) {
  if (operation && operation->GetPicture()) TakePictures(*operation->GetPicture());
}

CPictureOperation* CPictureProject::GetOperationAt(int index) const {
  return index >= 0 && size_t(index) < m_history.size() ? m_history[size_t(index)].get() : nullptr;
}

void CPictureProject::CopyOperations(CPictureOperationList& target) const {
  for (size_t i = 1; i < m_history.size(); ++i) target.push_back(m_history[i]->Clone());
}

void CPictureProject::PreviewCrop(const CRect& rect) {
  if (!m_pOriginal) return;
  auto shaded = m_pOriginal->Clone();
  shaded->TintOutsideRect(rect, RGB(17, 17, 17), 50);
  m_pCurrent = std::move(shaded);
}

void CPictureProject::BeginPaintStroke(const kv::PaintStroke& stroke) {
  if (!m_pCurrent) return;
  if (!m_pPaint) m_pPaint = std::make_unique<CPictureOperationPaint>();
  m_pPaint->BeginStroke(stroke, *m_pCurrent);
}

void CPictureProject::PaintAt(const CPoint& point) {
  if (m_pPaint && m_pCurrent && m_pOriginal) m_pPaint->StampAt(point, *m_pCurrent, *m_pOriginal);
}

bool CPictureProject::CommitPaint() {
  std::unique_ptr<CPictureOperationPaint> paint = std::move(m_pPaint);
  if (!paint || !paint->PaintsAnything() || !m_pOriginal) return false;
  // The step's picture is the original painted again: what the strokes did, without a
  // preview that happened to lie under them.
  std::unique_ptr<CPictureInfo> painted = paint->PaintOn(*m_pOriginal);
  if (!painted) return false;
  paint->SetPicture(std::move(painted));
  AddOperation(std::move(paint));
  return true;
}

std::unique_ptr<CPictureInfo> CPictureProject::GetCurrentPictureCopy() const {
  return m_pCurrent ? m_pCurrent->Clone() : nullptr;
}

COLORREF CPictureProject::GetPixel(const CPoint& point) const {
  return m_pOriginal ? m_pOriginal->GetPixel(point) : 0;
}

void CPictureProject::Draw(CDC* dc, const CRect& clip) const {
  if (!m_pCurrent || !dc) return;
  CRect part;
  if (!part.IntersectRect(clip, CRect(CPoint(0, 0), SizeOf(*m_pCurrent)))) return;
  m_pCurrent->DrawPart(dc, part, part, SRCCOPY);
}
