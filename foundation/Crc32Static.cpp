#include "foundation/Crc32Static.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

#include "platform/RegularFile.h"

namespace {

constexpr uint32_t kErrorCrc = 23;         // a read failed
constexpr uint32_t kErrorBadLength = 24;   // the size could not be read
constexpr size_t kBlockSize = 4096;
constexpr uint64_t kMaxViewSize = 0xA00000;  // 10 MiB

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kTable = MakeTable();

std::atomic<kv::crc32_testing::ReadFunction> g_read{nullptr};
std::atomic<kv::crc32_testing::BeforeMapHook> g_beforeMap{nullptr};

uint32_t ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case ENOMEM: return 8;
    case ENAMETOOLONG: return 206;
    case ELOOP: return 1921;
    default: return kErrorCrc;
  }
}

// Opens a file for checksumming; a folder is refused as the stored data expects, and so
// is anything else that is no regular file (a named pipe, a device).
int OpenForReading(const std::string& fileName, uint32_t& result) {
  kv::RegularFile file(fileName);
  if (!file.IsOpen()) {
    result = ErrorFromErrno(file.Error());
    return -1;
  }
  const int fd = file.Release();
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  result = 0;
  return fd;
}

ssize_t ReadBlock(int fd, void* buffer, size_t size) {
  auto read = g_read.load();
  for (;;) {
    ssize_t n = read ? read(fd, buffer, size) : ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// The register runs uncomplemented between blocks; zlib takes and gives finished values.
void AddBlock(uint32_t& reg, const uint8_t* data, size_t size) {
  reg = ~static_cast<uint32_t>(::crc32_z(~reg & 0xFFFFFFFFu, data, size));
}

// Reads every block of the file, handing each to `step`. A read that fails half-way is an
// error: reporting success would store the checksum of part of the file.
template <class Step>
uint32_t ReadBlocks(const std::string& fileName, Step step) {
  uint32_t result = 0;
  int fd = OpenForReading(fileName, result);
  if (fd < 0) return result;
  uint8_t buffer[kBlockSize];
  for (;;) {
    ssize_t n = ReadBlock(fd, buffer, sizeof buffer);
    if (n < 0) {
      result = kErrorCrc;
      break;
    }
    if (n == 0) break;
    step(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return result;
}

// A mapped file that shrinks under us raises SIGBUS on the vanished pages. The handler
// jumps back to the reader that touched them; any other SIGBUS goes to the previous handler.
thread_local sigjmp_buf* t_busJump = nullptr;
struct sigaction g_previousBus {};
std::once_flag g_busHandlerOnce;

void OnBusError(int sig, siginfo_t* info, void* context) {
  if (sigjmp_buf* jump = t_busJump) siglongjmp(*jump, 1);
  if (g_previousBus.sa_flags & SA_SIGINFO) {
    if (g_previousBus.sa_sigaction) g_previousBus.sa_sigaction(sig, info, context);
    return;
  }
  if (g_previousBus.sa_handler == SIG_IGN) return;
  if (g_previousBus.sa_handler == SIG_DFL) {
    ::sigaction(SIGBUS, &g_previousBus, nullptr);
    ::raise(sig);
    return;
  }
  g_previousBus.sa_handler(sig);
}

void InstallBusHandler() {
  std::call_once(g_busHandlerOnce, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_previousBus);
  });
}

// False when the view could not be read to its end.
bool AddMappedView(uint32_t& reg, const uint8_t* view, size_t size) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 1) != 0) {
    t_busJump = nullptr;
    return false;
  }
  t_busJump = &jump;
  uint32_t local = reg;
  AddBlock(local, view, size);
  t_busJump = nullptr;
  reg = local;
  return true;
}

}  // namespace

CCrc32Static::~CCrc32Static() = default;

void CCrc32Static::UpdateCrc32(uint8_t byte, uint32_t& crc32) {
  crc32 = (crc32 >> 8) ^ kTable[(crc32 ^ byte) & 0xFF];
}

bool CCrc32Static::GetFileSize64(int fd, uint64_t& size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) {
    size = 0;
    return false;
  }
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

uint32_t CCrc32Static::FileCrc32(const std::string& fileName, uint32_t& crc32) {
  uint32_t reg = 0xFFFFFFFF;
  uint32_t result =
      ReadBlocks(fileName, [&](const uint8_t* data, size_t size) { AddBlock(reg, data, size); });
  crc32 = ~reg;
  return result;
}

uint32_t CCrc32Static::FileCrc32ByteWise(const std::string& fileName, uint32_t& crc32) {
  uint32_t reg = 0xFFFFFFFF;
  uint32_t result = ReadBlocks(fileName, [&](const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) UpdateCrc32(data[i], reg);
  });
  crc32 = ~reg;
  return result;
}

uint32_t CCrc32Static::FileCrc32Mapped(const std::string& fileName, uint32_t& crc32) {
  uint32_t reg = 0xFFFFFFFF;
  crc32 = 0;
  uint32_t result = 0;
  int fd = OpenForReading(fileName, result);
  if (fd < 0) return result;

  uint64_t size = 0;
  if (!GetFileSize64(fd, size)) {
    ::close(fd);
    return kErrorBadLength;
  }
  if (auto hook = g_beforeMap.load()) hook(fileName);
  InstallBusHandler();
  for (uint64_t offset = 0; offset < size;) {
    const size_t viewSize = static_cast<size_t>(size - offset < kMaxViewSize ? size - offset : kMaxViewSize);
    void* view = ::mmap(nullptr, viewSize, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
      result = ErrorFromErrno(errno);
      break;
    }
    ::madvise(view, viewSize, MADV_SEQUENTIAL);
    const bool complete = AddMappedView(reg, static_cast<const uint8_t*>(view), viewSize);
    ::munmap(view, viewSize);
    if (!complete) {
      result = kErrorCrc;
      break;
    }
    offset += viewSize;
  }
  ::close(fd);
  crc32 = ~reg;
  return result;
}

uint32_t CCrc32Static::StringCrc32(const char* text, uint32_t& crc32) {
  uint32_t reg = 0xFFFFFFFF;
  uint32_t result = 0;
  if (text)
    AddBlock(reg, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
  else
    result = kErrorCrc;
  crc32 = ~reg;
  return result;
}

namespace kv::crc32_testing {
void SetReadFunction(ReadFunction read) { g_read.store(read); }
void SetBeforeMapHook(BeforeMapHook hook) { g_beforeMap.store(hook); }
}  // namespace kv::crc32_testing
