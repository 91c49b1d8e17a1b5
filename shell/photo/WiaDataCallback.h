#pragma once
// Camera pictures come down in pieces: the data callback collects each picture in a
// growing memory stream, completes a bitmap's headers, and hands every finished picture
// to the caller's list. Status codes, formats and messages of the camera transfer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace WiaWrap {

using HRESULT = int32_t;
constexpr HRESULT kS_OK = 0;
constexpr HRESULT kS_FALSE = 1;
constexpr HRESULT kE_POINTER = HRESULT(0x80004003u);
constexpr HRESULT kE_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT kE_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT kE_FAIL = HRESULT(0x80004005u);
constexpr HRESULT kE_INVALIDARG = HRESULT(0x80070057u);
constexpr bool Failed(HRESULT hr) { return hr < 0; }

// Picture formats; kNone asks for the picture's own format.
enum class WiaFormat { kNone, kMemoryBmp, kBmp, kJpeg, kPng };
// "jpg", "png", "bmp" (for both bitmap formats), "" for kNone.
std::string FormatExtension(WiaFormat format);
// The format of a file type "jpg"/"png"/"bmp" (any case), kNone for others.
WiaFormat FormatOfExtension(const std::string& extension);
// The format a picture file's bytes begin with (JPEG, PNG or BMP), kNone for others: the
// pictures of one transfer may differ in format.
WiaFormat FormatOfStream(const std::string& bytes);

// Messages of a transfer.
enum : long { kMsgDataHeader = 1, kMsgData = 2, kMsgStatus = 3, kMsgTermination = 4, kMsgNewPage = 5 };
// Status flags: reading the device, processing, handing to the program.
enum : long { kStatusFromDevice = 1, kStatusProcessing = 2, kStatusToClient = 4 };

// What a data header message carries.
struct WiaDataHeader {
  WiaFormat format = WiaFormat::kNone;
  int64_t bufferSize = 0;  // the device's estimate of the picture's size, 0 when unknown
  int32_t pageCount = 0;
};

// The progress callback: kS_OK goes on, kS_FALSE stops, a failure aborts.
using ProgressFn = HRESULT (*)(long statusFlags, long percentComplete, void* parameter);

// Limits on what a device can make the program hold: one picture's bytes, the pictures
// of one transfer.
constexpr int64_t kMaxPictureStreamBytes = int64_t(1) << 30;
constexpr size_t kMaxPictureStreams = 4096;
// The most memory a device's size estimate reserves in advance.
constexpr int64_t kMaxReservedBytes = int64_t(64) << 20;

class CDataCallback {
 public:
  // `count` and `streams` are the caller's; finished pictures are appended to them.
  CDataCallback(ProgressFn progress, void* parameter, long* count, std::vector<std::string>* streams);

  // `buffer` holds `length` bytes (a WiaDataHeader for kMsgDataHeader).
  HRESULT BandedDataCallback(long message, long statusFlags, long percentComplete, int64_t offset, int64_t length,
                             const void* buffer);

  HRESULT ResizeBuffer(int64_t newSize);
  HRESULT WriteBlock(int64_t offset, const void* buffer, int64_t length);
  HRESULT StoreImage();
  bool Collecting() const { return collecting_; }

 private:
  HRESULT FinishPicture();

  bool isBitmap_ = false;
  int32_t headerSize_ = 0;
  int64_t dataSize_ = 0;
  bool collecting_ = false;
  std::string stream_;
  ProgressFn progress_;
  void* parameter_;
  long* count_;
  std::vector<std::string>* streams_;
};

}  // namespace WiaWrap
