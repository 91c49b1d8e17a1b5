#pragma once
// Property sheets: a tab control over pages (child dialogs from templates, made when
// first shown) and the buttons OK, Abbrechen and Übernehmen. Leaving a page asks it
// (OnKillActive); OK and Übernehmen apply every page made so far (OnApply); a page
// that marks itself changed (SetModified) enables Übernehmen.
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class CPropertySheet;
class CTabCtrl;

constexpr UINT ID_APPLY_NOW = 0x3021;
constexpr UINT PSBTN_OK = 1;
constexpr UINT PSBTN_CANCEL = 2;
constexpr UINT PSBTN_APPLYNOW = 3;

// Wizard mode: the pages one after the other with Zurück, Weiter, Fertig stellen and
// Abbrechen in place of the tabs; a page chooses the buttons it offers (SetWizardButtons,
// or PSM_SETWIZBUTTONS posted to the sheet with the flags in lParam).
constexpr UINT ID_WIZBACK = 0x3023;
constexpr UINT ID_WIZNEXT = 0x3024;
constexpr UINT ID_WIZFINISH = 0x3025;
constexpr UINT ID_WIZLINE = 0x3026;  // the line above the buttons
constexpr DWORD PSWIZB_BACK = 0x1;
constexpr DWORD PSWIZB_NEXT = 0x2;
constexpr DWORD PSWIZB_FINISH = 0x4;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;
constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)

 public:
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);
  explicit CPropertyPage(const DialogTemplate* dialogTemplate);
  ~CPropertyPage() override;

  // Shown: TRUE. Left: the page's data are taken back (FALSE keeps it shown).
  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  // OK and Übernehmen: OnOK by default; FALSE keeps the sheet open.
  virtual BOOL OnApply();
  virtual void OnReset();
  // Wizard buttons: 0 goes to the neighbouring page, -1 stays; FALSE from OnWizardFinish
  // keeps the wizard open.
  virtual LRESULT OnWizardBack() { return 0; }
  virtual LRESULT OnWizardNext() { return 0; }
  virtual BOOL OnWizardFinish() { return TRUE; }
  void OnOK() override {}
  void OnCancel() override {}
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const { return modified_; }
  CPropertySheet* GetSheet() const { return sheet_; }
  // The tab's text (the template's caption unless set).
  std::string m_strCaption;

 private:
  friend class CPropertySheet;
  CPropertySheet* sheet_ = nullptr;
  bool modified_ = false;
};

class CPropertySheet : public CDialog {
  DECLARE_DYNAMIC(CPropertySheet)

 public:
  explicit CPropertySheet(const std::string& caption = {}, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);  // the page stays the caller's
  void RemovePage(int index);
  int GetPageCount() const { return int(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return active_; }
  // Before the sheet is shown: the page it opens on.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);
  void SetTitle(const std::string& title);
  CTabCtrl* GetTabControl() const { return tabs_; }
  BOOL PressButton(UINT button);
  // Before the sheet is made: the wizard's buttons instead of tabs and OK.
  void SetWizardMode() { wizard_ = true; }
  bool IsWizardMode() const { return wizard_; }
  void SetWizardButtons(DWORD flags);
  DWORD GetWizardButtons() const { return wizardButtons_; }

  intptr_t DoModal() override;
  BOOL Create(CWnd* parent = nullptr, DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);

  void PageChanged();  // a page's modified state changed

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void BuildTemplate();
  // Widens a sheet whose pages are narrower than its row of tabs, so that every tab shows
  // its whole text in one row.
  void FitTabRow();
  bool ShowPage(int index);
  bool Apply();
  void WizardStep(int step);
  void WizardFinish();

  std::string caption_;
  std::string fontFace_;
  std::vector<CPropertyPage*> pages_;
  int active_ = -1;
  int initialPage_ = 0;
  CTabCtrl* tabs_ = nullptr;
  DialogTemplate sheetTemplate_{};
  bool wizard_ = false;
  DWORD wizardButtons_ = 0;
};
