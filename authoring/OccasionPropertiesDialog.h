#pragma once
// The occasion panel of the occasion manager's details pane (a child dialog without
// caption or buttons): id, name and keywords of one occasion. Edits are applied and the
// occasion saved on Apply, and before another occasion is shown unless told to discard.
#include <string>

#include "platform/ui/Dialog.h"

class COccasion;

constexpr UINT IDD_OCCASION_PROPERTIES = 6076;

class COccasionPropertiesDialog : public CDialog {
 public:
  enum : UINT { IDC_OCC_ID = 1234, IDC_OCC_NAME = 1008, IDC_OCC_KEYWORDS = 1267, IDC_OCC_ID_SPIN = 1523 };

  COccasionPropertiesDialog();
  ~COccasionPropertiesDialog() override;

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  // Shows another occasion (or none); without `discard` the pending edits of the one
  // shown are applied first.
  void SetOccasion(COccasion* occasion, bool discard);
  COccasion* GetOccasion() const { return m_pOccasion; }
  // Reads, checks and saves the edits; with `notify` the frame hears of the change.
  // False when nothing was saved.
  bool Apply(bool notify);
  bool IsModified();
  CSize GetNaturalSize() const { return m_naturalSize; }
  // Ids and names of the other occasions: false when one holds the value already.
  static bool IsIdUnique(int id);
  static bool IsNameUnique(const std::string& name);

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void ReadFields();
  void WriteFields();
  void Notify();

  COccasion* m_pOccasion = nullptr;  // not owned
  int m_nId = 0;
  std::string m_strName;
  std::string m_strKeywords;
  CSize m_naturalSize;
};
