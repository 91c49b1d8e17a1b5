#pragma once
// "Check albums for templates and resources": lists the template albums of every category
// of one or all project types, or the albums of one or all resource types, in a text or
// spreadsheet report. It reads the catalogue only.
#include <string>
#include <vector>

#include "platform/ui/PropertySheet.h"
#include "templates/analysis/AnalysisFrame.h"

constexpr UINT IDD_AT_ALBUMS = 6108;

// One line of the report with the lines below it.
struct structResReport1 {
  std::string name;
  std::vector<structResReport1> children;
};

class CATAlbumsPage : public CPropertyPage {
  DECLARE_DYNAMIC(CATAlbumsPage)

 public:
  enum : UINT { IDC_RES_TYPE = 1034, IDC_START_TEMPLATES = 1782, IDC_START_RESOURCES = 1356 };

  CATAlbumsPage();

  kv::templates::analysis::AnalysisFrame& Frame() { return frame_; }
  // The two reports, as their buttons run them.
  void ReportTemplateAlbums();
  void ReportResourceAlbums();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowNames(const std::string& category, const std::string& album);
  void StartProgress(int total);
  void StepProgress();
  // Writes the entries: text for ".txt", else a spreadsheet; `albumRows` when the second
  // level are categories with their albums below.
  void WriteReport(const std::vector<structResReport1>& entries, bool albumRows);

  kv::templates::analysis::AnalysisFrame frame_{*this};
};
