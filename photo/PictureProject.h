#pragma once
// The photo being retouched: the picture as of the current history step (the original,
// from which previews and the next operation are computed), the working picture the view
// shows, and the history of operations. Step 0 is the null operation with the start
// picture; the steps the editor records keep only their operation (a full photo per step
// would hold tens of megabytes each), and a step is shown again by computing the
// operations afresh from the nearest step that keeps a picture. Strokes of the painting
// tools wait beside the history until they become a step of it.
//
// The original is never changed in place (previews and strokes go into the working
// picture), nor is a step's stored picture: the original of a step that keeps a picture is
// that picture itself, held by both, not a copy of it.
#include <memory>

#include "pageobjects/PictureOperation.h"
#include "platform/GdiTypes.h"

class CDC;
class CPictureInfo;

class CPictureProject {
 public:
  // Takes both pictures over and records the null operation with the original (24 bits)
  // as its start picture.
  CPictureProject(std::unique_ptr<CPictureInfo> original, std::unique_ptr<CPictureInfo> current);
  virtual ~CPictureProject();
  CPictureProject(const CPictureProject&) = delete;
  CPictureProject& operator=(const CPictureProject&) = delete;

  // Records a new step after the current one (later steps are dropped); with a stored
  // picture both pictures become copies of it. Null is ignored.
  void AddOperation(std::unique_ptr<CPictureOperation> operation);
  // Records a new step after the current one (later steps are dropped) whose result is
  // `result`, or without one the current picture (the operation's preview): it becomes the
  // original. The operation keeps no picture of its own.
  void AddStep(std::unique_ptr<CPictureOperation> operation, std::unique_ptr<CPictureInfo> result = nullptr);
  // Appends clones of the list's operations; with `reapply` each is computed afresh from
  // the picture before it, the last result becoming both pictures (the clones keep none).
  // The current step stays.
  void AddOperations(const CPictureOperationList& operations, bool reapply);
  // The current picture computed from the original by the operation; it stays as it was
  // when nothing results.
  void ApplyOperation(const CPictureOperation* operation);
  // With `restore` the step's picture becomes the original: its stored one, or else the
  // operations computed afresh from the nearest step before it that has one.
  void SetCurrentStep(int step, bool restore);
  int GetCurrentStep() const { return m_nCurrentStep; }
  const CPictureOperationList& GetOperations() const { return m_history; }
  CPictureOperation* GetOperationAt(int index) const;
  // Clones of every step but the null operation, appended to `target`.
  void CopyOperations(CPictureOperationList& target) const;
  // Clones of the steps up to the current one, the last carrying what they made (the
  // original picture, held with the project), for the page object that shows them;
  // appended to `target`.
  void CopyResultSteps(CPictureOperationList& target) const;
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

  const CPictureInfo* GetOriginalPicture() const { return m_pOriginal.get(); }
  void SetOriginalPicture(std::unique_ptr<CPictureInfo> picture) {
    m_pOriginal = std::move(picture);
    m_nOriginalStep = -1;
  }
  // The picture the view shows: the original itself until a preview or a stroke makes a
  // working copy. Read only; the painting goes through the project.
  CPictureInfo* GetCurrentPicture() const { return m_pCurrent ? m_pCurrent.get() : m_pOriginal.get(); }
  void SetCurrentPicture(std::unique_ptr<CPictureInfo> picture) { m_pCurrent = std::move(picture); }
  // True while the current picture is the original itself: no preview or painting since
  // the step was recorded or shown.
  bool ShowsPlainOriginal() const { return !m_pCurrent; }
  // The pictures the project holds (the original, the working picture, those its steps
  // keep), a picture held by several counted once.
  size_t HeldPictureCount() const;
  std::unique_ptr<CPictureInfo> GetCurrentPictureCopy() const;
  virtual CSize GetPictureSize() const { return m_size; }
  void SetPictureSize(const CSize& size) { m_size = size; }
  // The original picture's colour there; 0 outside it.
  COLORREF GetPixel(const CPoint& point) const;
  // The part of the current picture inside the clip (picture pixels), drawn 1:1.
  void Draw(CDC* dc, const CRect& clip) const;

 private:
  void RestoreStep(int step);
  // Both pictures from copies of the given one, and its size.
  void TakePictures(const CPictureInfo& picture);
  // `picture` becomes the original, shown as it is until something is previewed or painted.
  void KeepPicture(std::shared_ptr<CPictureInfo> picture);
  // The current picture as a copy of its own, made from the original when there is none.
  CPictureInfo* WorkingPicture();
  // The steps after the current one go.
  void DropLaterSteps();

  std::shared_ptr<CPictureInfo> m_pOriginal;
  std::unique_ptr<CPictureInfo> m_pCurrent;
  CSize m_size;
  CPictureOperationList m_history;
  int m_nCurrentStep = -1;
  // The step whose result the original picture is; -1 when that is not known.
  int m_nOriginalStep = -1;
  std::unique_ptr<CPictureOperationPaint> m_pPaint;
};
