#pragma once
// "Titel Verwaltung": the user's list of own project files, searched by the words on their
// pages, with a preview of the first sheet of paper. The dialog only chooses a project;
// the main window opens the chosen one's file.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"
#include "ui/HistoryCombo.h"

class CXmlProject;

constexpr UINT IDD_PRJ_MGR = 789;

class CPrjMgrDlg : public CDialog {
  DECLARE_DYNAMIC(CPrjMgrDlg)

 public:
  enum : UINT {
    IDC_PROJECT_LIST = 1372,
    IDC_PREVIEW = 1122,
    IDC_ADD = 1448,
    IDC_DELETE = 1447,
    IDC_FIRST_PAGE = 1445,
    IDC_SECOND_PAGE = 1446,
    IDC_SHOW_ALL = 1449,
    IDC_FILTER = 1450,
    IDC_SEARCH_TEXT = 1034,
    IDC_SEARCH = 3,
  };
  enum : unsigned {
    kStrFileColumn = 128,
    kStrTypeColumn = 129,
    kStrCategoryColumn = 130,
    kStrNoSearchWords = 131,
    kStrRemoveQuestion = 132,
    kStrFileNotFound = 31304,
  };

  // `addFilter` and `addExtension` are what "Hinzufügen..." offers in its file dialog.
  CPrjMgrDlg(std::string addFilter, std::string addExtension, CWnd* parent = nullptr);
  ~CPrjMgrDlg() override;

  // The project chosen with "Bearbeiten", or null.
  CXmlProject* GetSelectedProject() const { return m_pShown; }
  // The search words of a text: pieces between blanks and commas, trimmed, empty ones left out.
  static std::vector<std::string> SplitSearchWords(const std::string& text);

  // The handlers of the buttons (tests call them directly).
  void OnSearch();
  void OnShowAll();
  void OnFilter();
  void OnAdd();
  void OnDelete();
  // The preview area's rectangle in client coordinates.
  CRect GetPreviewRect() const;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnOK() override;
  void OnPaint() override;

 private:
  // One line of the list: a project, or the path of a listed file that could not be read.
  struct Row {
    CXmlProject* project = nullptr;
    std::string path;
  };
  CListCtrl* List() const;
  // The custom drawing of the list: the names in the first column.
  LRESULT DrawNameCell(NMLVCUSTOMDRAW& draw) const;
  void ClearList();
  void AddRow(CXmlProject* project, const std::string& path);
  void SelectFirstRow();
  // Selects and focuses the row of that file, when listed.
  void SelectRowOf(const std::string& path);
  Row* SelectedRow() const;
  void ShowProject(CXmlProject* project);
  // The side of the first sheet of paper the preview shows.
  int PreviewSide() const;

  std::string m_strAddFilter;
  std::string m_strAddExtension;
  std::string m_strSearch;
  CHistoryCombo m_searchCombo;
  CXmlProject* m_pShown = nullptr;
  std::vector<std::unique_ptr<Row>> m_rows;
};
