#include "foundation/PictureAccess.h"

#include <sched.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace kv::pic {

std::optional<DibLayout> LayoutOf(const CPictureInfo& picture) {
  if (!picture.IsValid() || picture.GetSize() < 1) return std::nullopt;
  DibLayout l;
  if (!CheckPackedDib(picture.GetInfoHeader(), size_t(picture.GetSize()), &l)) return std::nullopt;
  return l;
}

std::optional<NewDib> AllocateDib(int width, int height, int bitCount, size_t colorBytes,
                                  const BITMAPINFOHEADER* base) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return std::nullopt;
  NewDib d;
  d.stride = RowBytes(width, bitCount);
  const uint64_t image = uint64_t(d.stride) * uint64_t(height);
  const uint64_t total = sizeof(BITMAPINFOHEADER) + colorBytes + image;
  if (total > uint64_t(INT32_MAX) || image > UINT32_MAX) return std::nullopt;
  d.size = size_t(total);
  d.block = NewPictureBlock(d.size);
  if (!d.block) return std::nullopt;
  std::memset(d.block.get(), 0, d.size);
  d.header = reinterpret_cast<BITMAPINFOHEADER*>(d.block.get());
  if (base) {
    *d.header = *base;
  } else {
    *d.header = BITMAPINFOHEADER{};
    d.header->biCompression = BI_RGB;
  }
  d.header->biSize = sizeof(BITMAPINFOHEADER);
  d.header->biWidth = width;
  d.header->biHeight = height;
  d.header->biPlanes = 1;
  d.header->biBitCount = uint16_t(bitCount);
  d.header->biSizeImage = uint32_t(image);
  d.colors = d.block.get() + sizeof(BITMAPINFOHEADER);
  d.bits = d.colors + colorBytes;
  d.layout.width = width;
  d.layout.height = height;
  d.layout.bitCount = bitCount;
  d.layout.compression = d.header->biCompression;
  d.layout.bitsOffset = sizeof(BITMAPINFOHEADER) + colorBytes;
  d.layout.stride = d.stride;
  d.layout.imageSize = size_t(image);
  return d;
}

std::optional<NewDib> AllocateDib24(int width, int height) { return AllocateDib(width, height, 24, 0); }

void SetDpi(CPictureInfo& picture, int dpi) {
  BITMAPINFOHEADER* header = picture.GetInfoHeader();
  if (!header) return;
  // Whole pixels per metre, as picture headers state them (150 dpi: 5905).
  const int32_t perMetre = dpi > 0 ? int32_t(int64_t(dpi) * 10000 / 254) : 0;
  header->biXPelsPerMeter = perMetre;
  header->biYPelsPerMeter = perMetre;
}

void TakeResolution(BITMAPINFOHEADER& to, const BITMAPINFOHEADER* from) {
  to.biXPelsPerMeter = from ? std::max<int32_t>(from->biXPelsPerMeter, 0) : 0;
  to.biYPelsPerMeter = from ? std::max<int32_t>(from->biYPelsPerMeter, 0) : 0;
}

std::unique_ptr<CPictureInfo> ToPicture(NewDib&& dib) {
  auto picture = std::make_unique<CPictureInfo>();
  if (!picture->SetBlock(std::move(dib.block), int(dib.size))) return nullptr;
  return picture;
}

Masks MasksOf(const BITMAPINFOHEADER* header, const DibLayout& layout) {
  Masks m;
  if (layout.compression == BI_BITFIELDS) {
    const auto* p = reinterpret_cast<const uint8_t*>(header) + header->biSize;
    std::memcpy(&m.red, p, 4);
    std::memcpy(&m.green, p + 4, 4);
    std::memcpy(&m.blue, p + 8, 4);
  } else if (layout.bitCount == 16) {
    m = Masks{0x7C00, 0x03E0, 0x001F};
  } else {
    m = Masks{0xFF0000, 0x00FF00, 0x0000FF};
  }
  return m;
}

bool Is555(const Masks& m) { return m.red == 0x7C00; }

PixelReader::PixelReader(const CPictureInfo& picture, const DibLayout& layout)
    : layout_(layout),
      bits_(picture.GetBits()),
      table_(reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(picture.GetInfoHeader()) +
                                              sizeof(BITMAPINFOHEADER))) {
  if (layout.bitCount == 16 || layout.bitCount == 32) {
    masks_ = MasksOf(picture.GetInfoHeader(), layout);
    const uint32_t m[3] = {masks_.red, masks_.green, masks_.blue};
    for (int i = 0; i < 3; ++i) {
      shift_[i] = m[i] ? std::countr_zero(m[i]) : 0;
      max_[i] = m[i] ? (m[i] >> shift_[i]) : 1;
      if (max_[i] == 0) max_[i] = 1;
    }
  }
}

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

// One call of RunParts: its parts are taken in turn by the caller and by workers that
// come free.
struct PartsJob {
  void (*run)(void*, int) = nullptr;
  void* context = nullptr;
  int parts = 0;
  bool pinned = false;  // the caller's cores are known
  cpu_set_t cores;      // where helpers may run
  std::atomic<int> next{0};
  std::mutex mutex;
  std::condition_variable ended;
  int done = 0;  // under mutex
};

void TakeParts(PartsJob& job) {
  int taken = 0;
  for (int p; (p = job.next.fetch_add(1)) < job.parts; ++taken) job.run(job.context, p);
  if (taken == 0) return;
  std::lock_guard lock(job.mutex);
  job.done += taken;
  if (job.done == job.parts) job.ended.notify_all();
}

// Threads that help with parts and then wait for the next call, so that a picture
// operation starts no threads (nor maps their stacks) once the workers are there. A worker
// runs on the cores of the thread it helps, except the one that thread works on: woken
// helpers are otherwise often put on the waking thread's core and wait for it.
class Workers {
 public:
  // Asks for up to `helpers` threads to take parts of the job. Threads are started until
  // there are as many as the largest number asked for; a call made while they are all
  // busy (a part that splits its rows again, another thread's call) is left to its caller.
  void Offer(const std::shared_ptr<PartsJob>& job, int helpers) {
    std::lock_guard lock(mutex_);
    // Calls whose parts are all taken need no more helpers.
    std::erase_if(waiting_, [](const std::shared_ptr<PartsJob>& j) { return j->next.load() >= j->parts; });
    for (int i = 0; i < helpers; ++i) waiting_.push_back(job);
    while (started_ < std::min(helpers, kMostWorkers)) {
      try {
        std::thread([this] { Serve(); }).detach();
      } catch (const std::exception&) {
        break;  // no thread to be had (memory short): the caller takes the parts
      }
      ++started_;
    }
    wake_.notify_all();
  }

 private:
  static constexpr int kMostWorkers = 63;

  void Serve() {
    cpu_set_t mine;
    bool pinned = sched_getaffinity(0, sizeof mine, &mine) == 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !waiting_.empty(); });
      std::shared_ptr<PartsJob> job = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      if (job->next.load() < job->parts) {
        if (job->pinned && (!pinned || !CPU_EQUAL(&mine, &job->cores)) &&
            sched_setaffinity(0, sizeof job->cores, &job->cores) == 0) {
          mine = job->cores;
          pinned = true;
        }
        TakeParts(*job);
      }
      job.reset();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<PartsJob>> waiting_;  // one entry per helper asked for
  int started_ = 0;
};

// Kept to the end of the process: its threads wait on it.
Workers& TheWorkers() {
  static Workers* workers = new Workers;
  return *workers;
}

}  // namespace

void RunParts(int parts, void (*run)(void* context, int part), void* context) {
  std::shared_ptr<PartsJob> job;
  if (parts > 1) {
    try {
      job = std::make_shared<PartsJob>();
    } catch (const std::bad_alloc&) {
    }
  }
  if (!job) {
    for (int p = 0; p < parts; ++p) run(context, p);
    return;
  }
  job->run = run;
  job->context = context;
  job->parts = parts;
  job->pinned = sched_getaffinity(0, sizeof job->cores, &job->cores) == 0;
  const int here = sched_getcpu();
  if (job->pinned && here >= 0 && here < CPU_SETSIZE && CPU_COUNT(&job->cores) > 1) CPU_CLR(here, &job->cores);
  try {
    TheWorkers().Offer(job, parts - 1);
  } catch (const std::bad_alloc&) {
    // No helpers: this thread takes every part.
  }
  TakeParts(*job);
  std::unique_lock lock(job->mutex);
  job->ended.wait(lock, [&job] { return job->done == job->parts; });
}

uint32_t GetRaw(const uint8_t* row, int x, int bitCount) {
  switch (bitCount) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8:
      return row[x];
    case 16:
      return uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
    case 24: {
      const uint8_t* p = row + 3 * x;
      return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
    default: {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
  }
}

void PutRaw(uint8_t* row, int x, int bitCount, uint32_t value) {
  switch (bitCount) {
    case 1: {
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      if (value & 1)
        row[x >> 3] |= bit;
      else
        row[x >> 3] &= uint8_t(~bit);
      break;
    }
    case 4:
      if (x & 1)
        row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (value & 0x0F));
      else
        row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
      break;
    case 8:
      row[x] = uint8_t(value);
      break;
    case 16:
      row[2 * x] = uint8_t(value);
      row[2 * x + 1] = uint8_t(value >> 8);
      break;
    case 24:
      row[3 * x] = uint8_t(value);
      row[3 * x + 1] = uint8_t(value >> 8);
      row[3 * x + 2] = uint8_t(value >> 16);
      break;
    default:
      std::memcpy(row + 4 * x, &value, 4);
      break;
  }
}

uint32_t PixelReader::Raw(int x, int storedRow) const {
  return GetRaw(StoredRow(bits_, layout_, storedRow), x, layout_.bitCount);
}

Bgra PixelReader::ColorOfRaw(uint32_t raw) const {
  switch (layout_.bitCount) {
    case 1:
    case 4:
    case 8: {
      if (raw >= layout_.numColors) return Bgra{0, 0, 0, 255};
      const RGBQUAD q = table_[raw];
      return Bgra{q.rgbBlue, q.rgbGreen, q.rgbRed, 255};
    }
    case 24:
      return Bgra{uint8_t(raw), uint8_t(raw >> 8), uint8_t(raw >> 16), 255};
    default: {
      const uint32_t m[3] = {masks_.red, masks_.green, masks_.blue};
      uint8_t c[3];
      for (int i = 0; i < 3; ++i) {
        const uint32_t v = (raw & m[i]) >> shift_[i];
        c[i] = max_[i] == 255 ? uint8_t(v) : uint8_t((uint64_t(v) * 255 + max_[i] / 2) / max_[i]);
      }
      const uint8_t alpha = layout_.bitCount == 32 && layout_.compression == BI_RGB ? uint8_t(raw >> 24) : 255;
      return Bgra{c[2], c[1], c[0], alpha};
    }
  }
}

Bgra PixelReader::Color(int x, int storedRow) const { return ColorOfRaw(Raw(x, storedRow)); }

}  // namespace kv::pic
