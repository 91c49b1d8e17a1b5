#pragma once
// The paper-format editor's drawing of one format: the printer's paper for it, to scale,
// as a white sheet with frame and shadow, every card position light grey (grey around a
// round or shaped product), and on request the numbered marks 1 to 6 of the editor's
// margin, gap and size fields.
#include <memory>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Wnd.h"

class CKVCategory;
class CPrinterObject;
class CPrinterPageType;

// The category of the project the user works on, whose shape the cards take; null
// without a project.
CKVCategory* CurrentProjectCategory();

constexpr UINT IDC_PAPER_FORMAT_PREVIEW = 1000;

class CPaperFormatPreviewWnd : public CWnd {
 public:
  CPaperFormatPreviewWnd() = default;
  ~CPaperFormatPreviewWnd() override;

  using CWnd::Create;
  // A visible child of `parent` over `rect` (parent client coordinates).
  BOOL Create(CWnd* parent, const RECT& rect);

  void SetPrinter(CPrinterObject* target) { m_pPrinter = target; }
  void SetPageType(const CPrinterPageType* type) { m_pPageType = type; }
  // Draws the format anew; a format whose paper the printer lacks is told (31369) and
  // shows as a white box with a cross.
  void Update(bool showDimensions);

  // The drawing of the paper and its size in pixels; null before a successful Update.
  CDC* GetBitmapDC() const { return m_pMemDC.get(); }
  CSize GetBitmapSize() const { return CSize(m_nWidth, m_nHeight); }

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnDestroy() override;

 private:
  bool PrepareBitmap();
  void DrawFormat(bool showDimensions);
  void FreeBitmap();
  void Paint(CDC* dc, const CRect& client);

  CPrinterObject* m_pPrinter = nullptr;
  const CPrinterPageType* m_pPageType = nullptr;
  std::unique_ptr<CDC> m_pMemDC;
  std::unique_ptr<CBitmap> m_pBitmap;
  CBitmap* m_pOldBitmap = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  // Pixels per tenth of a millimetre, times 100.
  int m_nScale = 0;
};
