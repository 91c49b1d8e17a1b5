// Scanner frames into pictures: each sample depth and frame format, three single-colour
// frames into one picture, and frames whose data or parameters do not add up.
#include <gtest/gtest.h>

#include "poster/program/SaneFrames.h"

namespace {

using namespace kv::poster;

// Feeds hand-made frames to AddSaneFrame and checks the picture it builds. A frame is its
// parameters (format, last-frame flag, bytes per line, pixels per line, lines, depth) with the raw
// bytes, which this helper packs. The caller's picture carries the state from one frame to the
// next, so colour planes have to go into the same one. A refused frame leaves it unchanged.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(char(v));
  return out;
}

TEST(SaneFrames, FormatsAndDepthsBecomePixels) {
  const uint16_t wide[] = {0xFF00, 0x1234};  // 16-bit samples in the machine's order
  // The length is given because the samples contain a zero byte, which would end a C string. Only
  // a sample's high byte reaches the pixel: 0x1234 becomes 0x12.
  QByteArray sixteen(reinterpret_cast<const char*>(wide), 4);
  struct Case {
    const char* name;
    SaneFrameParams params;
    QByteArray data;
    QSize size;
    QRgb first, last;
  } cases[] = {
      {"grey 8", {kSaneGray, true, 3, 2, 2, 8}, Bytes({10, 20, 0, 30, 40, 0}), {2, 2}, qRgb(10, 10, 10),
       qRgb(40, 40, 40)},
      {"colour 8", {kSaneRgb, true, 6, 2, 1, 8}, Bytes({1, 2, 3, 4, 5, 6}), {2, 1}, qRgb(1, 2, 3), qRgb(4, 5, 6)},
      {"grey 16", {kSaneGray, true, 4, 2, 1, 16}, sixteen, {2, 1}, qRgb(255, 255, 255), qRgb(0x12, 0x12, 0x12)},
      {"line art, a set bit is black", {kSaneGray, true, 1, 8, 1, 1}, Bytes({0x80}), {8, 1}, qRgb(0, 0, 0),
       qRgb(255, 255, 255)},
      {"lines as the data holds", {kSaneGray, true, 1, 1, -1, 8}, Bytes({7, 8, 9}), {1, 3}, qRgb(7, 7, 7),
       qRgb(9, 9, 9)},
  };
  // Line padding is skipped: "grey 8" has 3 bytes per line for 2 pixels, so its last pixel is byte
  // 4, the 40. With -1 lines the data decides: 3 bytes at 1 per line make 3 rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage picture;
    ASSERT_TRUE(AddSaneFrame(picture, c.params, c.data));
    EXPECT_EQ(picture.size(), c.size);
    EXPECT_EQ(picture.pixel(0, 0), c.first);
    EXPECT_EQ(picture.pixel(c.size.width() - 1, c.size.height() - 1), c.last);
  }
}

TEST(SaneFrames, ThreeSingleColourFramesMakeOnePicture) {
  QImage picture;
  // Each frame fills one channel of both pixels; only the blue one carries the last-frame flag.
  ASSERT_TRUE(AddSaneFrame(picture, {kSaneRed, false, 2, 2, 1, 8}, Bytes({200, 0})));
  ASSERT_TRUE(AddSaneFrame(picture, {kSaneGreen, false, 2, 2, 1, 8}, Bytes({100, 0})));
  ASSERT_TRUE(AddSaneFrame(picture, {kSaneBlue, true, 2, 2, 1, 8}, Bytes({50, 255})));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(200, 100, 50));
  EXPECT_EQ(picture.pixel(1, 0), qRgb(0, 0, 255));
}

TEST(SaneFrames, FramesThatDoNotAddUpAreRefused) {
  const struct {
    const char* name;
    SaneFrameParams params;
    QByteArray data;
  } cases[] = {
      {"data shorter than the lines", {kSaneGray, true, 2, 2, 3, 8}, Bytes({1, 2, 3, 4})},
      {"line shorter than its pixels", {kSaneRgb, true, 5, 2, 1, 8}, Bytes({1, 2, 3, 4, 5})},
      {"no pixels", {kSaneGray, true, 1, 0, 1, 8}, Bytes({1})},
      {"odd depth", {kSaneGray, true, 2, 1, 1, 12}, Bytes({1, 2})},
      {"unknown format", {7, true, 1, 1, 1, 8}, Bytes({1})},
      {"no data", {kSaneGray, true, 1, 1, -1, 8}, QByteArray()},
  };
  // The first case needs 3 lines of 2 bytes, 6 in all, and has 4; the second needs 6 bytes for two
  // colour pixels and its line has 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with a known pixel, so that a refusal after a partial write would show.
    QImage picture(1, 1, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    EXPECT_FALSE(AddSaneFrame(picture, c.params, c.data));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(1, 2, 3));
  }
}

}  // namespace
