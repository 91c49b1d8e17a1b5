#pragma once
// MP3 files put together byte by byte: an ID3v2.4 tag of chosen frames ahead of a plain
// MPEG-1 Layer III stream (128 kbit/s at 44.1 kHz, frames of 417 bytes of silence).
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

// A text frame of ID3v2.4 in UTF-8.
inline std::string Id3TextFrame(const std::string& id, const std::string& text) {
  const std::string data = '\x03' + text;
  std::string frame = id;
  const size_t size = data.size();
  for (int shift : {21, 14, 7, 0}) frame += char((size >> shift) & 0x7F);
  frame += std::string(2, '\0');
  return frame + data;
}

// The tag holding `frames` in this order.
inline std::string Id3Tag(const std::vector<std::string>& frames) {
  std::string body;
  for (const std::string& frame : frames) body += frame;
  std::string tag = std::string("ID3\x04\x00\x00", 6);
  for (int shift : {21, 14, 7, 0}) tag += char((body.size() >> shift) & 0x7F);
  return tag + body;
}

// `count` user text frames of 24 bytes each, as a tag filled with comments has: "Notiz"
// and a running number of eight digits.
inline std::string SmallFrames(size_t count) {
  const std::string first = Id3TextFrame("TXXX", std::string("Notiz\0", 6) + "00000000");
  std::string frames;
  frames.reserve(count * first.size());
  for (size_t i = 0; i < count; ++i) {
    frames += first;
    char* digit = frames.data() + frames.size();
    for (size_t n = i; n; n /= 10) *--digit = char('0' + n % 10);
  }
  return frames;
}

// `frames` frames of the stream: 417 bytes each, 0.0261 s each.
inline std::string SilentStream(int frames) {
  std::string frame(417, '\0');
  frame[0] = '\xFF', frame[1] = '\xFB', frame[2] = '\x90', frame[3] = '\x00';
  std::string stream;
  for (int i = 0; i < frames; ++i) stream += frame;
  return stream;
}

}  // namespace kv::test
