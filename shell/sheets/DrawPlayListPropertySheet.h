#pragma once
// The sheet "Titel-Liste" of a CD track list: the track page (CD title, subtitle or CD
// artist, kind of CD and the tracks in a grid, which can be filled from the tags of a
// folder of MP3 files) and the format page (cell background, border, font, alignment,
// effects, rotation and the parts of the table shown). Both pages edit a working copy;
// once every page that reported a change has applied, the sheet turns the differences
// into commands, all in one undo step.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/GdiDefs.h"
#include "platform/ui/GridCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "shell/sheets/SheetChanges.h"
#include "ui/BorderPicker.h"
#include "ui/ColorPicker.h"

class CDrawPlayList;
class CPlayListObject;
class CTemplatesView;

constexpr UINT IDS_PLAYLIST_PROPERTIES = 114;
constexpr UINT IDD_PLAYLIST_TRACKS = 6030;
constexpr UINT IDD_PLAYLIST_FORMAT = 6031;
constexpr UINT WM_PLAYLISTPAGE_APPLIED = WM_USER + 1000;
constexpr UINT WM_PLAYLISTPAGE_CHANGED = WM_USER + 1001;

// Track page controls.
constexpr UINT IDC_PLAYLIST_TITLE = 1234;
constexpr UINT IDC_PLAYLIST_SUBTITLE = 1235;
constexpr UINT IDC_PLAYLIST_TITLE_LABEL = 1357;
constexpr UINT IDC_PLAYLIST_SUBTITLE_LABEL = 1460;
constexpr UINT IDC_PLAYLIST_ONE_ARTIST = 1461;
constexpr UINT IDC_PLAYLIST_SEVERAL_ARTISTS = 1462;
constexpr UINT IDC_PLAYLIST_SUBFOLDERS = 1464;
constexpr UINT IDC_PLAYLIST_GRID = 1291;
constexpr UINT IDC_PLAYLIST_READ_MP3 = 1338;
constexpr UINT IDC_PLAYLIST_IMPORT = 1339;
constexpr UINT IDC_PLAYLIST_DELETE = 1035;
constexpr UINT IDC_PLAYLIST_UP = 1484;
constexpr UINT IDC_PLAYLIST_DOWN = 1485;
// Format page controls (the font controls are the day-format ones).
constexpr UINT IDC_PLAYLIST_BACKGROUND = 1003;
constexpr UINT IDC_PLAYLIST_BORDER = 9999;
constexpr UINT IDC_PLAYLIST_BORDER_COLOR = 1450;
constexpr UINT IDC_PLAYLIST_TEXT_COLOR = 1452;
constexpr UINT IDC_PLAYLIST_HALIGN = 1034;
constexpr UINT IDC_PLAYLIST_VALIGN = 1035;
constexpr UINT IDC_PLAYLIST_ROTATION = 1123;
constexpr UINT IDC_PLAYLIST_ROTATION_SPIN = 1055;
constexpr UINT IDC_PLAYLIST_UNIT = 1580;
constexpr UINT IDC_PLAYLIST_SHOW_TITLE = 1465;
constexpr UINT IDC_PLAYLIST_SHOW_SUBTITLE = 1466;
constexpr UINT IDC_PLAYLIST_SHOW_NUMBER = 1467;
constexpr UINT IDC_PLAYLIST_SHOW_LENGTH = 1468;

class CPlayListObjectPropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CPlayListObjectPropertyPage)

 public:
  enum : int { kColNumber = 0, kColTitle = 1, kColArtist = 2, kColLength = 3 };

  CPlayListObjectPropertyPage();
  void SetPlayList(CPlayListObject* list) { m_pPlayList = list; }
  CGridCtrl& GetGrid() { return m_grid; }

  BOOL OnInitDialog() override;
  BOOL OnApply() override;

  // ---- the grid and the tracks
  void FillGrid();
  void WriteGridBack();
  bool IsRowEmpty(int row) const;
  int FirstEmptyRow() const;
  bool IsRowSelected(int row) const;
  void SelectRow(int row);
  // A cell's edit has ended: a row below the first empty one moves up to it.
  void OnCellEdited(int row);
  void SetType(int type);
  void OnDelete();
  void OnMoveUp();
  void OnMoveDown();
  // Reads the MP3 files of a folder (and of its subfolders when asked) into the grid, on a
  // worker behind a progress window whose "Abbrechen" leaves the grid as it was.
  void ReadFolder(const std::string& folder, bool subfolders);
  // Tests hold the read here: called on the worker before each file (an empty function
  // removes it).
  static void SetReadProbeForTesting(std::function<void(const std::atomic<bool>&)> probe);
  void OnReadMp3();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void NotifyChanged();
  void ShowLabels(int type);
  void SwapRows(int a, int b);

  CPlayListObject* m_pPlayList = nullptr;
  CGridCtrl m_grid;
  bool m_bFilling = false;
};

class CPlayListTablePropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CPlayListTablePropertyPage)

 public:
  CPlayListTablePropertyPage();
  void SetDrawObject(CDrawPlayList* object) { m_pObject = object; }

  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  // Shows the working copy's values; false without a working copy or track list.
  bool FillControls();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void NotifyChanged();

  CDrawPlayList* m_pObject = nullptr;
  CColorPickerCtrl m_background;
  CColorPickerCtrl m_borderColor;
  CColorPickerCtrl m_textColor;
  CBorderPickerCtrl m_borderPicker;
  LOGPEN m_selectedBorder{};
  bool m_bHasSelectedBorder = false;
  LOGFONT m_font{};
  int m_effect = 0;
  // The user picked a background colour (a picture background stays otherwise).
  bool m_bBackgroundPicked = false;
  bool m_bFilling = false;
};

class CDrawPlayListPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CDrawPlayListPropertySheet)

 public:
  // The working copy, the object and the view stay the caller's; the view may be null.
  CDrawPlayListPropertySheet(CDrawPlayList* workingCopy, CDrawPlayList* target, CTemplatesView* view,
                             CWnd* parent = nullptr);

  void OnPageChanged(int page) { m_changes.Changed(page); }
  void OnPageApplied(int page);
  CPlayListObjectPropertyPage& GetTrackPage() { return m_trackPage; }
  CPlayListTablePropertyPage& GetFormatPage() { return m_formatPage; }

  // The folder last chosen for reading MP3 files in this run.
  static std::string& LastMp3Folder();

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void Commit();

  CPlayListObjectPropertyPage m_trackPage;
  CPlayListTablePropertyPage m_formatPage;
  CSheetChanges m_changes;
  CTemplatesView* m_pView;
  CDrawPlayList* m_pTarget;
  CDrawPlayList* m_pWorkingCopy;
};
