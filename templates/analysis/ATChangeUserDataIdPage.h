#pragma once
// "Change user fields": re-points the user fields of every template of a project type
// and paper kind, by up to five pairs of a field to be replaced and the field to put in
// its place, and lists the changed templates in a text report.
#include <array>
#include <utility>
#include <vector>

#include "platform/ui/PropertySheet.h"
#include "templates/analysis/AnalysisFrame.h"
#include "ui/CBListCtrl.h"

class CPrjType;

constexpr UINT IDD_AT_CHANGE_USER_FIELDS = 6043;

class CATChangeUserDataIdPage : public CPropertyPage {
  DECLARE_DYNAMIC(CATChangeUserDataIdPage)

 public:
  enum : UINT { IDC_PAIRS = 1291 };
  static constexpr int kPairRows = 5;

  CATChangeUserDataIdPage();

  kv::templates::analysis::AnalysisFrame& Frame() { return frame_; }
  CCBListCtrl& GetPairList() { return m_list; }
  // The chosen pairs in row order; rows with a side unchosen or the same field on both
  // sides are left out.
  void ReadPairs(std::vector<int>& from, std::vector<int>& to) const;
  void ChangeWalk(CPrjType* type, int kind, kv::templates::analysis::TextReport& report, const std::vector<int>& from,
                  const std::vector<int>& to);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnStart();

  kv::templates::analysis::AnalysisFrame frame_{*this};
  CCBListCtrl m_list;
  // The ids chosen in each row, -1 while none is.
  std::array<std::pair<int, int>, kPairRows> m_pairs;
};
