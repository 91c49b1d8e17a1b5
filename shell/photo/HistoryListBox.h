#pragma once
// The steps of a photo's editing as an owner-drawn list: each item's data is a photo
// operation (not owned) whose name is shown. The selected step is bold on the highlight
// colour; the steps after it are light grey and italic, as steps that can be redone.
#include <string>

#include "platform/ui/ListBox.h"

class CPictureOperation;

class CHistoryListBox : public CListBox {
  DECLARE_DYNAMIC(CHistoryListBox)

 public:
  static constexpr int kItemHeight = 20;
  static constexpr COLORREF kLaterStepText = RGB(170, 170, 170);

  CHistoryListBox() = default;
  ~CHistoryListBox() override = default;

  // What the list shows of an operation: "ausschneiden" for a crop, the effect's name
  // for an effect.
  static std::string OperationName(const CPictureOperation& operation);

  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
};
