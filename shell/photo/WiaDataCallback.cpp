/*
 * Gathers the blocks of a camera transfer into one byte stream per picture and appends finished
 * pictures to the caller's list. A data header message notes the format and may start the
 * collecting, data messages grow and fill the stream, and a new page or the end of the transfer
 * completes a bitmap's headers and stores the result. State is carried from call to call: while
 * collecting_ is set, dataSize_ is the stream's length, and headerSize_ is the room kept in front
 * for a file header that kMemoryBmp data lacks.
 */
#include "shell/photo/WiaDataCallback.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "foundation/Dib.h"

namespace WiaWrap {

namespace {

constexpr int32_t kFileHeaderBytes = int32_t(sizeof(BITMAPFILEHEADER));

}  // namespace

std::string FormatExtension(WiaFormat format) {
  switch (format) {
    case WiaFormat::kMemoryBmp:
    case WiaFormat::kBmp: return "bmp";
    case WiaFormat::kJpeg: return "jpg";
    case WiaFormat::kPng: return "png";
    case WiaFormat::kNone: break;
  }
  return {};
}

WiaFormat FormatOfExtension(const std::string& extension) {
  if (strcasecmp(extension.c_str(), "jpg") == 0) return WiaFormat::kJpeg;
  if (strcasecmp(extension.c_str(), "png") == 0) return WiaFormat::kPng;
  if (strcasecmp(extension.c_str(), "bmp") == 0) return WiaFormat::kBmp;
  return WiaFormat::kNone;
}

WiaFormat FormatOfStream(const std::string& bytes) {
  // rfind with position 0 can match at the very start only, so this is a prefix test that does not
  // search the picture.
  if (bytes.rfind("\xFF\xD8\xFF", 0) == 0) return WiaFormat::kJpeg;
  if (bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0) return WiaFormat::kPng;
  if (bytes.rfind("BM", 0) == 0) return WiaFormat::kBmp;
  return WiaFormat::kNone;
}

CDataCallback::CDataCallback(ProgressFn progress, void* parameter, long* count, std::vector<std::string>* streams)
    : progress_(progress), parameter_(parameter), count_(count), streams_(streams) {}

HRESULT CDataCallback::ResizeBuffer(int64_t newSize) {
  // The check precedes any change, so a refused size leaves stream and state as they were. Bytes
  // added by growth are zero until a block covers them.
  if (newSize < 0 || newSize > kMaxPictureStreamBytes) return kE_OUTOFMEMORY;
  collecting_ = true;
  stream_.resize(size_t(newSize));
  dataSize_ = newSize;
  return kS_OK;
}

HRESULT CDataCallback::WriteBlock(int64_t offset, const void* buffer, int64_t length) {
  if (offset < 0 || length < 0 || offset + length > dataSize_) return kE_INVALIDARG;
  // An empty block may come with a null buffer, which memcpy must not be given even for zero
  // bytes.
  if (length > 0) std::memcpy(stream_.data() + offset, buffer, size_t(length));
  return kS_OK;
}

HRESULT CDataCallback::StoreImage() {
  if (!streams_ || !count_ || streams_->size() >= kMaxPictureStreams) return kE_OUTOFMEMORY;
  streams_->push_back(std::move(stream_));
  ++*count_;
  // A moved-from string has unspecified content; clearing it gives the next picture a definite
  // empty start.
  stream_.clear();
  stream_.shrink_to_fit();
  collecting_ = false;
  dataSize_ = 0;
  return kS_OK;
}

// A bitmap's headers completed from the bytes received, then the picture stored. A
// bitmap whose headers cannot be read is dropped; the pictures stored before stay.
HRESULT CDataCallback::FinishPicture() {
  if (isBitmap_) {
    const int64_t infoAt = kFileHeaderBytes;
    uint8_t* data = reinterpret_cast<uint8_t*>(stream_.data());
    // The size field is read once its 4 bytes are there, from 18 bytes on with a 14-byte file
    // header; 0 stands for unreadable headers.
    const uint32_t infoSize = dataSize_ >= infoAt + 4 ? DibHeaderSize(data + infoAt) : 0;
    if (infoSize == 0 || dataSize_ < infoAt + int64_t(infoSize)) {
      stream_.clear();
      collecting_ = false;
      dataSize_ = 0;
      return kE_FAIL;
    }
    void* info = data + infoAt;
    const uint64_t dibSize = uint64_t(dataSize_ - infoAt);
    // Shorter headers have no biSizeImage. The header is copied out and back because the bytes
    // behind the file header need not be aligned for the struct.
    if (infoSize >= sizeof(BITMAPINFOHEADER)) {
      BITMAPINFOHEADER header;
      std::memcpy(&header, info, sizeof(header));
      // The height comes from the bytes that arrived, not from a size the device claims.
      if (header.biHeight == 0 && header.biSizeImage > dibSize) {
        header.biSizeImage = 0;
        std::memcpy(info, &header, sizeof(header));
      }
    }
    DibFixHeight(info, dibSize, true);
    // True for kMemoryBmp, whose stream began with empty room for this header; a kBmp picture
    // brings its own.
    if (headerSize_ == kFileHeaderBytes) {
      BITMAPFILEHEADER file{};
      if (!DibFillFileHeader(info, &file)) {
        stream_.clear();
        collecting_ = false;
        dataSize_ = 0;
        return kE_FAIL;
      }
      std::memcpy(data, &file, sizeof(file));
    }
  }
  return StoreImage();
}

HRESULT CDataCallback::BandedDataCallback(long message, long statusFlags, long percentComplete, int64_t offset,
                                          int64_t length, const void* buffer) {
  switch (message) {
    case kMsgDataHeader: {
      if (!buffer || length < int64_t(sizeof(WiaDataHeader))) return kE_INVALIDARG;
      WiaDataHeader header;
      std::memcpy(&header, buffer, sizeof(header));
      isBitmap_ = header.format == WiaFormat::kMemoryBmp || header.format == WiaFormat::kBmp;
      headerSize_ = header.format == WiaFormat::kMemoryBmp ? kFileHeaderBytes : 0;
      if (header.bufferSize <= 0) return kS_OK;
      // The device's size is an estimate: it reserves memory, the stream holds what came.
      stream_.reserve(size_t(std::min<int64_t>(headerSize_ + header.bufferSize, kMaxReservedBytes)));
      return collecting_ ? kS_OK : ResizeBuffer(headerSize_);
    }
    case kMsgData: {
      if (progress_) {
        const HRESULT hr = progress_(statusFlags, percentComplete, parameter_);
        if (Failed(hr) || hr == kS_FALSE) return hr;
      }
      if (offset < 0 || length < 0 || (length > 0 && !buffer)) return kE_INVALIDARG;
      // Reached when no size estimate has started the picture: the first block's own bitmap header
      // then tells how much to reserve.
      if (!collecting_ && offset == 0 && isBitmap_ && length >= 4 && DibHeaderSize(buffer) != 0 &&
          length >= int64_t(DibHeaderSize(buffer))) {
        const uint64_t dibSize = DibTotalSize(buffer);
        if (dibSize != 0) {
          stream_.reserve(size_t(std::min<uint64_t>(uint64_t(headerSize_) + dibSize, uint64_t(kMaxReservedBytes))));
          const HRESULT hr = ResizeBuffer(headerSize_);
          if (Failed(hr)) return hr;
        }
      }
      // Subtracting keeps the sum below from overflowing: with 14 header bytes and offset 0, up to
      // 1073741810 bytes pass.
      if (offset > kMaxPictureStreamBytes || length > kMaxPictureStreamBytes - headerSize_ - offset)
        return kE_OUTOFMEMORY;
      // With 14 header bytes, a block of 500 at offset 1000 ends at 1514. The stream grows if that
      // lies past its end; a block inside it leaves the size alone.
      const int64_t end = headerSize_ + offset + length;
      if (!collecting_ || end > dataSize_) {
        const HRESULT hr = ResizeBuffer(std::max(end, dataSize_));
        if (Failed(hr)) return hr;
      }
      return WriteBlock(headerSize_ + offset, buffer, length);
    }
    case kMsgStatus: {
      if (!progress_) return kS_OK;
      const HRESULT hr = progress_(statusFlags, percentComplete, parameter_);
      return Failed(hr) || hr == kS_FALSE ? hr : kS_OK;
    }
    case kMsgTermination:
    case kMsgNewPage:
      // A termination right after a new page finds nothing collected, so the last picture is not
      // stored twice.
      if (!collecting_) return kS_OK;
      return FinishPicture();
    default: return kS_OK;
  }
}

}  // namespace WiaWrap
