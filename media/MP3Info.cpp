/*
 * Copies title, artist, album and whole seconds out of the platform's tag reader, from a path or
 * from bytes in memory, clearing the old values first.
 */
#include "media/MP3Info.h"

#include "platform/Text.h"
#include "platform/audio/AudioTags.h"

CMP3Info::CMP3Info(const std::string& path) {
  if (!path.empty()) Read(path);
}

void CMP3Info::Reset() {
  m_strPath.clear();
  m_strTitle.clear();
  m_strArtist.clear();
  m_strAlbum.clear();
  m_nDuration = 0;
}

bool CMP3Info::Read(const std::string& path, const std::atomic<bool>* cancel) {
  Reset();
  kv::AudioTags tags;
  if (!kv::ReadMp3Tags(path, tags, cancel)) return false;
  m_strTitle = tags.title;
  m_strArtist = tags.artist;
  m_strAlbum = tags.album;
  m_nDuration = tags.seconds;
  // Set only after a successful read, so a failed one leaves the path empty.
  m_strPath = path;
  return true;
}

void CMP3Info::ReadMemory(const void* data, size_t size) {
  // Also empties the path, which stays empty for bytes from memory.
  Reset();
  kv::AudioTags tags;
  kv::ReadMp3TagsFromMemory(data, size, tags);
  m_strTitle = tags.title;
  m_strArtist = tags.artist;
  m_strAlbum = tags.album;
  m_nDuration = tags.seconds;
}

// Minutes never roll over into hours: 3725 gives "62:05".
std::string CMP3Info::FormatDuration(int seconds) { return kv::Format("%d:%02d", seconds / 60, seconds % 60); }
