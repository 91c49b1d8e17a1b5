#pragma once
// "Check templates": checks the template files the catalogue of a project type lists,
// without opening them as projects, and lists the missing ones, the present ones or the
// missing and damaged ones in a text report. With the present ones it can copy or move
// the template and family files from one folder to another, to gather or relocate the
// files of a catalogue.
#include <string>

#include "platform/ui/PropertySheet.h"
#include "templates/analysis/AnalysisFrame.h"

class CPrjType;

constexpr UINT IDD_AT_TEMPLATES = 6065;

class CATTemplatesPage : public CPropertyPage {
  DECLARE_DYNAMIC(CATTemplatesPage)

 public:
  enum : UINT {
    IDC_REPORT_TYPE = 1350,
    IDC_COPY = 1495,
    IDC_MOVE = 1496,
    IDC_FROM_FOLDER = 1236,
    IDC_CHOOSE_FROM = 1359,
    IDC_TO_FOLDER = 1237,
    IDC_CHOOSE_TO = 1360,
  };
  enum ReportType { kInvalidLinks, kValidLinks, kCorruptFiles };

  CATTemplatesPage();

  kv::templates::analysis::AnalysisFrame& Frame() { return frame_; }
  // One walk over the templates of a project type and paper kind. False when the user
  // stopped it after a failed copy or move (the block then has no last line).
  bool TemplatesWalk(CPrjType* type, int kind, int reportType, kv::templates::analysis::TextReport& report);
  // Whether the file is missing or no readable template archive.
  static bool IsCorruptTemplate(const std::string& fullPath);

  std::string m_strFromFolder;
  std::string m_strToFolder;
  int m_bCopy = 0;
  int m_bMove = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnStart();
  void EnableFolderControls();

  kv::templates::analysis::AnalysisFrame frame_{*this};
};
