#pragma once
// Asking the user for a printer's paper: when the page mapping knows no paper of the
// print target for a format name, the user picks one from the target's list. A paper too
// small for the format's cards is kept only after a warning.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"

class CPrinterObject;
class CPrinterPageType;

constexpr UINT IDD_PAGE_MAPPING_WARNING = 869;
constexpr UINT IDC_WARNING_TITLE = 1357;
constexpr UINT IDC_WARNING_TEXT = 1358;
constexpr UINT IDD_CHOOSE_PAGE = 684;
constexpr UINT IDC_CHOOSE_PAGE_TEXT = 1345;
constexpr UINT IDC_CHOOSE_PAGE_LIST = 1034;

// A Yes/No warning with a bold title; IDOK for "Ja", IDCANCEL for "Nein".
class CPageMappingWarning : public CDialog {
 public:
  explicit CPageMappingWarning(CWnd* parent = nullptr) : CDialog(IDD_PAGE_MAPPING_WARNING, parent) {}
  CPageMappingWarning(const std::string& text, CWnd* parent) : CDialog(IDD_PAGE_MAPPING_WARNING, parent), m_strText(text) {}

 protected:
  BOOL OnInitDialog() override;

 private:
  CFont m_titleFont;
  std::string m_strText;
};

class CChoosePageDialog : public CDialog {
 public:
  explicit CChoosePageDialog(const std::string& formatName, CWnd* parent = nullptr);

  void SetPrinter(CPrinterObject* target) { m_pPrinter = target; }
  void SetPageType(const CPrinterPageType* type) { m_pPageType = type; }
  // The paper chosen; -1 (0xFFFF) when none.
  uint16_t GetChosenPaperId() const { return uint16_t(m_nChosenId); }
  const std::string& GetChosenName() const { return m_strFormat; }
  // Whether the paper is large enough for the cards of the paper type.
  bool IsPaperLargeEnough(uint16_t paperId) const;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  // The dialog ends only with OK: Esc and the close box leave it open.
  void OnCancel() override {}

 private:
  void TakeSelection();

  CComboBox m_PaperList;
  std::string m_strMessage;
  CPrinterObject* m_pPrinter = nullptr;
  std::string m_strFormat;
  int m_nChosenId = -1;
  const CPrinterPageType* m_pPageType = nullptr;
};

// The page mapping's question: the paper the user chose for `formatName` on `target`, or
// nothing when the target has no paper list.
std::optional<uint16_t> ChoosePaperForFormat(const std::string& formatName, CPrinterObject& target,
                                             const CPrinterPageType* format);
