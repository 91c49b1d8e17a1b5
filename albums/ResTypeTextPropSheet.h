#pragma once
// The sheet in which the user picks a ready-made text to insert into the project: the
// page "Textsuche" searches the texts of one text album or of all of them, the page
// "Textrubriken" browses the albums and their texts. Choosing a text row makes a copy of
// its item the sheet's chosen text; "Übernehmen" (the OK button) is enabled only while
// there is one.
#include <memory>
#include <string>

#include "albums/KVTextListCtrl.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/ToolTipCtrl.h"

class CKVAlbum;
class CKVObj;
class CResType;
class CResTypeTextPropSheet;

constexpr UINT IDD_TEXT_SEARCH_PAGE = 6093;
constexpr UINT IDD_TEXT_VIEW_PAGE = 6091;
constexpr UINT IDC_TEXT_SEARCH_ALBUM = 1034;
constexpr UINT IDC_TEXT_SEARCH_FOR = 1248;
constexpr UINT IDC_TEXT_SEARCH_START = 1234;
constexpr UINT IDC_TEXT_SEARCH_CASE = 1628;
constexpr UINT IDC_TEXT_ALBUMS = 1372;
constexpr UINT IDC_TEXT_ROWS = 1373;
constexpr UINT IDC_TEXT_FULL = 1058;
constexpr UINT IDC_TEXT_PROGRESS = 1353;

// What both pages share: the text rows, each holding its own copy of the album item, the
// full text of the chosen row and the progress bar of long walks.
class CResTypeTextPageBase : public CPropertyPage {
  DECLARE_DYNAMIC(CResTypeTextPageBase)

 public:
  explicit CResTypeTextPageBase(UINT templateId) : CPropertyPage(templateId) {}
  CKVTextListCtrl& GetTextList() { return m_textList; }
  // The copy held by a row; null without one.
  CKVObj* GetRowItem(int row) const;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnDestroy() override;
  CResTypeTextPropSheet* TextSheet() const;
  // Deletes the rows' copies and empties the text list.
  void ClearRows();
  // Appends a row of the item's text (and `albumTitle` in column 1 when not empty) with a
  // copy of the item; then lets waiting events run, with close requests dropped.
  void AppendRow(const CKVObj& item, const std::string& albumTitle);
  void SelectFirstRow();
  void ShowProgress(int range);
  void HideProgress();
  void StepProgress();
  // A row's selection changed: a selected and focused row shows its text and becomes the
  // sheet's chosen text; a row losing its selection empties the full text.
  void OnTextRowChanged(const NMLISTVIEW& change);

  CKVTextListCtrl m_textList;
};

class CResTypeTextSearchPage : public CResTypeTextPageBase {
  DECLARE_DYNAMIC(CResTypeTextSearchPage)

 public:
  CResTypeTextSearchPage() : CResTypeTextPageBase(IDD_TEXT_SEARCH_PAGE) {}
  BOOL OnSetActive() override;
  // "Suche starten".
  void OnSearch();

  std::string m_strSearch;
  int m_nMatchCase = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void SearchAlbum(CKVAlbum* album, const std::string& needle);

  CComboBox m_albumChoice;
};

class CResTypeTextViewPage : public CResTypeTextPageBase {
  DECLARE_DYNAMIC(CResTypeTextViewPage)

 public:
  CResTypeTextViewPage() : CResTypeTextPageBase(IDD_TEXT_VIEW_PAGE) {}
  CListCtrl& GetAlbumList() { return m_albumList; }
  // Lists the album's texts and selects the first one.
  void ListAlbum(CKVAlbum* album);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CListCtrl m_albumList;
};

class CResTypeTextPropSheet : public CPropertySheet {
  DECLARE_DYNAMIC(CResTypeTextPropSheet)

 public:
  CResTypeTextPropSheet(const std::string& caption, CResType* type, CWnd* parent = nullptr, UINT startPage = 0);
  ~CResTypeTextPropSheet() override;

  CResType* GetResType() const { return m_pResType; }
  // The chosen text, still the sheet's; null when none is chosen.
  CKVObj* GetSelectedText() const { return m_pSelectedText.get(); }
  // Takes the copy (or none) as the chosen text and enables "Übernehmen" with it.
  void SetSelectedText(CKVObj* text);

  CResTypeTextSearchPage& GetSearchPage() { return m_searchPage; }
  CResTypeTextViewPage& GetViewPage() { return m_viewPage; }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;

 private:
  CResTypeTextSearchPage m_searchPage;
  CResTypeTextViewPage m_viewPage;
  CToolTipCtrl m_toolTip;
  CResType* m_pResType;
  std::unique_ptr<CKVObj> m_pSelectedText;
};
