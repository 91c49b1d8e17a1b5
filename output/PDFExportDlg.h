#pragma once
// The PDF export of the current project (dialog 6074 "PDF Export"): the target file, a
// size in percent and whether empty sides become pages too; the export runs with a
// progress bar and offers to open the written file.
#include <string>
#include <vector>

#include "document/PdfExport.h"
#include "output/ProjectExportDlg.h"

class CXmlProject;

constexpr UINT IDD_PDF_EXPORT = 6074;
constexpr UINT IDC_EXPORT_TARGET = 1234;
constexpr UINT IDC_EXPORT_BROWSE = 1351;
constexpr UINT IDC_EXPORT_START = 1359;
constexpr UINT IDC_EXPORT_PERCENT = 1292;
constexpr UINT IDC_EXPORT_PERCENT_SPIN = 1293;
constexpr UINT IDC_EXPORT_SIZE = 1493;
constexpr UINT IDC_EXPORT_PROGRESS = 1353;
constexpr UINT IDC_EXPORT_INCLUDE_EMPTY = 1577;
constexpr UINT IDC_EXPORT_SHOW_PDF = 1573;

constexpr unsigned kIdsPdfExportDone = 557;
constexpr unsigned kIdsPdfViewerFailed = 559;

// The pieces every export dialog with a percentage (edit 1292, spin 1293, size text 1493)
// or a progress bar (1353) shares.
constexpr int kMinExportPercent = 10;
constexpr int kMaxExportPercent = 300;
// Binds the spin to the edit (10 to 300) and shows the sheet's size (0.1 mm) at 100 %;
// the percentage itself is filled in afterwards (binding the spin resets the edit).
void InitExportPercent(CDialog& dialog, const CSize& sheet);
// The size text for the percentage typed: the pixel size the export renders.
void ShowTypedExportSize(CDialog& dialog, const CSize& sheet);
// The progress bar from 0 to `upper`, one step at a time, at 0.
void ResetExportProgress(CDialog& dialog, int upper);
// One step of the progress bar of the dialog `context` (a CDialog).
void StepExportProgress(void* context, const std::string& text);

// An export dialog of the whole project at a percentage of its size: the target (a file
// or a folder, edit 1234), the percentage with the size it gives, whether empty sides are
// exported too, "Durchsuchen" (1351), "Export starten" (1359), the progress bar and a
// button that shows the result, enabled once something was written.
class CPercentExportDlg : public CProjectExportDlg {
 public:
  // The project stays the caller's; without one the dialog ends at once.
  CPercentExportDlg(UINT idd, UINT showId, CXmlProject* project, CWnd* parent);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  virtual void OnBrowse() = 0;
  virtual void OnExport() = 0;
  virtual void OnShow() = 0;
  // After an export that wrote: the result may be shown, and the user is asked whether now.
  void OfferToShow(unsigned question);

  std::string m_strTarget;
  int m_nPercent = 100;
  int m_bIncludeEmpty = 0;

 private:
  UINT m_nShowId;
  CSize m_sheetSize;  // the first sheet, 0.1 mm
  bool m_bFilling = false;
};

class CPDFExportDlg : public CPercentExportDlg {
 public:
  explicit CPDFExportDlg(CXmlProject* project, CWnd* parent = nullptr);

  std::string GetTarget() const { return m_strTarget; }

 private:
  void OnBrowse() override;
  void OnExport() override;
  void OnShow() override;
};

// The PDF writer the program installs for the document model: a page per entry, each
// showing its picture over the whole media box (a page without picture stays blank).
bool WritePdfImagePages(const std::string& path, std::vector<kv::PdfImagePage>& pages);
