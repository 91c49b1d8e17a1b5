#pragma once
// Title, artist, album and playing time of an MP3 file.
#include <atomic>
#include <string>

class CMP3Info {
 public:
  CMP3Info() = default;
  // Reads the file unless the path is empty.
  explicit CMP3Info(const std::string& path);

  // False when the file cannot be opened; true otherwise, also without a stream or tag
  // (the values then stay empty and 0). Once `cancel` is set the reading stops soon.
  bool Read(const std::string& path, const std::atomic<bool>* cancel = nullptr);
  // Reads the bytes of a file.
  void ReadMemory(const void* data, size_t size);

  std::string GetTitle() const { return m_strTitle; }
  std::string GetArtist() const { return m_strArtist; }
  std::string GetAlbum() const { return m_strAlbum; }
  // Whole seconds.
  int GetDuration() const { return m_nDuration; }
  std::string GetPath() const { return m_strPath; }

  // "m:ss": 225 gives "3:45".
  static std::string FormatDuration(int seconds);

 private:
  void Reset();

  std::string m_strPath;
  std::string m_strTitle;
  std::string m_strArtist;
  std::string m_strAlbum;
  int m_nDuration = 0;
};
