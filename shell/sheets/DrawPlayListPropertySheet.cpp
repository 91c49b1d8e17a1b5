/*
 * Builds the two-page property sheet of a playlist object: a page with the track grid and titles,
 * and a page with font, colours, border, alignment and rotation. Both pages edit a working copy
 * and report to the sheet with sent messages, page number 0 for tracks and 1 for format. When the
 * change tracker says that an apply completes the round, the sheet compares working copy and
 * target and runs undoable commands in one group. MP3 folders are read on a worker that fills a
 * plain list, and the grid is touched after the progress window has closed. Each page has a
 * filling flag that keeps its own set-up from counting as an edit.
 */
#include "shell/sheets/DrawPlayListPropertySheet.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include "media/DrawPlayList.h"
#include "media/MP3Info.h"
#include "media/PlayListCommands.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Shell.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "shell/editing/TemplatesView.h"
#include "shell/properties/TextFormatShared.h"
#include "shell/sheets/DayFormatControls.h"
#include "ui/WorkerProgressDlg.h"
#include "undo/PlacementCommands.h"
#include "undo/UndoManager.h"

IMPLEMENT_DYNAMIC(CPlayListObjectPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CPlayListTablePropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CDrawPlayListPropertySheet, CPropertySheet)

namespace {

constexpr unsigned kIdsNumber = 92;
constexpr unsigned kIdsSongTitle = 102;
constexpr unsigned kIdsArtistColumn = 103;
constexpr unsigned kIdsTime = 104;
constexpr unsigned kIdsCdTitle = 105;
constexpr unsigned kIdsCdTitleSeveral = 106;
constexpr unsigned kIdsArtist = 108;
constexpr unsigned kIdsCdSubtitle = 109;
constexpr unsigned kIdsChooseMp3Folder = 110;
constexpr unsigned kIdsNoWholeRow = 127;
constexpr unsigned kIdsNoRow = 134;
// The table pairs each string id with its German text. The CD title has one id per CD type
// although both texts read the same, so ShowLabels can pick an id by type and either wording can
// change alone.
const kv::StringEntry kPlayListStrings[] = {
    {kIdsNumber, "Nr."},
    {kIdsSongTitle, "Liedtitel"},
    {kIdsArtistColumn, "Interpret"},
    {kIdsTime, "Zeit"},
    {kIdsCdTitle, "Titel der CD"},
    {kIdsCdTitleSeveral, "Titel der CD"},
    {kIdsArtist, "Interpret"},
    {kIdsCdSubtitle, "Untertitel der CD"},
    {kIdsChooseMp3Folder, "Wählen Sie bitte ein Verzeichnis mit MP3 Dateien"},
    {kIdsNoWholeRow,
     "Sie haben keine vollständige Zeile ausgewählt! Zum Löschen muß eine komplette Zeile ausgewählt werden."},
    {kIdsNoRow,
     "Sie haben noch keine Zeile ausgewählt!  Um den gewünschten Vorgang korrekt ausführen zu können, müssen Sie "
     "zunächst eine vollständige Zeile auswählen."},
};
const kv::StringRegistrar kPlayListStringRegistrar(kPlayListStrings);

constexpr DWORD kPlayListLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kPlayListCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
// The radio style carries no WS_GROUP or WS_TABSTOP. The first button of a set adds both, so that
// Tab reaches the set once and the arrow keys move inside it.
constexpr DWORD kPlayListRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE;
constexpr DWORD kPlayListDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kColorButton = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kSpin = UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | WS_VISIBLE;

// Positions and sizes are dialog units within 300 by 214. WS_GROUP on the first radio button opens
// the CD type set, and WS_GROUP on the sub-folder check box ends it, so the items in between form
// one radio group. The import button lacks WS_VISIBLE and therefore starts hidden.
const DialogTemplate kTrackTemplate{WS_CHILD | WS_CAPTION,
                                    0,
                                    0,
                                    0,
                                    300,
                                    214,
                                    "Titel bearbeiten",
                                    "MS Sans Serif",
                                    8,
                                    {
                                        {IDC_PLAYLIST_TITLE_LABEL, "STATIC", "Titel der CD", 7, 6, 140, 8, kPlayListLabel},
                                        {IDC_PLAYLIST_TITLE, "EDIT", "", 7, 16, 140, 12, kEdit},
                                        {IDC_PLAYLIST_SUBTITLE_LABEL, "STATIC", "Interpret", 153, 6, 140, 8, kPlayListLabel},
                                        {IDC_PLAYLIST_SUBTITLE, "EDIT", "", 153, 16, 140, 12, kEdit},
                                        {0xFFFF, "STATIC", "CD-Typ:", 7, 35, 30, 8, kPlayListLabel},
                                        {IDC_PLAYLIST_ONE_ARTIST, "BUTTON", "Einzelner Interpret", 40, 34, 84, 10,
                                         kPlayListRadio | WS_GROUP | WS_TABSTOP},
                                        {IDC_PLAYLIST_SEVERAL_ARTISTS, "BUTTON", "Mehrere Interpreten", 127, 34, 88,
                                         10, kPlayListRadio},
                                        {IDC_PLAYLIST_SUBFOLDERS, "BUTTON", "Unterverzeichnisse auslesen", 7, 49, 130,
                                         10, kPlayListCheck | WS_GROUP},
                                        {IDC_PLAYLIST_READ_MP3, "BUTTON", "MP3 Dateien auslesen", 153, 46, 90, 14,
                                         kButton},
                                        {IDC_PLAYLIST_IMPORT, "BUTTON", "Import", 247, 46, 46, 14, BS_PUSHBUTTON},
                                        {IDC_PLAYLIST_GRID, "MFCGridCtrl", "", 7, 64, 232, 144,
                                         WS_BORDER | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL},
                                        {IDC_PLAYLIST_DELETE, "BUTTON", "Löschen", 245, 64, 48, 14, kButton},
                                        {IDC_PLAYLIST_UP, "BUTTON", "Nach oben", 245, 82, 48, 14, kButton},
                                        {IDC_PLAYLIST_DOWN, "BUTTON", "Nach unten", 245, 100, 48, 14, kButton},
                                    }};
const kv::DialogTemplateRegistration kTrackRegistration(IDD_PLAYLIST_TRACKS, kTrackTemplate);

// The template is built by a function because its last items come from the font controls shared
// with the day format; a plain initialiser list could not append them.
DialogTemplate FormatTemplate() {
  DialogTemplate format{WS_CHILD | WS_CAPTION,
                        0,
                        0,
                        0,
                        300,
                        214,
                        "Format",
                        "MS Sans Serif",
                        8,
                        {
                            {0xFFFF, "BUTTON", "Hintergrund der Textzellen", 7, 4, 110, 40, kGroup},
                            {0xFFFF, "STATIC", "Hintergrund-Farbe:", 13, 15, 98, 8, kPlayListLabel},
                            {IDC_PLAYLIST_BACKGROUND, "BUTTON", "", 13, 25, 70, 13, kColorButton},
                            {0xFFFF, "BUTTON", "Umrandungen", 7, 48, 110, 96, kGroup},
                            {0xFFFF, "STATIC", "Stil:", 13, 58, 30, 8, kPlayListLabel},
                            {IDC_PLAYLIST_BORDER, "STATIC", "", 13, 68, 98, 52, SS_NOTIFY | WS_BORDER | WS_VISIBLE},
                            {0xFFFF, "STATIC", "Farbe:", 13, 127, 30, 8, kPlayListLabel},
                            {IDC_PLAYLIST_BORDER_COLOR, "BUTTON", "", 45, 124, 40, 13, kColorButton},
                            {0xFFFF, "BUTTON", "Anzeigen", 7, 148, 110, 60, kGroup},
                            {IDC_PLAYLIST_SHOW_TITLE, "BUTTON", "Titel", 13, 159, 98, 10, kPlayListCheck},
                            {IDC_PLAYLIST_SHOW_SUBTITLE, "BUTTON", "Untertitel", 13, 171, 98, 10, kPlayListCheck},
                            {IDC_PLAYLIST_SHOW_NUMBER, "BUTTON", "laufende Nummer", 13, 183, 98, 10, kPlayListCheck},
                            {IDC_PLAYLIST_SHOW_LENGTH, "BUTTON", "Spieldauer", 13, 195, 98, 10, kPlayListCheck},
                            {0xFFFF, "STATIC", "Farbe", 123, 162, 40, 8, kPlayListLabel},
                            {IDC_PLAYLIST_TEXT_COLOR, "BUTTON", "", 165, 160, 40, 13, kColorButton},
                            {0xFFFF, "STATIC", "Horizontal ausrichten", 123, 176, 84, 8, kPlayListLabel},
                            {IDC_PLAYLIST_HALIGN, "COMBOBOX", "", 123, 186, 84, 60, kPlayListDropList},
                            {0xFFFF, "STATIC", "Vertikal ausrichten", 211, 176, 82, 8, kPlayListLabel},
                            {IDC_PLAYLIST_VALIGN, "COMBOBOX", "", 211, 186, 82, 60, kPlayListDropList},
                            {0xFFFF, "STATIC", "Drehung", 211, 160, 32, 8, kPlayListLabel},
                            {IDC_PLAYLIST_ROTATION, "EDIT", "", 245, 158, 36, 12, kEdit | ES_NUMBER},
                            {IDC_PLAYLIST_ROTATION_SPIN, UPDOWN_CLASS, "", 281, 158, 10, 12, kSpin},
                            {IDC_PLAYLIST_UNIT, "STATIC", "", 211, 202, 82, 8, kPlayListLabel},
                        }};
  // Face, size, style and effects from (123, 4): the effect group ends at 158.
  for (const DialogItem& item : kv::dayformat::FontItems(123, 4)) format.items.push_back(item);
  return format;
}

// Objects at namespace scope in one source file are initialised in the order they are written, so
// the template must stand above the registration that takes it.
const DialogTemplate kFormatTemplate = FormatTemplate();
const kv::DialogTemplateRegistration kFormatRegistration(IDD_PLAYLIST_FORMAT, kFormatTemplate);

CComboBox* Combo(const CWnd* page, UINT id) { return static_cast<CComboBox*>(page->GetDlgItem(int(id))); }

// Two pens count as equal by style, width and colour. The y part of lopnWidth is left out because
// GDI does not use it, so a difference there must not look like a new border.
bool SamePen(const LOGPEN& a, const LOGPEN& b) {
  return a.lopnStyle == b.lopnStyle && a.lopnWidth.x == b.lopnWidth.x && a.lopnColor == b.lopnColor;
}

// The minimum includes the heading row: an empty list still offers 99 rows to type into.
constexpr int kMinGridRows = 100;
constexpr int kLastColumn = CPlayListObjectPropertyPage::kColLength;

// The ending is compared without regard to case, so "Song.MP3" matches. The length must exceed
// four, so a file called just ".mp3" is refused.
bool EndsWithMp3(const std::string& name) {
  return name.size() > 4 && kv::ToLower(name.substr(name.size() - 4)) == ".mp3";
}

// The entries of a folder in name order, hidden ones left out.
std::vector<std::filesystem::directory_entry> SortedEntries(const std::string& folder) {
  std::vector<std::filesystem::directory_entry> entries;
  std::error_code error;
  // The error code overloads keep the file system from throwing here. A folder that cannot be
  // opened yields no entries, and an error on the way ends the loop with the entries found so far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] != '.') entries.push_back(*it);
  }
  // A directory iterator gives no fixed order, so the names are sorted for a repeatable track
  // list. The comparison goes by character codes: "10.mp3" comes before "2.mp3", which is why
  // numbered files need leading zeros to keep their order.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });
  return entries;
}

// One MP3 file of a folder being read: its name without extension and what its tags say.
struct TrackFile {
  std::string fileTitle;
  // Stays false when the tags could not be read; ReadFolder then enters the file title alone and
  // ignores the rest of info.
  bool read = false;
  CMP3Info info;
};

// Holds a hook that is empty until SetReadProbeForTesting sets it. CollectTracks calls it on the
// worker before each MP3 file, so it must be set before a read starts and must not touch the
// window.
std::function<void(const std::atomic<bool>&)>& ReadProbe() {
  static std::function<void(const std::atomic<bool>&)> probe;
  return probe;
}

// The MP3 files of `folder` in name order, then those of its sub-folders when asked; runs
// on the worker. A link back to a folder on the way down is not entered again.
void CollectTracks(const std::string& folder, bool subfolders, std::vector<std::pair<uint64_t, uint64_t>>& path,
                   std::vector<TrackFile>& tracks, const std::atomic<bool>& cancel) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return;
  // Device and inode identify the folder itself, whatever path or link led to it; comparing path
  // strings would miss a link that leads back up.
  const std::pair<uint64_t, uint64_t> id{uint64_t(status.st_dev), uint64_t(status.st_ino)};
  // The list holds the folders from the start down to the current one, not all that were visited.
  // With A/B/link pointing to A, the link is refused because A is still in the list. A folder
  // linked from two sibling folders is read twice, once through each.
  if (std::find(path.begin(), path.end(), id) != path.end()) return;
  path.push_back(id);
  const std::vector<std::filesystem::directory_entry> entries = SortedEntries(folder);
  for (const auto& entry : entries) {
    // Leaving early skips the pop at the end. That does no harm because the flag makes the callers
    // stop as well and the list of folders is dropped with the read.
    if (cancel) return;
    std::error_code error;
    if (!entry.is_regular_file(error) || !EndsWithMp3(entry.path().filename().string())) continue;
    if (const auto& probe = ReadProbe()) probe(cancel);
    TrackFile track;
    track.fileTitle = entry.path().stem().string();
    track.read = track.info.Read(entry.path().string(), &cancel);
    tracks.push_back(std::move(track));
  }
  // Sub-folders follow in a second pass over the same entries, so a folder's own files come before
  // those of its sub-folders. Doing both in one loop would mix them by name.
  if (subfolders)
    for (const auto& entry : entries) {
      if (cancel) return;
      std::error_code error;
      if (entry.is_directory(error)) CollectTracks(entry.path().string(), true, path, tracks, cancel);
    }
  // Takes this folder off the chain again, so that a sibling may still reach it by a link.
  path.pop_back();
}

const DialogTemplate kReadTemplate = WorkerProgressTemplate("Titel-Liste", "Die MP3 Dateien werden gelesen ...");

}  // namespace

// ---- track page -----------------------------------------------------------------------

CPlayListObjectPropertyPage::CPlayListObjectPropertyPage() : CPropertyPage(IDD_PLAYLIST_TRACKS) {}

// Reports page 0 to the sheet first and then enables the apply button. The message is sent, so the
// sheet has recorded the change when this returns.
void CPlayListObjectPropertyPage::NotifyChanged() {
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_PLAYLISTPAGE_CHANGED, 0, 0);
  SetModified(TRUE);
}

// The second text field means the artist on a CD with one artist and the subtitle on one with
// several, so its label has to follow the type. Any other type leaves labels and radio buttons as
// they are. SetType and OnInitDialog both come through here.
void CPlayListObjectPropertyPage::ShowLabels(int type) {
  if (type == CPlayListObject::kOneArtist) {
    SetDlgItemText(IDC_PLAYLIST_TITLE_LABEL, kv::LoadString(kIdsCdTitle));
    SetDlgItemText(IDC_PLAYLIST_SUBTITLE_LABEL, kv::LoadString(kIdsArtist));
    CheckRadioButton(IDC_PLAYLIST_ONE_ARTIST, IDC_PLAYLIST_SEVERAL_ARTISTS, IDC_PLAYLIST_ONE_ARTIST);
  } else if (type == CPlayListObject::kSeveralArtists) {
    SetDlgItemText(IDC_PLAYLIST_TITLE_LABEL, kv::LoadString(kIdsCdTitleSeveral));
    SetDlgItemText(IDC_PLAYLIST_SUBTITLE_LABEL, kv::LoadString(kIdsCdSubtitle));
    CheckRadioButton(IDC_PLAYLIST_ONE_ARTIST, IDC_PLAYLIST_SEVERAL_ARTISTS, IDC_PLAYLIST_SEVERAL_ARTISTS);
  }
}

BOOL CPlayListObjectPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Setting the text fields raises EN_CHANGE just as typing does. Without the flag OnCommand would
  // report a change before the user has done anything; every way out of this method has to clear
  // it.
  m_bFilling = true;
  m_grid.SubclassDlgItem(IDC_PLAYLIST_GRID, this);
  m_grid.SetEditable(true);
  m_grid.SetDefaultMargin(0);
  m_grid.SetColumnCount(4);
  m_grid.SetFixedRowCount(1);
  m_grid.SetFixedColumnCount(1);
  m_grid.SetRowCount(1);
  m_grid.SetRowHeight(0, 15);
  const unsigned headings[] = {kIdsNumber, kIdsSongTitle, kIdsArtistColumn, kIdsTime};
  for (int c = 0; c < 4; ++c) {
    m_grid.SetItemText(0, c, kv::LoadString(headings[c]));
    m_grid.SetItemFormat(0, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  CheckDlgButton(IDC_PLAYLIST_SUBFOLDERS, BST_CHECKED);
  if (!m_pPlayList) {
    m_bFilling = false;
    EndDialog(IDCANCEL);
    return TRUE;
  }
  ShowLabels(m_pPlayList->GetType());
  SetDlgItemText(IDC_PLAYLIST_TITLE, m_pPlayList->GetTitle());
  SetDlgItemText(IDC_PLAYLIST_SUBTITLE, m_pPlayList->GetSubtitle());
  FillGrid();
  m_bFilling = false;
  return TRUE;
}

void CPlayListObjectPropertyPage::FillGrid() {
  if (!m_pPlayList) return;
  const int tracks = m_pPlayList->GetCount();
  // Row 0 is the heading, so n tracks need n + 1 rows. Five tracks give the minimum of 100 rows,
  // 150 tracks give 151.
  m_grid.SetRowCount(std::max(kMinGridRows, tracks + 1));
  m_grid.SetRowHeight(0, 15);
  CRect client;
  m_grid.GetClientRect(&client);
  // The 70 pixels are the fixed number column (20) and length column (50); the rest goes to title
  // and artist. A client width of 400 leaves 330, or 165 for each of the two on a CD with several
  // artists, before any scroll bar is taken off.
  int width = client.Width() - 70;
  // While the grid has no scroll bar style, its client width still includes the room a bar would
  // take, so that room is kept free.
  if (!(m_grid.GetStyle() & WS_VSCROLL)) width -= GetSystemMetrics(SM_CXVSCROLL);
  const bool several = m_pPlayList->GetType() == CPlayListObject::kSeveralArtists;
  m_grid.SetColumnWidth(kColNumber, 20);
  m_grid.SetColumnWidth(kColTitle, several ? width / 2 : width);
  // With one artist the column is hidden by a width of 0, but its cells are still filled. The
  // artists of single tracks therefore survive a switch of the type and back.
  m_grid.SetColumnWidth(kColArtist, several ? width / 2 : 0);
  m_grid.SetColumnWidth(kColLength, 50);
  for (int r = 1; r < m_grid.GetRowCount(); ++r) {
    // Grid row r shows track r - 1. A null track marks a row past the end of the list, whose cells
    // are emptied so that no text of an earlier filling remains.
    const CCDTrackItem* track = m_pPlayList->GetTrack(r - 1);
    m_grid.SetItemText(r, kColNumber, kv::Format("%d", r));
    m_grid.SetItemText(r, kColTitle, track ? track->GetTitle() : std::string());
    m_grid.SetItemText(r, kColArtist, track ? track->GetArtist() : std::string());
    m_grid.SetItemText(r, kColLength, track ? track->GetLength() : std::string());
    for (int c = 0; c <= kLastColumn; ++c) m_grid.SetItemFormat(r, c, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    m_grid.SetItemFormat(r, kColNumber, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  m_grid.Refresh();
}

// Copies the grid into the working copy and closes gaps on the way: with rows 1, 2 and 4 filled,
// row 4 becomes track index 2. Existing tracks are reused by position, missing ones are appended,
// and what is left over at the end is removed. Anything that refills the grid from the list has to
// call this first, or typed text is lost.
void CPlayListObjectPropertyPage::WriteGridBack() {
  if (!m_pPlayList) return;
  const int type = m_pPlayList->GetType();
  int used = 0;
  for (int r = 1; r < m_grid.GetRowCount(); ++r) {
    const std::string title = m_grid.GetItemText(r, kColTitle);
    const std::string artist = m_grid.GetItemText(r, kColArtist);
    const std::string length = m_grid.GetItemText(r, kColLength);
    // With one artist the artist column is hidden, so a row holding nothing but an artist would
    // look blank to the user and is dropped. With several artists the same row counts as a track.
    if (type == CPlayListObject::kOneArtist && title.empty() && length.empty()) continue;
    if (type == CPlayListObject::kSeveralArtists && title.empty() && artist.empty() && length.empty()) continue;
    CCDTrackItem* track = m_pPlayList->GetTrack(used);
    if (!track) {
      m_pPlayList->AddTail(std::make_unique<CCDTrackItem>());
      track = m_pPlayList->GetTrack(used);
    }
    track->SetTitle(title);
    track->SetArtist(artist);
    track->SetLength(length);
    ++used;
  }
  while (m_pPlayList->GetCount() > used) m_pPlayList->RemoveAt(m_pPlayList->GetCount() - 1);
}

// The number column is not looked at, since FillGrid numbers blank rows too.
bool CPlayListObjectPropertyPage::IsRowEmpty(int row) const {
  for (int c = kColTitle; c <= kLastColumn; ++c)
    if (!m_grid.GetItemText(row, c).empty()) return false;
  return true;
}

// Returns the row count when every row is filled, which is one past the last valid row. ReadFolder
// takes that as the sign to add a row, and OnMoveDown uses it as its lower limit.
int CPlayListObjectPropertyPage::FirstEmptyRow() const {
  for (int r = 1; r < m_grid.GetRowCount(); ++r)
    if (IsRowEmpty(r)) return r;
  return m_grid.GetRowCount();
}

// A row counts as selected when title, artist and length are all selected, the artist even while
// its column is hidden. The heading and rows outside the grid answer false.
bool CPlayListObjectPropertyPage::IsRowSelected(int row) const {
  if (row < 1 || row >= m_grid.GetRowCount()) return false;
  for (int c = kColTitle; c <= kLastColumn; ++c)
    if (!m_grid.IsCellSelected(row, c)) return false;
  return true;
}

void CPlayListObjectPropertyPage::SelectRow(int row) { m_grid.SetSelectedRange(row, 0, row, kLastColumn); }

// Text typed below a gap moves up to the first empty row, and the selection goes with it. With
// rows 1 to 4 filled, an entry typed in row 10 lands in row 5.
void CPlayListObjectPropertyPage::OnCellEdited(int row) {
  const int first = FirstEmptyRow();
  if (first < row) {
    for (int c = kColTitle; c <= kLastColumn; ++c) {
      m_grid.SetItemText(first, c, m_grid.GetItemText(row, c));
      m_grid.SetItemText(row, c, {});
    }
    SelectRow(first);
    m_grid.Refresh();
  }
  NotifyChanged();
}

void CPlayListObjectPropertyPage::SetType(int type) {
  if (!m_pPlayList) return;
  // The order matters: the grid is saved while the list still has its old type, because
  // WriteGridBack decides by that type which rows are blank. After that the new type is set and
  // FillGrid rebuilds the columns from the list.
  WriteGridBack();
  m_pPlayList->SetType(&type);
  FillGrid();
  ShowLabels(type);
  NotifyChanged();
}

// Exchanges title, artist and length but not the number, so the numbering stays in order after a
// move.
void CPlayListObjectPropertyPage::SwapRows(int a, int b) {
  for (int c = kColTitle; c <= kLastColumn; ++c) {
    const std::string text = m_grid.GetItemText(a, c);
    m_grid.SetItemText(a, c, m_grid.GetItemText(b, c));
    m_grid.SetItemText(b, c, text);
  }
}

void CPlayListObjectPropertyPage::OnDelete() {
  std::vector<int> rows;
  for (int r = 1; r < m_grid.GetRowCount(); ++r)
    if (IsRowSelected(r)) rows.push_back(r);
  if (rows.empty()) {
    kv::ShowMessage(kIdsNoWholeRow, kv::MB_OK);
    return;
  }
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    for (int c = kColTitle; c <= kLastColumn; ++c) m_grid.SetItemText(*it, c, {});
  m_grid.SetSelectedRange(-1, -1, -1, -1);
  NotifyChanged();
  // Emptying the cells leaves holes. Writing back skips them and refilling shows the closed list:
  // after deleting row 2 of 3, the former row 3 stands in row 2. The working copy changes at once
  // here, without waiting for OnApply.
  WriteGridBack();
  FillGrid();
}

void CPlayListObjectPropertyPage::OnMoveUp() {
  const CCellRange selection = m_grid.GetSelectedCellRange();
  std::vector<int> rows;
  for (int r = 1; r < m_grid.GetRowCount(); ++r)
    if (IsRowSelected(r)) rows.push_back(r);
  if (rows.empty()) {
    kv::ShowMessage(kIdsNoRow, kv::MB_OK);
    return;
  }
  bool moved = false;
  // Going from top to bottom moves a block as a whole: for rows 3 and 4, row 3 changes places with
  // 2 and then 4 with the freed 3. The reverse order would carry one row past the other. Row 1 has
  // no track row above it and is skipped.
  for (int r : rows)
    if (r > 1 && !IsRowEmpty(r)) {
      SwapRows(r, r - 1);
      moved = true;
    }
  if (moved) m_grid.SetSelectedRange(selection.minRow - 1, selection.minCol, selection.maxRow - 1, selection.maxCol);
  m_grid.Refresh();
  NotifyChanged();
}

void CPlayListObjectPropertyPage::OnMoveDown() {
  const CCellRange selection = m_grid.GetSelectedCellRange();
  std::vector<int> rows;
  for (int r = 1; r < m_grid.GetRowCount(); ++r)
    if (IsRowSelected(r)) rows.push_back(r);
  if (rows.empty()) {
    kv::ShowMessage(kIdsNoRow, kv::MB_OK);
    return;
  }
  const int first = FirstEmptyRow();
  bool moved = false;
  // Going from bottom to top keeps a selected block in order, the mirror image of OnMoveUp. The
  // limit is the last filled row: with rows 1 to 5 filled, first is 6, so row 4 may move to 5 but
  // row 5 stays and no gap arises.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (!IsRowEmpty(*it) && *it < first - 1) {
      SwapRows(*it, *it + 1);
      moved = true;
    }
  if (moved) m_grid.SetSelectedRange(selection.minRow + 1, selection.minCol, selection.maxRow + 1, selection.maxCol);
  m_grid.Refresh();
  NotifyChanged();
}

void CPlayListObjectPropertyPage::SetReadProbeForTesting(std::function<void(const std::atomic<bool>&)> probe) {
  ReadProbe() = std::move(probe);
}

void CPlayListObjectPropertyPage::ReadFolder(const std::string& folder, bool subfolders) {
  // The files are read on a worker behind a window with "Abbrechen"; a cancelled read
  // leaves the grid as it was.
  std::vector<TrackFile> tracks;
  // The worker writes to tracks and the grid is left alone until DoModal has returned. The list is
  // a local captured by reference, so it has to outlive the dialog.
  CWorkerProgressDlg progress(&kReadTemplate, this, [&](const std::atomic<bool>& cancel) {
    std::vector<std::pair<uint64_t, uint64_t>> path;
    CollectTracks(folder, subfolders, path, tracks, cancel);
  });
  if (progress.DoModal() != IDOK || tracks.empty()) return;

  const bool oneArtist = !m_pPlayList || m_pPlayList->GetType() == CPlayListObject::kOneArtist;
  int row = FirstEmptyRow();
  std::string album;
  std::string artist;
  bool first = true;
  for (const TrackFile& track : tracks) {
    // The files may outnumber the rows, so the grid grows one row at a time, with number and cell
    // format set as FillGrid does it.
    if (row >= m_grid.GetRowCount()) {
      m_grid.SetRowCount(row + 1);
      m_grid.SetItemText(row, kColNumber, kv::Format("%d", row));
      for (int c = 0; c <= kLastColumn; ++c) m_grid.SetItemFormat(row, c, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    // A file without readable tags still gets a row under its file name. It has no say in the
    // album and artist found below.
    if (!track.read) {
      m_grid.SetItemText(row++, kColTitle, track.fileTitle);
      continue;
    }
    const CMP3Info& info = track.info;
    m_grid.SetItemText(row, kColTitle, info.GetTitle().empty() ? track.fileTitle : info.GetTitle());
    m_grid.SetItemText(row, kColArtist, info.GetArtist());
    m_grid.SetItemText(row, kColLength, CMP3Info::FormatDuration(info.GetDuration()));
    if (first) {
      album = info.GetAlbum();
      artist = info.GetArtist();
      first = false;
    } else {
      // The album survives if no later tag contradicts the first one read; empty tags do not
      // count. Albums "A", "" and "B" keep "A" after the second track and clear it at the third.
      // Once cleared it stays so, because a filled tag never equals the empty string. The artist
      // follows the same rule, on a CD with one artist.
      if (!info.GetAlbum().empty() && info.GetAlbum() != album) album.clear();
      if (oneArtist && !info.GetArtist().empty() && info.GetArtist() != artist) artist.clear();
    }
    ++row;
  }
  if (first) {
    m_grid.Refresh();
    return;
  }
  // The title fields are filled in when they are empty, so text the user typed or an earlier read
  // supplied is kept.
  if (GetDlgItemText(IDC_PLAYLIST_TITLE).empty()) SetDlgItemText(IDC_PLAYLIST_TITLE, album);
  if (oneArtist && GetDlgItemText(IDC_PLAYLIST_SUBTITLE).empty()) SetDlgItemText(IDC_PLAYLIST_SUBTITLE, artist);
  m_grid.Refresh();
}

void CPlayListObjectPropertyPage::OnReadMp3() {
  // A reference to the folder shared by all these sheets, so assigning to it below makes the next
  // read start there, even from a sheet opened later.
  std::string& last = CDrawPlayListPropertySheet::LastMp3Folder();
  std::string start = last;
  if (start.empty()) {
    std::error_code error;
    start = std::filesystem::current_path(error).string();
  }
  std::string chosen;
  if (!kv::PickFolder(m_hWnd, start, chosen, kv::LoadString(kIdsChooseMp3Folder))) return;
  last = chosen;
  SetCursor(LoadCursor(IDC_WAIT));
  ReadFolder(chosen, IsDlgButtonChecked(IDC_PLAYLIST_SUBFOLDERS) == BST_CHECKED);
  NotifyChanged();
  SetCursor(LoadCursor(IDC_ARROW));
}

BOOL CPlayListObjectPropertyPage::OnApply() {
  if (m_pPlayList) {
    // Starts from the stored type, so the list keeps it when neither radio button is checked.
    int type = m_pPlayList->GetType();
    if (IsDlgButtonChecked(IDC_PLAYLIST_ONE_ARTIST) == BST_CHECKED) type = CPlayListObject::kOneArtist;
    if (IsDlgButtonChecked(IDC_PLAYLIST_SEVERAL_ARTISTS) == BST_CHECKED) type = CPlayListObject::kSeveralArtists;
    m_pPlayList->SetType(&type);
    const std::string title = GetDlgItemText(IDC_PLAYLIST_TITLE);
    const std::string subtitle = GetDlgItemText(IDC_PLAYLIST_SUBTITLE);
    m_pPlayList->SetTitle(&title);
    m_pPlayList->SetSubtitle(&subtitle);
    WriteGridBack();
  }
  // Sent after everything is in the working copy, because the sheet may commit inside this call
  // and clones the list there. Anything written later would miss the undo step.
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_PLAYLISTPAGE_APPLIED, 0, 0);
  return CPropertyPage::OnApply();
}

BOOL CPlayListObjectPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (m_bFilling || !m_pPlayList) return CPropertyPage::OnCommand(wParam, lParam);
  if ((id == IDC_PLAYLIST_TITLE || id == IDC_PLAYLIST_SUBTITLE) && code == EN_CHANGE) {
    NotifyChanged();
    return TRUE;
  }
  if (code != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  switch (id) {
    case IDC_PLAYLIST_ONE_ARTIST: SetType(CPlayListObject::kOneArtist); return TRUE;
    case IDC_PLAYLIST_SEVERAL_ARTISTS: SetType(CPlayListObject::kSeveralArtists); return TRUE;
    case IDC_PLAYLIST_DELETE: OnDelete(); return TRUE;
    case IDC_PLAYLIST_UP: OnMoveUp(); return TRUE;
    case IDC_PLAYLIST_DOWN: OnMoveDown(); return TRUE;
    case IDC_PLAYLIST_READ_MP3: OnReadMp3(); return TRUE;
    case IDC_PLAYLIST_IMPORT: return TRUE;
    default: return CPropertyPage::OnCommand(wParam, lParam);
  }
}

BOOL CPlayListObjectPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* record = reinterpret_cast<const GridNotify*>(lParam);
  // The header is checked before the row is read, since notifications of other controls carry
  // other records that share just the header.
  if (!record || record->hdr.idFrom != UINT_PTR(IDC_PLAYLIST_GRID) || m_bFilling)
    return CPropertyPage::OnNotify(wParam, lParam, result);
  if (record->hdr.code == LVN_ENDLABELEDIT) OnCellEdited(record->row);
  return TRUE;
}

// ---- format page ----------------------------------------------------------------------

CPlayListTablePropertyPage::CPlayListTablePropertyPage() : CPropertyPage(IDD_PLAYLIST_FORMAT) {}

void CPlayListTablePropertyPage::NotifyChanged() {
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_PLAYLISTPAGE_CHANGED, 1, 0);
  SetModified(TRUE);
}

BOOL CPlayListTablePropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_bFilling = true;
  m_background.SubclassDlgItem(IDC_PLAYLIST_BACKGROUND, this);
  m_background.SetDefaultText(kv::LoadString(61527).c_str());
  m_borderColor.SubclassDlgItem(IDC_PLAYLIST_BORDER_COLOR, this);
  m_borderColor.SetDefaultText(kv::LoadString(61526).c_str());
  m_textColor.SubclassDlgItem(IDC_PLAYLIST_TEXT_COLOR, this);
  m_textColor.SetDefaultText(kv::LoadString(61526).c_str());
  m_borderPicker.SubclassDlgItem(IDC_PLAYLIST_BORDER, this);
  kv::dayformat::FillFontLists(*this);
  kv::textformat::InitRotationField(this, IDC_PLAYLIST_ROTATION, IDC_PLAYLIST_ROTATION_SPIN, false);
  // The font lists and the rotation field are set up before this call, which then shows the
  // current values in them. A false result means there is no list to show, and the dialog closes
  // once the flag is cleared.
  const bool filled = FillControls();
  m_bFilling = false;
  if (!filled) EndDialog(IDCANCEL);
  return TRUE;
}

bool CPlayListTablePropertyPage::FillControls() {
  CPlayListObject* list = m_pObject ? m_pObject->GetPlayList() : nullptr;
  if (!list) return false;
  const CTableBackground* background = list->GetBackground();
  // A picture background shows as none; it stays unless a colour is picked.
  m_background.SetColor(background->GetType() == 0 ? background->GetColor() : CTableBackground::kNoColor);
  // Set by OnWndMsg when a colour is picked and read by OnApply, which uses it to tell a picture
  // left alone from one the user replaced.
  m_bBackgroundPicked = false;
  const LOGPEN pen = list->GetBorder();
  m_borderPicker.SelectBorder(pen);
  m_borderPicker.SetColor(pen.lopnColor);
  m_borderColor.SetColor(pen.lopnColor);
  // Reads back what the picker really selected, as there may be no entry for the list's pen.
  // OnCommand compares later clicks with this value to tell a new border from the old one.
  const LOGPEN* selected = m_borderPicker.GetSelectedBorder();
  m_bHasSelectedBorder = selected != nullptr;
  if (selected) m_selectedBorder = *selected;
  m_font = list->GetFont();
  m_effect = list->GetEffect();
  kv::dayformat::ShowFont(*this, m_font, m_effect);
  m_textColor.SetColor(list->GetTextColor());
  CComboBox* horizontal = Combo(this, IDC_PLAYLIST_HALIGN);
  CComboBox* vertical = Combo(this, IDC_PLAYLIST_VALIGN);
  horizontal->ResetContent();
  vertical->ResetContent();
  kv::textformat::FillAlignLists(*horizontal, *vertical, list->GetHAlign(), list->GetVAlign());
  const uint32_t style = m_pObject->GetStyle();
  CheckDlgButton(IDC_PLAYLIST_SHOW_TITLE, (style & CDrawPlayList::kShowTitle) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PLAYLIST_SHOW_SUBTITLE, (style & CDrawPlayList::kShowSubtitle) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PLAYLIST_SHOW_NUMBER, (style & CDrawPlayList::kShowNumber) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PLAYLIST_SHOW_LENGTH, (style & CDrawPlayList::kShowLength) ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(IDC_PLAYLIST_ROTATION, kv::textformat::RotationToUser(m_pObject->GetAngle()), FALSE);
  return true;
}

BOOL CPlayListTablePropertyPage::OnApply() {
  CPlayListObject* list = m_pObject ? m_pObject->GetPlayList() : nullptr;
  if (list) {
    const int rotation = int(GetDlgItemInt(IDC_PLAYLIST_ROTATION, nullptr, FALSE));
    const int maxRotation = kv::textformat::RotationToUser(3599);
    // Checked before anything is written: a refused value leaves the working copy untouched, the
    // sheet unnotified and the page open. The field is read unsigned, so 4294967295 becomes -1 in
    // the cast and is caught by the lower bound.
    if (rotation < 0 || rotation > maxRotation) {
      kv::ShowMessage(kv::Format("Bitte geben Sie eine Zahl zwischen 0 und %d ein.", maxRotation), kv::MB_OK);
      return FALSE;
    }
    CTableBackground* background = list->GetBackground();
    // Type 1 is kept when no colour was picked. In every other case the background becomes a plain
    // colour and its picture is released from it.
    if (m_bBackgroundPicked || background->GetType() != 1) {
      background->SetType(0);
      background->SetPicture(nullptr);
      background->SetColor(m_background.GetColor());
    }
    // Without a selected border the list gets a null pen. With one, style and width come from the
    // picker and the colour from the colour button.
    LOGPEN pen{PS_NULL, {0, 0}, 0};
    if (const LOGPEN* selected = m_borderPicker.GetSelectedBorder()) {
      pen = *selected;
      pen.lopnColor = m_borderColor.GetColor();
    }
    list->SetBorder(&pen);
    // A list without a selection gives a negative index and leaves the stored alignment alone. The
    // horizontal index is the value itself, while the vertical one has to be translated by
    // VAlignOfEntry.
    if (const int h = Combo(this, IDC_PLAYLIST_HALIGN)->GetCurSel(); h >= 0) list->SetHAlign(&h);
    if (const int v = kv::textformat::VAlignOfEntry(Combo(this, IDC_PLAYLIST_VALIGN)->GetCurSel()); v >= 0)
      list->SetVAlign(&v);
    list->SetEffect(&m_effect);
    const COLORREF color = m_textColor.GetColor();
    list->SetTextColor(&color);
    // The typed size counts as if the field had been left.
    bool handled = false;
    // This call can change m_font, so it must come before SetFont; a size typed just before OK
    // would otherwise be lost.
    kv::dayformat::ApplyFontCommand(*this, IDC_DAYFMT_SIZE, CBN_KILLFOCUS, m_font, m_effect, handled);
    list->SetFont(&m_font);
    uint32_t style = 0;
    if (IsDlgButtonChecked(IDC_PLAYLIST_SHOW_TITLE) == BST_CHECKED) style |= CDrawPlayList::kShowTitle;
    if (IsDlgButtonChecked(IDC_PLAYLIST_SHOW_SUBTITLE) == BST_CHECKED) style |= CDrawPlayList::kShowSubtitle;
    if (IsDlgButtonChecked(IDC_PLAYLIST_SHOW_NUMBER) == BST_CHECKED) style |= CDrawPlayList::kShowNumber;
    if (IsDlgButtonChecked(IDC_PLAYLIST_SHOW_LENGTH) == BST_CHECKED) style |= CDrawPlayList::kShowLength;
    m_pObject->SetStyle(style);
    // The qualified name calls the CDrawObj version directly, without virtual dispatch to an
    // override. RotationFromUser turns the typed value back into the unit that GetAngle returns.
    m_pObject->CDrawObj::SetAngle(kv::textformat::RotationFromUser(rotation));
  }
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_PLAYLISTPAGE_APPLIED, 1, 0);
  return CPropertyPage::OnApply();
}

BOOL CPlayListTablePropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (m_bFilling || !m_pObject) return CPropertyPage::OnCommand(wParam, lParam);
  if (id == IDC_DAYFMT_FACE && code == CBN_SELCHANGE) {
    // The face name is cut where a whole character ends.
    CComboBox* faces = Combo(this, IDC_DAYFMT_FACE);
    if (const int row = faces->GetCurSel(); row >= 0) {
      kv::SetLogFontFaceName(m_font, faces->GetLBText(row));
      NotifyChanged();
    }
    return TRUE;
  }
  // A typed size is taken on apply; typing it already counts as a change, so that OK
  // pressed without leaving the field still commits it.
  if (id == IDC_DAYFMT_SIZE && code == CBN_EDITCHANGE) {
    NotifyChanged();
    return TRUE;
  }
  bool handled = false;
  // Two answers come back: the return value says whether font or effect changed, handled says
  // whether the command belonged to the font controls. A command can be handled without a change,
  // for instance when nothing new was chosen.
  if (kv::dayformat::ApplyFontCommand(*this, id, code, m_font, m_effect, handled)) NotifyChanged();
  if (handled) return TRUE;
  if (id == IDC_PLAYLIST_BORDER) {
    const LOGPEN* chosen = m_borderPicker.GetSelectedBorder();
    // The picker also reports a click on the border already selected. Comparing the pens keeps
    // that from enabling the apply button; a first selection where there was none counts as a
    // change.
    if (chosen && (!m_bHasSelectedBorder || !SamePen(*chosen, m_selectedBorder))) {
      m_selectedBorder = *chosen;
      m_bHasSelectedBorder = true;
      NotifyChanged();
    }
    return TRUE;
  }
  // The check boxes are tested as a range, so their ids have to stay consecutive from title to
  // length. A new control with an id in between would be taken for one of them.
  if (((id == IDC_PLAYLIST_HALIGN || id == IDC_PLAYLIST_VALIGN) && code == CBN_SELCHANGE) ||
      (id == IDC_PLAYLIST_ROTATION && code == EN_CHANGE) ||
      (code == BN_CLICKED && id >= IDC_PLAYLIST_SHOW_TITLE && id <= IDC_PLAYLIST_SHOW_LENGTH)) {
    NotifyChanged();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CPlayListTablePropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_PICKER_SELENDOK || m_bFilling || !m_pObject)
    return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
  if (result) *result = 1;
  const UINT id = UINT(lParam);
  if (id == IDC_PLAYLIST_BORDER_COLOR) {
    // The border samples are drawn in the chosen colour, so the picker gets it at once and
    // repaints. The other two colour buttons need no such step.
    m_borderPicker.SetColor(m_borderColor.GetColor());
    m_borderPicker.Invalidate();
  }
  if (id == IDC_PLAYLIST_BACKGROUND) m_bBackgroundPicked = true;
  NotifyChanged();
  return TRUE;
}

// ---- sheet ----------------------------------------------------------------------------

CDrawPlayListPropertySheet::CDrawPlayListPropertySheet(CDrawPlayList* workingCopy, CDrawPlayList* target,
                                                       CTemplatesView* view, CWnd* parent)
    : CPropertySheet(kv::LoadString(IDS_PLAYLIST_PROPERTIES), parent, 0),
      m_pView(view),
      m_pTarget(target),
      m_pWorkingCopy(workingCopy) {
  // Without a working copy the pages keep null pointers, and each closes the dialog from its
  // OnInitDialog.
  if (workingCopy) {
    m_trackPage.SetPlayList(workingCopy->GetPlayList());
    m_formatPage.SetDrawObject(workingCopy);
  }
  // The order of the pages has to match the numbers they send: 0 for tracks, 1 for format. The
  // pages are members of the sheet and are handed over by address.
  AddPage(&m_trackPage);
  AddPage(&m_formatPage);
}

// A function-local static, so the folder lasts as long as the program and is shared by every
// sheet. It starts empty, and OnReadMp3 then begins in the current directory.
std::string& CDrawPlayListPropertySheet::LastMp3Folder() {
  static std::string folder;
  return folder;
}

BOOL CDrawPlayListPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PLAYLISTPAGE_CHANGED) {
    OnPageChanged(int(wParam));
    if (result) *result = 0;
    return TRUE;
  }
  if (message == WM_PLAYLISTPAGE_APPLIED) {
    OnPageApplied(int(wParam));
    if (result) *result = 1;
    return TRUE;
  }
  return CPropertySheet::OnWndMsg(message, wParam, lParam, result);
}

void CDrawPlayListPropertySheet::OnPageApplied(int page) {
  // Both pages may have changes, and committing at the first apply would split them over two undo
  // steps. The tracker holds the commit back until its answer is true.
  if (!m_changes.Applied(page)) return;
  if (!m_pWorkingCopy || !m_pTarget) return;
  Commit();
}

void CDrawPlayListPropertySheet::Commit() {
  const bool viewAlive = m_pView && m_pView->m_hWnd;
  // Invalidated before and after the commands: rotation or content can change the area the object
  // covers, and the first call catches the old one.
  if (viewAlive) m_pView->InvalidateDrawObj(m_pTarget);
  const CPlayListObject* list = m_pWorkingCopy->GetPlayList();
  if (g_pUndoManager) {
    g_pUndoManager->BeginGroup();
    // The command gets its own clone, so the working copy stays with the sheet and further edits
    // do not reach into the undo history. This command runs whenever there is a list, whereas
    // angle and style are compared first and cause a command when they differ.
    if (list) g_pUndoManager->Execute(std::make_unique<UndoRedo::CPlayListCommand>(m_pTarget, list->Clone()));
    if (m_pWorkingCopy->GetAngle() != m_pTarget->GetAngle())
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CRotationCommand>(m_pTarget, m_pWorkingCopy->GetAngle()));
    if (m_pWorkingCopy->GetStyle() != m_pTarget->GetStyle())
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CPlayListStyleCommand>(m_pTarget, m_pWorkingCopy->GetStyle()));
    g_pUndoManager->EndGroup();
  }
  if (viewAlive) {
    m_pView->InvalidateDrawObj(m_pTarget);
    m_pView->UpdateWindow();
  }
}
