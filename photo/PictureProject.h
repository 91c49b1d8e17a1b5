#pragma once
// The photo being retouched: the picture as of the current history step (the original,
// from which previews and the next operation are computed), the working picture the view
// shows, and the history of operations, each with a copy of the picture after it. Step 0
// is the null operation with the start picture. Strokes of the painting tools wait beside
// the history until they become a step of it.
#include <memory>

#include "pageobjects/PictureOperation.h"
#include "platform/GdiTypes.h"

class CDC;
class CPictureInfo;

class CPictureProject {
 public:
  // Takes both pictures over and records the null operation with a copy of the original.
  CPictureProject(std::unique_ptr<CPictureInfo> original, std::unique_ptr<CPictureInfo> current);
  virtual ~CPictureProject();
  CPictureProject(const CPictureProject&) = delete;
  CPictureProject& operator=(const CPictureProject&) = delete;

  // Records a new step after the current one (later steps are dropped); with a stored
  // picture both pictures become copies of it. Null is ignored.
  void AddOperation(std::unique_ptr<CPictureOperation> operation);
  // Appends clones of the list's operations; with `reapply` each is computed afresh from
  // the picture before it and keeps the result. The current step stays.
  void AddOperations(const CPictureOperationList& operations, bool reapply);
  // The current picture computed from the original by the operation; it stays as it was
  // when nothing results.
  void ApplyOperation(const CPictureOperation* operation);
  // With `restore` the step's stored picture becomes both pictures (when it has one).
  void SetCurrentStep(int step, bool restore);
  int GetCurrentStep() const { return m_nCurrentStep; }
  const CPictureOperationList& GetOperations() const { return m_history; }
  CPictureOperation* GetOperationAt(int index) const;
  // Clones of every step but the null operation, appended to `target`.
  void CopyOperations(CPictureOperationList& target) const;
  // A copy of the original, shaded outside the rectangle, becomes the current picture.
  void PreviewCrop(const CRect& rect);

  // The painting tools paint into the current picture, each stamp blended with the
  // original, and the strokes are kept until CommitPaint makes them one step. Whoever
  // computes the current picture afresh from the original commits them first.
  void BeginPaintStroke(const kv::PaintStroke& stroke);
  void PaintAt(const CPoint& point);
  bool HasPendingPaint() const { return m_pPaint && m_pPaint->PaintsAnything(); }
  // The strokes since the last step become a step with the original painted by them;
  // false when nothing was painted.
  bool CommitPaint();

  CPictureInfo* GetOriginalPicture() const { return m_pOriginal.get(); }
  void SetOriginalPicture(std::unique_ptr<CPictureInfo> picture) { m_pOriginal = std::move(picture); }
  CPictureInfo* GetCurrentPicture() const { return m_pCurrent.get(); }
  void SetCurrentPicture(std::unique_ptr<CPictureInfo> picture) { m_pCurrent = std::move(picture); }
  std::unique_ptr<CPictureInfo> GetCurrentPictureCopy() const;
  virtual CSize GetPictureSize() const { return m_size; }
  void SetPictureSize(const CSize& size) { m_size = size; }
  // The original picture's colour there; 0 outside it.
  COLORREF GetPixel(const CPoint& point) const;
  // The part of the current picture inside the clip (picture pixels), drawn 1:1.
  void Draw(CDC* dc, const CRect& clip) const;

 private:
  void RestoreStep(const CPictureOperation* operation);
  // Both pictures from copies of the given one, and its size.
  void TakePictures(const CPictureInfo& picture);

  std::unique_ptr<CPictureInfo> m_pOriginal;
  std::unique_ptr<CPictureInfo> m_pCurrent;
  CSize m_size;
  CPictureOperationList m_history;
  int m_nCurrentStep = -1;
  std::unique_ptr<CPictureOperationPaint> m_pPaint;
};
