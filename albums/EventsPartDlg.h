#pragma once
// The occasions and their participants: the dialog "Anlass - Verwaltung" that edits them
// on the tabs "Anlass" and "Personendaten", and the keeper of the occasions file
// "events_2.dat" for those who only read it (the user manager, serial print): they build
// the dialog without showing it, LoadEvents, and take the selection.
#include <filesystem>
#include <optional>
#include <string>

#include "albums/EventRecords.h"
#include "platform/ui/Dialog.h"

constexpr UINT IDD_EVENTS_PART = 624;
constexpr UINT IDC_EVENTS_TABS = 1291;
constexpr UINT IDC_EVENTS_LIST = 1292;
constexpr UINT IDC_EVENTS_LIST_LABEL = 1314;
constexpr UINT IDC_EVENTS_NEW = 1294;
constexpr UINT IDC_EVENTS_SAVE = 1295;
constexpr UINT IDC_EVENTS_DELETE = 1293;
constexpr UINT IDC_EVENTS_POSITION = 1307;
constexpr UINT IDC_EVENTS_FIRST = 1344;
constexpr UINT IDC_EVENTS_PREVIOUS = 1306;
constexpr UINT IDC_EVENTS_NEXT = 1303;
constexpr UINT IDC_EVENTS_LAST = 2015;
constexpr UINT IDC_EVENTS_CONTACT_GROUP = 1318;
constexpr UINT IDC_EVENTS_SEPARATOR = 1329;
// The edits of the occasion's fields 0 to 6 and of the participant's fields 0 to 9.
constexpr UINT kEventFieldEdits[7] = {1302, 1301, 1297, 1008, 1234, 1021, 1300};
constexpr UINT kParticipantFieldEdits[10] = {1331, 1334, 1336, 1015, 1309, 1017, 1310, 1333, 1312, 1313};

class CEventsPartDlg : public CDialog {
 public:
  explicit CEventsPartDlg(CWnd* parent = nullptr);
  ~CEventsPartDlg() override;

  // Reads the occasions file (the user's copy, else the one beside the program) into the
  // list. False when there is none or it is damaged; what was read until the damage
  // stays. The file itself is never changed by reading.
  bool LoadEvents();
  CKVEventsList* GetEventList() { return &m_events; }
  void GetSelection(int& eventIndex, int& participantIndex) const {
    eventIndex = m_nSelEvent;
    participantIndex = m_nSelParticipant;
  }
  // The occasion at the selected index and its participant at the selected index; null
  // when there is none.
  CKVEvent* GetSelectedEvent() const { return m_events.GetAt(m_nSelEvent); }
  CParticipant* GetSelectedParticipant() const;

  // The file form: selected occasion index, selected participant index, the occasions.
  void Serialize(CArchive& ar) override;
  // Replaces the user's occasions file; false when it cannot be written. After a damaged
  // file was read, its bytes are first kept beside it as "events_2.dat.bak".
  bool SaveEvents();

  static std::filesystem::path EventsFileForReading();
  static std::filesystem::path EventsFileForWriting();

  enum { kTabEvent = 0, kTabParticipant = 1 };

  BOOL OnInitDialog() override;
  // Saves pending edits and writes the file; stays open when it cannot be written.
  void OnOK() override;

  // The buttons, acting on the page of the current tab.
  void OnNew();
  void OnSave();
  void OnDelete();
  void OnSelchangeEvents();
  void OnFirst();
  void OnPrevious();
  void OnNext();
  void OnLast();
  void ShowPage(int tab);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void ShowSelectedEvent();
  void ShowSelectedParticipant();
  void ClearParticipantEdits();
  void ClearEventEdits();
  void SetPositionText(int position, int count);
  void Focus(UINT id);
  int CurrentTab() const;
  void SelectInList();

  CKVEventsList m_events;
  int m_nSelEvent = -1;
  int m_nSelParticipant = -1;
  bool m_bFillingParticipant = false;
  bool m_bFillingEvent = false;
  bool m_bNewParticipant = false;
  bool m_bNewEvent = false;
  bool m_bParticipantModified = false;
  bool m_bEventModified = false;
  // The bytes of a damaged occasions file until they are kept as the backup.
  std::optional<std::string> m_damagedFile;
};
