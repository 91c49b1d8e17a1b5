#pragma once
// The occasions and their participants: the dialog "Anlass - Verwaltung" that edits them
// on the tabs "Anlass" and "Personendaten", and the keeper of the occasions file
// "events_2.dat" for those who only read it (the user manager, serial print): they build
// the dialog without showing it, LoadEvents, and take the selection.
#include <filesystem>

#include "albums/EventRecords.h"
#include "platform/ui/Dialog.h"

constexpr UINT IDD_EVENTS_PART = 624;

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
  // Replaces the user's occasions file; false when it cannot be written.
  bool SaveEvents();

  static std::filesystem::path EventsFileForReading();
  static std::filesystem::path EventsFileForWriting();

 private:
  CKVEventsList m_events;
  int m_nSelEvent = -1;
  int m_nSelParticipant = -1;
};
