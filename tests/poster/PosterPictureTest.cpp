// The poster picture: reading with limits, scaling methods, encoders by MIME type.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstring>

#include "platform/LittleEndian.h"
#include "poster/PosterStrings.h"
#include "poster/program/PosterPicture.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TiffFixtures.h"

namespace {

using namespace kv::poster;

QImage Checkerboard(int size) {
  QImage image(size, size, QImage::Format_RGB32);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  return image;
}

TEST(PosterPicture, ShrinkingACheckerboardByMethod) {
  const QImage board = Checkerboard(64);
  for (int code : {6, 7}) {
    const QImage small = ScalePicture(board, 16, 16, code);
    ASSERT_FALSE(small.isNull());
    for (const QPoint at : {QPoint(0, 0), QPoint(7, 9), QPoint(15, 15)}) {
      const int grey = qRed(small.pixel(at));
      EXPECT_NEAR(grey, 128, 12) << code;
    }
  }
  const QImage nearest = ScalePicture(board, 16, 16, 5);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const QRgb c = nearest.pixel(x, y);
      EXPECT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << x << "," << y;
    }
  // Enlarging keeps the corners' colours with every method.
  for (int code : {3, 4, 5, 6, 7}) {
    const QImage big = ScalePicture(Checkerboard(2), 8, 8, code);
    EXPECT_LT(qRed(big.pixel(0, 0)), 64) << code;
    EXPECT_GT(qRed(big.pixel(7, 0)), 191) << code;
  }
}

TEST(PosterPicture, EncoderByMimeType) {
  EXPECT_EQ(MimeTypeForExtension("jpg"), "image/jpeg");
  EXPECT_EQ(MimeTypeForExtension("tiff"), "image/tiff");
  EXPECT_EQ(MimeTypeForExtension("JPG"), "image/JPG");
  const QImage picture = Checkerboard(4);
  const std::string folder = ::testing::TempDir();
  EXPECT_FALSE(WritePictureFile(picture, folder + "/x.JPG", "image/JPG"));
  EXPECT_FALSE(WritePictureFile(picture, folder + "/x.pcx", "image/pcx"));
  EXPECT_TRUE(WritePictureFile(picture, folder + "/x.gif", "image/gif"));
  QImage back;
  ASSERT_TRUE(ReadRasterPicture(QString::fromStdString(folder + "/x.gif"), back));
  EXPECT_EQ(back.size(), QSize(4, 4));
  EXPECT_EQ(back.pixel(1, 0), qRgb(255, 255, 255));
}

TEST(PosterPicture, TargetSizeUsesTheProgramsInch) {
  const PosterPixels p = PosterTargetSize(72, 72, 50, 40);
  EXPECT_EQ(p.width, 1417);
  EXPECT_EQ(p.height, 1133);
  // No resolution in the file: 72 dpi.
  EXPECT_EQ(PosterTargetSize(0, 0, 50, 40).width, 1417);
}

// A picture of one colour written by Qt in a format (with a compression where it has one).
QByteArray Written(int side, const char* format, int compression = -1) {
  QImage picture(side, side, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setCompression(compression);
  writer.write(picture);
  return data;
}

// A PNG whose header promises a picture far beyond the limit.
QByteArray PngWithSize(uint32_t width, uint32_t height) {
  QByteArray data = Written(1, "png");
  // IHDR's width and height are big-endian right after the chunk type at offset 12.
  for (int i = 0; i < 4; ++i) {
    data[16 + i] = char(width >> (24 - 8 * i));
    data[20 + i] = char(height >> (24 - 8 * i));
  }
  // A correct checksum, so that only the size can be what refuses the file.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData() + 12), 17);
  for (int i = 0; i < 4; ++i) data[29 + i] = char(crc >> (24 - 8 * i));
  return data;
}

QByteArray BmpWithSize(int32_t width, int32_t height) {
  QByteArray data(54, '\0');
  data[0] = 'B', data[1] = 'M';
  kv::StoreLe32(data.data() + 2, 54);
  kv::StoreLe32(data.data() + 10, 54);
  kv::StoreLe32(data.data() + 14, 40);
  kv::StoreLe32(data.data() + 18, uint32_t(width));
  kv::StoreLe32(data.data() + 22, uint32_t(height));
  kv::StoreLe16(data.data() + 26, 1);
  kv::StoreLe16(data.data() + 28, 24);
  return data;
}

// A small compressed TIFF whose header states the given size.
QByteArray TiffWithSize(uint32_t width, uint32_t height) {
  const std::string sized = kv::test::WithTiffSize(Written(64, "tiff", 1).toStdString(), width, height);
  return QByteArray(sized.data(), qsizetype(sized.size()));
}

// Pictures beyond the limit are refused by the size their header states, in every format
// the suite's own readers know, and told as too large rather than as damaged or unknown.
TEST(PosterPicture, PicturesBeyondTheLimitAreTooLarge) {
  QImage out;
  // Sides beyond what a picture can have are too large as well, however few the pixels.
  for (const QByteArray& data : {TiffWithSize(17000, 17000), TiffWithSize(70000, 70000), PngWithSize(20000, 20000),
                                 BmpWithSize(60000, 60000), PngWithSize(100000, 1000), PngWithSize(70000, 2)}) {
    EXPECT_EQ(ReadPictureData(data, out), PictureRead::TooLarge) << data.left(4).toHex().toStdString();
    EXPECT_TRUE(out.isNull());
  }
  // The limit of the caller holds as well; a picture within it is read.
  const QByteArray small = TiffWithSize(64, 64);
  EXPECT_EQ(ReadPictureData(small, out, 64 * 64 * 4 - 1), PictureRead::TooLarge);
  EXPECT_EQ(ReadPictureData(small, out, 64 * 64 * 4), PictureRead::Read);
  EXPECT_EQ(out.size(), QSize(64, 64));
  EXPECT_EQ(RefusalMessageId(PictureRead::TooLarge), unsigned(kv::poster::IDS_PICTURE_TOO_LARGE_TO_OPEN));
}

// Small files of huge pictures are refused as too large from their headers, at once and in
// little memory (the two-tone page by the poster program's own limit of a gigabyte at 32
// bits a pixel, the others by what their pixel data may buy); a scanned page and a poster
// of 108 megapixels that compress well, a camera's photo of 100 and a panorama of 104 are
// read, never taken for damaged.
TEST(PosterPicture, HugePicturesOfSmallFilesAreTooLargeAndOrdinaryOnesAreRead) {
  kv::test::TempDir dir;
  ASSERT_EQ(kv::test::WriteHugePictureFiles(dir.Path()).size(), 5u);
  const fs::path ordinary = kv::test::PictureFixtures();  // written by the build
  const struct {
    fs::path file;
    PictureRead read;
    long maxPeakMb;
  } cases[] = {{dir / "fax.tif", PictureRead::TooLarge, 24},        {dir / "grey.tif", PictureRead::TooLarge, 24},
               {dir / "page.png", PictureRead::TooLarge, 24},       {dir / "padded.jpg", PictureRead::TooLarge, 24},
               {dir / "padded.png", PictureRead::TooLarge, 24},     {ordinary / "scan.png", PictureRead::Read, 700},
               {ordinary / "poster.png", PictureRead::Read, 700},   {ordinary / "camera.jpg", PictureRead::Read, 700},
               {ordinary / "panorama.jpg", PictureRead::Read, 700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    QImage image;
    PictureRead read = PictureRead::NotAPicture;
    const kv::test::Cost cost = kv::test::Measure([&] { read = ReadPictureFile(c.file.string(), image); });
    EXPECT_EQ(read, c.read);
    if (cost.peakGrowthMb >= 0) EXPECT_LT(cost.peakGrowthMb, c.maxPeakMb);
    if (c.read == PictureRead::TooLarge) EXPECT_LT(cost.cpuSeconds, 0.5);
  }
}

TEST(PosterPicture, DamagedAndOversizedHeadersAreRefused) {
  QImage out;
  const QByteArray cases[] = {
      PngWithSize(100000, 100000), BmpWithSize(60000, 60000), BmpWithSize(-5, 0),
      QByteArray("GIF89a\xff\xff\xff\xff", 10), QByteArray("\xff\xd8\xff\xe0 kaputt", 11),
      QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"), QByteArray(),
  };
  for (const QByteArray& data : cases) {
    EXPECT_FALSE(ReadRasterPicture(data, out)) << data.left(8).toHex().toStdString();
    EXPECT_TRUE(out.isNull());
  }
  // A large photo is still read.
  QImage photo(6000, 4000, QImage::Format_RGB32);
  photo.fill(Qt::darkGreen);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(photo.save(&buffer, "JPEG", 50));
  ASSERT_TRUE(ReadRasterPicture(jpeg, out));
  EXPECT_EQ(out.size(), QSize(6000, 4000));
}

}  // namespace
