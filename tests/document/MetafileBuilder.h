#pragma once
// Small placeable metafiles for the tests of shapes and contours.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/GdiTypes.h"

namespace kv::test {

// A placeable Windows metafile in a window of `width` x `height` units that fills
// rectangles without outline, each in its own colour.
class MetafileBuilder {
 public:
  MetafileBuilder(int width, int height) : width_(width), height_(height) {
    Record(0x020B, {0, 0});                                      // window origin (y, x)
    Record(0x020C, {uint16_t(height), uint16_t(width)});        // window extent (y, x)
    Record(0x02FA, {5, 0, 0, 0, 0});                             // null pen
    Record(0x012D, {0});                                         // selected
    ++objects_;
  }

  MetafileBuilder& Fill(int left, int top, int right, int bottom, COLORREF color) {
    Record(0x02FC, {0, uint16_t(color & 0xFFFF), uint16_t(color >> 16), 0});  // solid brush
    const uint16_t slot = uint16_t(objects_++);
    Record(0x012D, {slot});
    Record(0x041B, {uint16_t(bottom), uint16_t(right), uint16_t(top), uint16_t(left)});
    Record(0x01F0, {slot});
    --objects_;
    return *this;
  }

  std::string Bytes() const {
    std::string body = records_;
    Put32(body, 3), Put16(body, 0);  // end of file
    std::string file;
    Put32(file, 0x9AC6CDD7u), Put16(file, 0);
    for (int v : {0, 0, width_, height_, 254}) Put16(file, uint16_t(v));  // tenths of a millimetre
    Put32(file, 0);
    uint16_t checksum = 0;
    for (size_t i = 0; i < file.size(); i += 2) checksum ^= uint16_t(uint8_t(file[i]) | uint8_t(file[i + 1]) << 8);
    Put16(file, checksum);
    Put16(file, 1), Put16(file, 9), Put16(file, 0x0300);
    Put32(file, uint32_t((18 + body.size()) / 2));
    Put16(file, 2), Put32(file, 16), Put16(file, 0);
    return file + body;
  }

 private:
  static void Put16(std::string& out, uint16_t v) { out += char(v & 0xFF), out += char(v >> 8); }
  static void Put32(std::string& out, uint32_t v) { Put16(out, uint16_t(v)), Put16(out, uint16_t(v >> 16)); }
  void Record(uint16_t function, std::initializer_list<uint16_t> words) {
    Put32(records_, uint32_t(3 + words.size()));
    Put16(records_, function);
    for (uint16_t w : words) Put16(records_, w);
  }

  int width_, height_;
  int objects_ = 0;
  std::string records_;
};

}  // namespace kv::test
