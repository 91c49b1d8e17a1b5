/*
 * Edits occasions and their participants on two tab pages and keeps them in "events_2.dat".
 * OnInitDialog loads the file into m_events, and m_nSelEvent and m_nSelParticipant pick the
 * records whose texts the edits show. Typing just raises a modified flag in OnCommand; OnSave
 * copies the texts into the records in memory, and OnOK writes the file. m_nSelEvent is both an
 * index into m_events and a row of the list box, so the two must be changed together.
 */
#include "albums/EventsPartDlg.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TabCtrl.h"

namespace {
constexpr const char* kEventsFileName = "events_2.dat";
}  // namespace

CEventsPartDlg::CEventsPartDlg(CWnd* parent) : CDialog(IDD_EVENTS_PART, parent) {}

CEventsPartDlg::~CEventsPartDlg() = default;

std::filesystem::path CEventsPartDlg::EventsFileForReading() { return kv::DataPathForReading(kEventsFileName); }
std::filesystem::path CEventsPartDlg::EventsFileForWriting() { return kv::DataPathForWriting(kEventsFileName); }

// Null without a selected event, and also when m_nSelParticipant lies outside the event's list, as
// -1 does for an event without participants.
CParticipant* CEventsPartDlg::GetSelectedParticipant() const {
  const CKVEvent* event = GetSelectedEvent();
  return event ? event->GetParticipantList()->GetAt(m_nSelParticipant) : nullptr;
}

// The two selections come first, as 32-bit numbers, then the events. They are taken as read,
// before the number of events is known; GetAt answers an index outside the list with null.
// Changing the order makes existing files unreadable.
void CEventsPartDlg::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(m_nSelEvent) << int32_t(m_nSelParticipant);
  } else {
    int32_t event = -1, participant = -1;
    ar >> event >> participant;
    m_nSelEvent = event;
    m_nSelParticipant = participant;
  }
  // Reading appends to the list, so m_events has to be empty before a load or its events would
  // appear twice.
  m_events.Serialize(ar);
}

bool CEventsPartDlg::LoadEvents() {
  // Only read: the file's permissions stay as they are.
  std::string bytes;
  // A file that cannot be read leaves m_damagedFile alone; just a file that was read but not
  // understood is kept for the backup.
  if (!kv::ReadWholeFile(EventsFileForReading(), bytes)) return false;
  try {
    CArchive ar(bytes);
    Serialize(ar);
  } catch (const kv::ArchiveError&) {
    // The archive over these bytes is already destroyed when the handler runs, so they can be
    // moved. Events completed before the error stay in m_events and are shown, and SaveEvents
    // needs the original bytes to preserve the rest.
    m_damagedFile = std::move(bytes);
    return false;
  } catch (const std::bad_alloc&) {
    m_damagedFile = std::move(bytes);
    return false;
  }
  return true;
}

// Writes the backup of a damaged file before the file itself is replaced. If the backup fails,
// nothing is overwritten and m_damagedFile stays set, so the next attempt starts with the backup
// again.
bool CEventsPartDlg::SaveEvents() {
  const std::filesystem::path target = EventsFileForWriting();
  if (m_damagedFile) {
    std::filesystem::path backup = target;
    // Appends to the whole file name and does not replace the extension: "events_2.dat" becomes
    // "events_2.dat.bak".
    backup += ".bak";
    if (!kv::WriteFileAtomically(backup, *m_damagedFile)) return false;
    m_damagedFile.reset();
  }
  return CArchive::StoreUserFile(target, [&](CArchive& ar) { Serialize(ar); });
}

// ---- the dialog -------------------------------------------------------------------------

namespace {

constexpr DWORD kEventsChild = WS_CHILD | WS_VISIBLE;
// The styles for page controls leave out WS_VISIBLE. These controls start hidden until ShowPage
// shows the ones of the current page; the tab control and the buttons shared by both pages take
// kEventsChild and are visible from the start.
constexpr DWORD kEventsEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_CHILD;
constexpr DWORD kEventsLabel = SS_LEFT | WS_CHILD;
constexpr DWORD kEventsButton = BS_PUSHBUTTON | WS_TABSTOP | kEventsChild;
constexpr DWORD kEventsNavButton = BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD;

// The labels have no ids of their own elsewhere: these let the pages show and hide them.
constexpr UINT kEventLabels[7] = {2101, 2102, 2103, 2104, 2105, 2106, 2107};
// These numbers must match the label ids in the template below, or ShowPage would not reach the
// labels and they would stay hidden.
constexpr UINT kParticipantLabels[10] = {2111, 2112, 2113, 2114, 2115, 2116, 2117, 2118, 2119, 2120};

constexpr kv::StringEntry kEventsTexts[] = {
    {61521, "Personendaten"},
};
const kv::StringRegistrar eventsRegistrar(kEventsTexts);

const DialogTemplate kEventsTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    270,
    228,
    "Anlass - Verwaltung",
    "MS Sans Serif",
    8,
    {{IDC_EVENTS_TABS, "SysTabControl32", "", 7, 7, 256, 192, WS_TABSTOP | kEventsChild},
     // The occasion page: the saved occasions on the left, the fields on the right.
     {IDC_EVENTS_LIST_LABEL, "STATIC", "Gespeicherte Anlässe :", 14, 26, 100, 8, kEventsLabel},
     {IDC_EVENTS_LIST, "LISTBOX", "", 14, 36, 100, 156, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_CHILD},
     {IDC_EVENTS_CONTACT_GROUP, "BUTTON", "Ansprechpartner", 120, 60, 138, 78, BS_GROUPBOX | WS_CHILD},
     {2101, "STATIC", "Anlass :", 126, 28, 68, 8, kEventsLabel},
     {1302, "EDIT", "", 196, 26, 56, 12, kEventsEdit},
     {2102, "STATIC", "Datum :", 126, 44, 68, 8, kEventsLabel},
     {1301, "EDIT", "", 196, 42, 56, 12, kEventsEdit},
     {2103, "STATIC", "Vorname :", 126, 74, 68, 8, kEventsLabel},
     {1297, "EDIT", "", 196, 72, 56, 12, kEventsEdit},
     {2104, "STATIC", "Nachname :", 126, 90, 68, 8, kEventsLabel},
     {1008, "EDIT", "", 196, 88, 56, 12, kEventsEdit},
     {2105, "STATIC", "Titel :", 126, 106, 68, 8, kEventsLabel},
     {1234, "EDIT", "", 196, 104, 56, 12, kEventsEdit},
     {2106, "STATIC", "Telefon :", 126, 122, 68, 8, kEventsLabel},
     {1021, "EDIT", "", 196, 120, 56, 12, kEventsEdit},
     {2107, "STATIC", "Anzahl Personen :", 126, 150, 68, 8, kEventsLabel},
     {1300, "EDIT", "", 196, 148, 56, 12, kEventsEdit},
     // The participant page: the ten fields, a line, and the position with its buttons.
     {2111, "STATIC", "Titel :", 14, 28, 70, 8, kEventsLabel},
     {1331, "EDIT", "", 86, 26, 170, 12, kEventsEdit},
     {2112, "STATIC", "Vorname :", 14, 42, 70, 8, kEventsLabel},
     {1334, "EDIT", "", 86, 40, 170, 12, kEventsEdit},
     {2113, "STATIC", "Nachname :", 14, 56, 70, 8, kEventsLabel},
     {1336, "EDIT", "", 86, 54, 170, 12, kEventsEdit},
     {2114, "STATIC", "Strasse :", 14, 70, 70, 8, kEventsLabel},
     {1015, "EDIT", "", 86, 68, 170, 12, kEventsEdit},
     {2115, "STATIC", "PLZ :", 14, 84, 70, 8, kEventsLabel},
     {1309, "EDIT", "", 86, 82, 170, 12, kEventsEdit},
     {2116, "STATIC", "Ort :", 14, 98, 70, 8, kEventsLabel},
     {1017, "EDIT", "", 86, 96, 170, 12, kEventsEdit},
     {2117, "STATIC", "Land :", 14, 112, 70, 8, kEventsLabel},
     {1310, "EDIT", "", 86, 110, 170, 12, kEventsEdit},
     {2118, "STATIC", "Telefon :", 14, 126, 70, 8, kEventsLabel},
     {1333, "EDIT", "", 86, 124, 170, 12, kEventsEdit},
     {2119, "STATIC", "Bemerkungen 1 :", 14, 140, 70, 8, kEventsLabel},
     {1312, "EDIT", "", 86, 138, 170, 12, kEventsEdit},
     {2120, "STATIC", "Bemerkungen 2 :", 14, 154, 70, 8, kEventsLabel},
     {1313, "EDIT", "", 86, 152, 170, 12, kEventsEdit},
     {IDC_EVENTS_SEPARATOR, "STATIC", "", 14, 168, 242, 1, SS_ETCHEDHORZ | WS_CHILD},
     {IDC_EVENTS_FIRST, "BUTTON", "<<", 60, 176, 24, 14, kEventsNavButton},
     {IDC_EVENTS_PREVIOUS, "BUTTON", "<", 86, 176, 24, 14, kEventsNavButton},
     {IDC_EVENTS_POSITION, "EDIT", "", 112, 177, 46, 12, ES_CENTER | ES_READONLY | WS_BORDER | WS_CHILD},
     {IDC_EVENTS_NEXT, "BUTTON", ">", 160, 176, 24, 14, kEventsNavButton},
     {IDC_EVENTS_LAST, "BUTTON", ">>", 186, 176, 24, 14, kEventsNavButton},
     // The buttons of both pages.
     {IDC_EVENTS_NEW, "BUTTON", "Neu", 7, 207, 56, 14, kEventsButton},
     {IDC_EVENTS_SAVE, "BUTTON", "Speichern", 67, 207, 56, 14, kEventsButton},
     {IDC_EVENTS_DELETE, "BUTTON", "Löschen", 127, 207, 56, 14, kEventsButton},
     {IDOK, "BUTTON", "Schließen", 207, 207, 56, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | kEventsChild}}};
// Ties the template to the id that the constructor hands to CDialog.
const kv::DialogTemplateRegistration kEventsRegistration(IDD_EVENTS_PART, kEventsTemplate);

bool IsIn(UINT id, const UINT* ids, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (ids[i] == id) return true;
  return false;
}

}  // namespace

// The tabs are inserted before ShowPage, which selects one of them, and the events are loaded
// before the edits and the list are filled. The result of LoadEvents is not needed: without a file
// the dialog opens with an empty list.
BOOL CEventsPartDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(IDC_EVENTS_TABS))) {
    tabs->InsertItem(kTabEvent, kv::LoadString(61504));
    tabs->InsertItem(kTabParticipant, kv::LoadString(61521));
  }
  ShowPage(kTabEvent);
  LoadEvents();
  ShowSelectedEvent();
  ShowSelectedParticipant();
  if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_EVENTS_LIST))) {
    // The list box has no LBS_SORT style, so the rows keep the order of m_events and row 2 is
    // event 2. Sorting it would make m_nSelEvent point to the wrong event.
    for (const CKVEvent* event : m_events) list->AddString(event->GetField(0));
    list->SetCurSel(m_nSelEvent);
  }
  Focus(kEventFieldEdits[0]);
  return FALSE;  // the focus is set
}

// Everything but the participant tab counts as the occasion page, also a missing tab control or no
// selected tab.
int CEventsPartDlg::CurrentTab() const {
  const auto* tabs = static_cast<const CTabCtrl*>(GetDlgItem(IDC_EVENTS_TABS));
  return tabs && tabs->GetCurSel() == kTabParticipant ? kTabParticipant : kTabEvent;
}

void CEventsPartDlg::Focus(UINT id) {
  if (CWnd* control = GetDlgItem(int(id))) GotoDlgCtrl(control);
}

// Serves both the start of the dialog, where the tab still has to be selected, and a click on a
// tab, where the control has already moved and is left alone. A control added to one page must be
// listed here as well.
void CEventsPartDlg::ShowPage(int tab) {
  auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(IDC_EVENTS_TABS));
  if (tabs && tabs->GetCurSel() != tab) tabs->SetCurSel(tab);
  const bool events = tab == kTabEvent;
  const auto show = [this](UINT id, bool visible) {
    if (CWnd* control = GetDlgItem(int(id))) control->ShowWindow(visible ? SW_SHOW : SW_HIDE);
  };
  for (UINT id : {IDC_EVENTS_LIST, IDC_EVENTS_LIST_LABEL, IDC_EVENTS_CONTACT_GROUP}) show(id, events);
  for (UINT id : kEventFieldEdits) show(id, events);
  for (UINT id : kEventLabels) show(id, events);
  for (UINT id : kParticipantFieldEdits) show(id, !events);
  for (UINT id : kParticipantLabels) show(id, !events);
  for (UINT id : {IDC_EVENTS_SEPARATOR, IDC_EVENTS_POSITION, IDC_EVENTS_FIRST, IDC_EVENTS_PREVIOUS, IDC_EVENTS_NEXT,
                  IDC_EVENTS_LAST})
    show(id, !events);
  Focus(events ? kEventFieldEdits[0] : kParticipantFieldEdits[0]);
}

void CEventsPartDlg::SetPositionText(int position, int count) {
  // Two 32-bit numbers take at most 11 characters each with their sign; with " / " and the end
  // mark that makes 26, so 32 are enough.
  char text[32];
  std::snprintf(text, sizeof text, "%d / %d", position, count);
  SetDlgItemText(IDC_EVENTS_POSITION, text);
}

void CEventsPartDlg::ShowSelectedEvent() {
  const CKVEvent* event = m_events.GetAt(m_nSelEvent);
  if (!event) return;
  // Setting the text of an edit raises EN_CHANGE just as typing does. The flag tells OnCommand
  // that the program is filling the edits, so that merely showing an event does not mark it as
  // modified.
  m_bFillingEvent = true;
  for (int i = 0; i < 7; ++i) SetDlgItemText(kEventFieldEdits[i], event->GetField(i));
  m_bFillingEvent = false;
}

void CEventsPartDlg::ShowSelectedParticipant() {
  const CKVEvent* event = m_events.GetAt(m_nSelEvent);
  if (!event) return;
  const CParticipantsList* participants = event->GetParticipantList();
  m_bFillingParticipant = true;
  // An event without participants is normal: the index becomes -1, which also stops the four
  // navigation buttons, and the edits are emptied so that they do not show someone from another
  // event.
  if (participants->IsEmpty()) {
    m_nSelParticipant = -1;
    for (UINT id : kParticipantFieldEdits) SetDlgItemText(id, "");
  } else {
    const CParticipant* participant = participants->GetAt(m_nSelParticipant);
    if (!participant) {
      // The flag has to be lowered on this way out too; otherwise OnCommand would ignore what the
      // user types into the participant edits.
      m_bFillingParticipant = false;
      return;
    }
    for (int i = 0; i < 10; ++i) SetDlgItemText(kParticipantFieldEdits[i], participant->GetField(i));
  }
  m_bFillingParticipant = false;
  // The index counts from 0 and the display from 1: index 2 of 5 shows "3 / 5", and the -1 of an
  // empty list shows "0 / 0".
  SetPositionText(m_nSelParticipant + 1, participants->GetCount());
}

void CEventsPartDlg::ClearParticipantEdits() {
  // Raised so that emptying the edits does not count as a change by the user; ClearEventEdits does
  // the same with its own flag.
  m_bFillingParticipant = true;
  for (UINT id : kParticipantFieldEdits) SetDlgItemText(id, "");
  m_bFillingParticipant = false;
}

void CEventsPartDlg::ClearEventEdits() {
  m_bFillingEvent = true;
  for (UINT id : kEventFieldEdits) SetDlgItemText(id, "");
  m_bFillingEvent = false;
}

void CEventsPartDlg::SelectInList() {
  if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_EVENTS_LIST))) list->SetCurSel(m_nSelEvent);
}

// Creates no record yet: it empties the edits and raises the flags, and OnSave adds a record once
// something has been typed. A new event also starts a new participant, hence m_bNewParticipant is
// set on both pages.
void CEventsPartDlg::OnNew() {
  ClearParticipantEdits();
  m_bNewParticipant = true;
  if (CurrentTab() == kTabEvent) {
    ClearEventEdits();
    m_bNewEvent = true;
    if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_EVENTS_LIST))) list->SetCurSel(-1);
    SetDlgItemText(IDC_EVENTS_POSITION, "1 / 1");
    Focus(kEventFieldEdits[0]);
  } else {
    if (const CKVEvent* event = m_events.GetAt(m_nSelEvent)) {
      const int n = event->GetParticipantList()->GetCount();
      // Shows the place the new participant will take at the end: with 3 present it reads "4 / 4".
      SetPositionText(n + 1, n + 1);
    }
    Focus(kParticipantFieldEdits[0]);
  }
}

// Takes the edits into the records in memory, the event before the participant: a new event
// becomes `current`, and the participant typed with it must go into that event's list. Parts
// without a modified flag are left as they are.
void CEventsPartDlg::OnSave() {
  CKVEvent* current = m_events.GetAt(m_nSelEvent);
  auto* list = static_cast<CListBox*>(GetDlgItem(IDC_EVENTS_LIST));
  const std::string name = GetDlgItemText(kEventFieldEdits[0]);
  const auto takeEventFields = [this](CKVEvent& event) {
    // Starts at 1 because the name, field 0, is set by the callers, which also put it into the
    // list box.
    for (int i = 1; i < 7; ++i) event.SetField(i, GetDlgItemText(kEventFieldEdits[i]));
  };
  // List box and m_events both grow at the end, so the new row and the new event share the index
  // count - 1.
  const auto appendEvent = [&] {
    if (list) list->AddString(name);
    auto* event = new CKVEvent(name);
    takeEventFields(*event);
    m_events.AddTail(event);
    m_nSelEvent = m_events.GetCount() - 1;
    current = event;
  };
  if (m_bNewEvent && m_bEventModified) {
    appendEvent();
  } else if (m_bEventModified) {
    if (current) {
      if (list) {
        // A list box cannot rename a row, so it is removed and inserted again at the same index,
        // which keeps rows and events aligned. The selection is lost with the row; SelectInList
        // below restores it.
        list->DeleteString(UINT(m_nSelEvent));
        list->InsertString(m_nSelEvent, name);
      }
      current->SetField(0, name);
      takeEventFields(*current);
    } else {
      // Text was typed while no event was selected, for example in a still empty list: it becomes
      // a new event even without a click on the button for a new one.
      appendEvent();
    }
  }
  SelectInList();
  m_bNewEvent = false;
  m_bEventModified = false;

  if (current) {
    CParticipantsList* participants = current->GetParticipantList();
    const auto takeParticipantFields = [this](CParticipant& participant) {
      for (int i = 0; i < 10; ++i) participant.SetField(i, GetDlgItemText(kParticipantFieldEdits[i]));
    };
    if (m_bNewParticipant && m_bParticipantModified) {
      auto* participant = new CParticipant;
      takeParticipantFields(*participant);
      participants->AddTail(participant);
      m_nSelParticipant = participants->GetCount() - 1;
    } else if (m_bParticipantModified) {
      CParticipant* participant = participants->GetAt(m_nSelParticipant);
      // With an empty list the index is -1 and GetAt gives null; the typed text then becomes a new
      // participant, the first one at index 0.
      if (!participant) {
        participant = new CParticipant;
        participants->AddTail(participant);
        m_nSelParticipant = participants->GetCount() - 1;
      }
      takeParticipantFields(*participant);
    }
    // The index may still come from the previously selected event: after index 2 there, a new
    // event saved without participants needs -1.
    if (participants->IsEmpty()) m_nSelParticipant = -1;
  }
  m_bNewParticipant = false;
  m_bParticipantModified = false;
}

void CEventsPartDlg::OnDelete() {
  CKVEvent* event = m_events.GetAt(m_nSelEvent);
  if (!event) return;
  if (CurrentTab() == kTabEvent) {
    // Deletes the event together with the participants it owns, so `event` must not be used from
    // here on.
    m_events.RemoveAt(m_nSelEvent);
    if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_EVENTS_LIST))) list->DeleteString(UINT(m_nSelEvent));
    // The next event moves up into the index, so it normally stays. Deleting index 2 of 3 leaves a
    // count of 2, and the index steps back to 1; deleting the only event gives -1, no selection.
    if (m_nSelEvent == m_events.GetCount()) --m_nSelEvent;
    SelectInList();
    ShowSelectedEvent();
    Focus(kEventFieldEdits[0]);
  } else {
    CParticipantsList* participants = event->GetParticipantList();
    if (participants->GetAt(m_nSelParticipant)) {
      participants->RemoveAt(m_nSelParticipant);
      // Same step back as for events. When the last remaining participant goes, the index is -1
      // and ShowSelectedParticipant empties the edits.
      if (m_nSelParticipant == participants->GetCount()) --m_nSelParticipant;
    }
    ShowSelectedParticipant();
    Focus(kParticipantFieldEdits[0]);
  }
}

void CEventsPartDlg::OnSelchangeEvents() {
  const auto* list = static_cast<CListBox*>(GetDlgItem(IDC_EVENTS_LIST));
  if (!list) return;
  m_nSelEvent = list->GetCurSel();
  // Another event has its own participants, so the display starts at its first one. If it has
  // none, ShowSelectedParticipant turns the 0 into -1.
  m_nSelParticipant = 0;
  ShowSelectedEvent();
  ShowSelectedParticipant();
}

void CEventsPartDlg::OnFirst() {
  // Covers both the first participant, 0, and no participant, -1.
  if (m_nSelParticipant < 1) return;
  m_nSelParticipant = 0;
  ShowSelectedParticipant();
}

void CEventsPartDlg::OnPrevious() {
  if (m_nSelParticipant < 1) return;
  --m_nSelParticipant;
  ShowSelectedParticipant();
}

void CEventsPartDlg::OnNext() {
  const CKVEvent* event = m_events.GetAt(m_nSelEvent);
  // The last index is count - 1: with 4 participants the step from 3 is refused. The test for a
  // negative index comes first and keeps the button idle while no participant is selected.
  if (m_nSelParticipant < 0 || !event || m_nSelParticipant >= event->GetParticipantList()->GetCount() - 1) return;
  ++m_nSelParticipant;
  ShowSelectedParticipant();
}

void CEventsPartDlg::OnLast() {
  const CKVEvent* event = m_events.GetAt(m_nSelEvent);
  if (m_nSelParticipant < 0 || !event || m_nSelParticipant >= event->GetParticipantList()->GetCount() - 1) return;
  m_nSelParticipant = event->GetParticipantList()->GetCount() - 1;
  ShowSelectedParticipant();
}

void CEventsPartDlg::OnOK() {
  // Text not yet saved is taken over first, so closing does not lose it. OnSave lowers both flags,
  // so another click after a failed write goes straight to SaveEvents.
  if (m_bEventModified || m_bParticipantModified) OnSave();
  // Not written: the dialog stays open so that the user can try again or cancel.
  if (!SaveEvents()) return;
  EndDialog(IDOK);
}

// Changes in the edits are sorted out first, then the list and the buttons. What is not handled
// here, such as IDOK, goes on to CDialog.
BOOL CEventsPartDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    if (IsIn(id, kParticipantFieldEdits, 10)) {
      // Text set by the program arrives here as well and is told apart by the filling flag.
      if (!m_bFillingParticipant) m_bParticipantModified = true;
      return TRUE;
    }
    if (IsIn(id, kEventFieldEdits, 7)) {
      if (!m_bFillingEvent) m_bEventModified = true;
      return TRUE;
    }
  }
  if (id == IDC_EVENTS_LIST && code == LBN_SELCHANGE) {
    OnSelchangeEvents();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_EVENTS_NEW:
        OnNew();
        return TRUE;
      case IDC_EVENTS_SAVE:
        OnSave();
        return TRUE;
      case IDC_EVENTS_DELETE:
        OnDelete();
        return TRUE;
      case IDC_EVENTS_FIRST:
        OnFirst();
        return TRUE;
      case IDC_EVENTS_PREVIOUS:
        OnPrevious();
        return TRUE;
      case IDC_EVENTS_NEXT:
        OnNext();
        return TRUE;
      case IDC_EVENTS_LAST:
        OnLast();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CEventsPartDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_EVENTS_TABS && header->code == TCN_SELCHANGE) {
    // TCN_SELCHANGE arrives after the control has switched, so CurrentTab already gives the new
    // page.
    ShowPage(CurrentTab());
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}
