#pragma once
// The tags and playing time of an MP3 file: the tag joined from ID3v2 and ID3v1 (the
// newer form first), as UTF-8, and the duration of the MPEG stream (from its Xing or
// VBRI header, else from the bit rate and the stream length), whole seconds cut off.
// Of an ID3v2 tag only title, artist and album are read, and only from its first few
// megabytes; reading one file takes a bounded amount of time and memory.
#include <atomic>
#include <cstddef>
#include <string>

namespace kv {

struct AudioTags {
  std::string title;
  std::string artist;
  std::string album;
  int seconds = 0;
};

// False only when the file cannot be opened for reading (also when it is no regular
// file); a file that holds no MPEG stream or no tag gives true with the values left
// empty. Once `cancel` is set the reading stops soon, with what it had.
bool ReadMp3Tags(const std::string& path, AudioTags& tags, const std::atomic<bool>* cancel = nullptr);
// The same for the bytes of a file.
void ReadMp3TagsFromMemory(const void* data, size_t size, AudioTags& tags);

}  // namespace kv
