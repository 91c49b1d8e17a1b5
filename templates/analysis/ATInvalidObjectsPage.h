#pragma once
// "Invalid objects": takes the broken objects of one kind (backgrounds, cliparts or
// polygons) off every template of a project type and paper kind and lists the templates
// it changed in a text report.
#include <string>

#include "platform/ui/PropertySheet.h"
#include "templates/analysis/AnalysisFrame.h"

class CPrjType;

constexpr UINT IDD_AT_INVALID_OBJECTS = 6045;

class CATInvalidObjectsPage : public CPropertyPage {
  DECLARE_DYNAMIC(CATInvalidObjectsPage)

 public:
  enum : UINT { IDC_OBJECT_KIND = 1034, IDC_ZERO_SIZE = 1454 };

  CATInvalidObjectsPage();

  kv::templates::analysis::AnalysisFrame& Frame() { return frame_; }
  // The object kind chosen: hides and clears the zero-size box for backgrounds.
  void OnObjectKindChanged();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnStart();

  kv::templates::analysis::AnalysisFrame frame_{*this};
};
