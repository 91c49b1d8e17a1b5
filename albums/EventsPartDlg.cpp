#include "albums/EventsPartDlg.h"

#include <cstdint>
#include <new>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace {
constexpr const char* kEventsFileName = "events_2.dat";
}  // namespace

CEventsPartDlg::CEventsPartDlg(CWnd* parent) : CDialog(IDD_EVENTS_PART, parent) {}

CEventsPartDlg::~CEventsPartDlg() = default;

std::filesystem::path CEventsPartDlg::EventsFileForReading() { return kv::DataPathForReading(kEventsFileName); }
std::filesystem::path CEventsPartDlg::EventsFileForWriting() { return kv::DataPathForWriting(kEventsFileName); }

CParticipant* CEventsPartDlg::GetSelectedParticipant() const {
  const CKVEvent* event = GetSelectedEvent();
  return event ? event->GetParticipantList()->GetAt(m_nSelParticipant) : nullptr;
}

void CEventsPartDlg::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(m_nSelEvent) << int32_t(m_nSelParticipant);
  } else {
    int32_t event = -1, participant = -1;
    ar >> event >> participant;
    m_nSelEvent = event;
    m_nSelParticipant = participant;
  }
  m_events.Serialize(ar);
}

bool CEventsPartDlg::LoadEvents() {
  // Only read: the file's permissions stay as they are.
  std::string bytes;
  if (!kv::ReadWholeFile(EventsFileForReading(), bytes)) return false;
  try {
    CArchive ar(bytes);
    Serialize(ar);
  } catch (const kv::ArchiveError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CEventsPartDlg::SaveEvents() {
  return CArchive::StoreToFile(EventsFileForWriting(), [&](CArchive& ar) { Serialize(ar); });
}
