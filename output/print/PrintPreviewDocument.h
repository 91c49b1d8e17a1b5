#pragma once
// The print preview's document: one printer page of the current print job rendered by
// the print manager into an off-screen bitmap, the number of printer pages of the job,
// the printer's unprintable margins, and the preview's own state (page, side, zoom,
// rulers and print-area overlay shown).
//
// The document owns neither the job nor the print target: its host (the print dialog,
// the calendar print wizard) hands it the addresses of its own variables, and the
// document reads them on every use, so it always follows the host's current choice.
// Lengths of paper are tenths of a millimetre, margins millimetres.
#include <memory>
#include <vector>

#include "platform/Archive.h"
#include "platform/GdiTypes.h"

class CBitmap;
class CDC;
class CKVPreviewView;
class CPrinterObject;
struct _tPRINT_INFO;

class CPrintPreviewDocument : public CObject {
  DECLARE_DYNCREATE(CPrintPreviewDocument)

 public:
  CPrintPreviewDocument();
  ~CPrintPreviewDocument() override;
  CPrintPreviewDocument(const CPrintPreviewDocument&) = delete;
  CPrintPreviewDocument& operator=(const CPrintPreviewDocument&) = delete;

  // Frees the rendered page.
  virtual void DeleteContents();
  // Starts over on page 0, front side.
  virtual bool OnNewDocument();

  // ---- views: the first one is the view the page is rendered for
  void AddView(CKVPreviewView* view);
  void RemoveView(CKVPreviewView* view);
  CKVPreviewView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
  // Lets every view but `sender` lay itself out again and repaint.
  void UpdateAllViews(CKVPreviewView* sender, intptr_t hint = 0);

  // ---- the host's variables
  void SetPrinterRef(CPrinterObject** printer) { m_ppPrinter = printer; }
  CPrinterObject* GetPrinter() const { return m_ppPrinter ? *m_ppPrinter : nullptr; }
  // Frees the rendered page and takes the address; without `render` only the paper size
  // is looked up, with it the page is rendered when a preview view shows the document.
  void SetPrintSettingsRef(_tPRINT_INFO** settings, bool render);
  _tPRINT_INFO* GetPrintSettings() const { return m_ppSettings ? *m_ppSettings : nullptr; }

  // ---- rendering
  void FreeBitmap();
  // Renders the current page and side at the current zoom; false leaves no bitmap.
  bool RenderPage();
  // The paper size of the job's paper format on the target, as the mapping gives it.
  bool UpdatePaperSize();
  // Renders and, when that worked, updates the views.
  void Refresh();
  // Renders and updates the views whatever the render gave.
  void Redraw();

  // ---- pages and sides
  int GetPageCount() const;
  void SetPage(int page);
  int GetPage() const { return m_nPage; }
  // How often a sheet was drawn into the picture so far.
  int GetRenderCount() const { return m_nRenders; }
  void SetSide(int side);
  int GetSide() const { return m_nSide; }

  // Render scale in pixels per 100 tenths of a millimetre; set without rendering.
  void SetZoom(int zoom) { m_nZoom = zoom; }
  int GetZoom() const { return m_nZoom; }

  CSize GetPaperSize() const { return m_sizePaper; }
  CSize GetBitmapSize() const { return m_sizeBitmap; }
  // The printable area of the paper in bitmap pixels; empty without a printer context.
  CRect GetPrintableRect() const { return m_rectPrintable; }
  // The context holding the rendered page; null without one.
  CDC* GetBitmapDC() const { return m_pBitmapDC.get(); }

  float GetMarginLeft() const { return m_fMarginLeft; }
  float GetMarginTop() const { return m_fMarginTop; }
  float GetMarginRight() const { return m_fMarginRight; }
  float GetMarginBottom() const { return m_fMarginBottom; }

  void SetShowPrintArea(bool show) { m_bShowPrintArea = show; }
  bool IsShowPrintArea() const { return m_bShowPrintArea; }
  void SetShowRulers(bool show) { m_bShowRulers = show; }
  bool IsShowRulers() const { return m_bShowRulers; }

 private:
  // The paper size of the job's format on `target`; false when the mapping or the
  // target knows no such paper.
  bool LookUpPaperSize(CPrinterObject& target, const _tPRINT_INFO& job, CSize& size) const;
  // Reads the printable area and the margins from the device context of the target
  // that the frame's job holds.
  void ReadPrinterGeometry(const _tPRINT_INFO& job, CPrinterObject& target);

  float m_fMarginLeft = 0;
  float m_fMarginTop = 0;
  float m_fMarginRight = 0;
  float m_fMarginBottom = 0;
  bool m_bShowRulers = false;
  bool m_bShowPrintArea = false;
  int m_nPage = 0;
  int m_nRenders = 0;
  int m_nSide = 0;
  int m_nZoom = 100;
  CSize m_sizePaper;
  _tPRINT_INFO** m_ppSettings = nullptr;
  std::unique_ptr<CDC> m_pBitmapDC;
  CPrinterObject** m_ppPrinter = nullptr;
  CRect m_rectPrintable;
  CSize m_sizeBitmap;
  std::unique_ptr<CBitmap> m_pBitmap;
  CBitmap* m_pOldBitmap = nullptr;
  std::vector<CKVPreviewView*> m_views;
};
