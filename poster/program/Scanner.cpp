#include "poster/program/Scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "poster/program/PosterPicture.h"
#include "poster/program/SaneFrames.h"

namespace kv::poster {

struct CScanner::Api {
  void* handle = nullptr;
  bool started = false;
  decltype(&sane_init) init = nullptr;
  decltype(&sane_get_devices) getDevices = nullptr;
  decltype(&sane_open) open = nullptr;
  decltype(&sane_close) close = nullptr;
  decltype(&sane_get_option_descriptor) optionDescriptor = nullptr;
  decltype(&sane_control_option) controlOption = nullptr;
  decltype(&sane_start) start = nullptr;
  decltype(&sane_get_parameters) getParameters = nullptr;
  decltype(&sane_read) read = nullptr;
  decltype(&sane_cancel) cancel = nullptr;
  decltype(&sane_get_select_fd) selectFd = nullptr;
};

namespace {

template <typename F>
bool TakeSaneEntry(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

// An open device, closed when it goes.
class SaneDevice {
 public:
  SaneDevice(const CScanner::Api& api, const std::string& name) : api_(api) {
    if (api_.open(name.c_str(), &handle_) != SANE_STATUS_GOOD) handle_ = nullptr;
  }
  ~SaneDevice() {
    if (handle_) api_.close(handle_);
  }
  SANE_Handle Handle() const { return handle_; }

  // The descriptor of the option called `name`, with its number; null when there is none.
  const SANE_Option_Descriptor* Find(const std::string& name, SANE_Int& number) const {
    for (SANE_Int n = 1;; ++n) {
      const SANE_Option_Descriptor* d = api_.optionDescriptor(handle_, n);
      if (!d) return nullptr;
      if (d->name && name == d->name) {
        number = n;
        return d;
      }
    }
  }

  // Sets an option from its text form; false when the device has no such option that can be set.
  bool Set(const std::string& name, const std::string& value) {
    SANE_Int n = 0;
    const SANE_Option_Descriptor* d = Find(name, n);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) return false;
    SANE_Int info = 0;
    switch (d->type) {
      case SANE_TYPE_STRING: {
        std::vector<char> text(size_t(std::max<SANE_Int>(d->size, SANE_Int(value.size() + 1))), '\0');
        std::memcpy(text.data(), value.data(), value.size());
        return api_.controlOption(handle_, n, SANE_ACTION_SET_VALUE, text.data(), &info) == SANE_STATUS_GOOD;
      }
      case SANE_TYPE_INT:
      case SANE_TYPE_BOOL: {
        SANE_Word word = d->type == SANE_TYPE_BOOL ? (value == "yes" || value == "1" || value == "true")
                                                   : SANE_Word(std::atol(value.c_str()));
        return api_.controlOption(handle_, n, SANE_ACTION_SET_VALUE, &word, &info) == SANE_STATUS_GOOD;
      }
      case SANE_TYPE_FIXED: {
        SANE_Word word = SANE_FIX(std::atof(value.c_str()));
        return api_.controlOption(handle_, n, SANE_ACTION_SET_VALUE, &word, &info) == SANE_STATUS_GOOD;
      }
      default: return false;
    }
  }

  // A number option's value (int or fixed) rounded to whole units; 0 without it.
  int GetNumber(const std::string& name) const {
    SANE_Int n = 0;
    const SANE_Option_Descriptor* d = Find(name, n);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size < SANE_Int(sizeof(SANE_Word))) return 0;
    std::vector<SANE_Word> words(size_t(d->size) / sizeof(SANE_Word) + 1);
    if (api_.controlOption(handle_, n, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD) return 0;
    if (d->type == SANE_TYPE_FIXED) return int(std::lround(SANE_UNFIX(words[0])));
    return d->type == SANE_TYPE_INT ? int(words[0]) : 0;
  }

  QStringList StringChoices(const std::string& name) const {
    QStringList list;
    SANE_Int n = 0;
    const SANE_Option_Descriptor* d = Find(name, n);
    if (!d || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return list;
    for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) list << QString::fromUtf8(*s);
    return list;
  }

  std::pair<int, int> NumberRange(const std::string& name) const {
    SANE_Int n = 0;
    const SANE_Option_Descriptor* d = Find(name, n);
    if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return {0, 0};
    const auto whole = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? int(std::lround(SANE_UNFIX(w))) : int(w); };
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range)
      return {whole(d->constraint.range->min), whole(d->constraint.range->max)};
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list && d->constraint.word_list[0] > 0) {
      const SANE_Word* list = d->constraint.word_list;
      int lo = whole(list[1]), hi = lo;
      for (SANE_Word k = 1; k <= list[0]; ++k) {
        lo = std::min(lo, whole(list[k]));
        hi = std::max(hi, whole(list[k]));
      }
      return {lo, hi};
    }
    return {1, 9600};
  }

 private:
  const CScanner::Api& api_;
  SANE_Handle handle_ = nullptr;
};

// Backends read in helper threads that are killed, wherever they are, when a transfer is
// cancelled or the next one starts; killed inside the C library they leave its locks
// held, and the next caller hangs. So a transfer is only ended once its helper has
// written everything: the rest of the frame is drained from the backend's descriptor
// when it offers one, and the helper gets a moment to leave its last write.
void LetSaneReaderFinish(const CScanner::Api& api, SANE_Handle h, int64_t remaining) {
  SANE_Int fd = -1;
  if (remaining > 0 && api.selectFd(h, &fd) == SANE_STATUS_GOOD && fd >= 0) {
    std::vector<char> sink(64 * 1024);
    while (remaining > 0) {
      pollfd wait{fd, POLLIN, 0};
      if (poll(&wait, 1, 2000) <= 0) break;
      const ssize_t got = ::read(fd, sink.data(), sink.size());
      if (got <= 0) break;
      remaining -= got;
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

}  // namespace

bool IsFeederSource(const std::string& source) {
  std::string lower(source);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find("feeder") != std::string::npos || lower.find("adf") != std::string::npos;
}

CScanner::CScanner(std::string library) : library_(std::move(library)) {}

CScanner::~CScanner() = default;

bool CScanner::IsDriverLoaded() const { return api_ && api_->started; }

namespace {

// One started library per file name for the whole process: the library is started once
// and never shut down, as its backends keep state that a restart in the same process
// would lose or duplicate.
std::map<std::string, std::shared_ptr<CScanner::Api>>& StartedScannerLibraries() {
  static std::map<std::string, std::shared_ptr<CScanner::Api>> libraries;
  return libraries;
}

}  // namespace

bool CScanner::InitSession() {
  if (api_) return api_->started;
  static std::mutex lock;
  const std::lock_guard<std::mutex> guard(lock);
  auto& libraries = StartedScannerLibraries();
  if (const auto known = libraries.find(library_); known != libraries.end()) {
    api_ = known->second;
    return true;
  }
  void* handle = dlopen(library_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  auto api = std::make_shared<Api>();
  api->handle = handle;
  const bool complete =
      TakeSaneEntry(handle, "sane_init", api->init) &&
      TakeSaneEntry(handle, "sane_get_devices", api->getDevices) && TakeSaneEntry(handle, "sane_open", api->open) &&
      TakeSaneEntry(handle, "sane_close", api->close) &&
      TakeSaneEntry(handle, "sane_get_option_descriptor", api->optionDescriptor) &&
      TakeSaneEntry(handle, "sane_control_option", api->controlOption) &&
      TakeSaneEntry(handle, "sane_start", api->start) &&
      TakeSaneEntry(handle, "sane_get_parameters", api->getParameters) &&
      TakeSaneEntry(handle, "sane_read", api->read) && TakeSaneEntry(handle, "sane_cancel", api->cancel) &&
      TakeSaneEntry(handle, "sane_get_select_fd", api->selectFd);
  SANE_Int version = 0;
  if (!complete || api->init(&version, nullptr) != SANE_STATUS_GOOD) {
    dlclose(handle);
    return false;
  }
  api->started = true;
  libraries[library_] = api;
  api_ = std::move(api);
  return true;
}

std::vector<ScanDevice> CScanner::Devices() {
  std::vector<ScanDevice> devices;
  if (!IsDriverLoaded()) return devices;
  const SANE_Device** list = nullptr;
  if (api_->getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return devices;
  for (const SANE_Device** d = list; *d; ++d) {
    std::string label = std::string((*d)->vendor ? (*d)->vendor : "") + " " + ((*d)->model ? (*d)->model : "");
    devices.push_back({(*d)->name ? (*d)->name : "", label});
  }
  return devices;
}

bool CScanner::ReadChoices(const std::string& device, ScanChoices& choices) {
  if (!IsDriverLoaded()) return false;
  SaneDevice open(*api_, device);
  if (!open.Handle()) return false;
  choices.modes = open.StringChoices(SANE_NAME_SCAN_MODE);
  choices.sources = open.StringChoices(SANE_NAME_SCAN_SOURCE);
  std::tie(choices.minResolution, choices.maxResolution) = open.NumberRange(SANE_NAME_SCAN_RESOLUTION);
  choices.resolution = open.GetNumber(SANE_NAME_SCAN_RESOLUTION);
  return true;
}

std::string CScanner::Acquire(const ScanRequest& request, const std::function<void(const QImage&)>& page,
                              const std::function<void(int)>& progress, const std::atomic<bool>& cancel) {
  if (!IsDriverLoaded()) return "Der Scanner-Treiber kann nicht geladen werden.";
  SaneDevice device(*api_, request.device);
  if (!device.Handle()) return "Der Scanner kann nicht geöffnet werden.";
  if (!request.mode.empty()) device.Set(SANE_NAME_SCAN_MODE, request.mode);
  if (!request.source.empty()) device.Set(SANE_NAME_SCAN_SOURCE, request.source);
  if (request.resolution > 0) device.Set(SANE_NAME_SCAN_RESOLUTION, std::to_string(request.resolution));
  for (const auto& [name, value] : request.options) device.Set(name, value);
  const int dpi = device.GetNumber(SANE_NAME_SCAN_RESOLUTION);
  const bool feeder = IsFeederSource(request.source);
  const SANE_Handle h = device.Handle();
  int64_t remaining = 0;  // bytes of the running frame not read yet
  const auto fail = [&](const char* reason) {
    LetSaneReaderFinish(*api_, h, remaining);
    api_->cancel(h);
    return std::string(reason);
  };

  for (int pageNo = 0; pageNo < (feeder ? kMaxScanPages : 1); ++pageNo) {
    QImage picture;
    for (;;) {
      const SANE_Status started = api_->start(h);
      remaining = 0;
      // An empty feeder after the first page ends the scan as it should.
      if (started == SANE_STATUS_NO_DOCS && pageNo > 0 && picture.isNull()) {
        api_->cancel(h);
        return {};
      }
      if (started != SANE_STATUS_GOOD) return fail("Der Scanner kann nicht mit dem Einlesen beginnen.");
      SANE_Parameters p{};
      if (api_->getParameters(h, &p) != SANE_STATUS_GOOD) return fail("Der Scanner meldet kein Bildformat.");
      const int64_t expected = p.lines > 0 ? int64_t(p.lines) * p.bytes_per_line : -1;
      if (p.bytes_per_line <= 0 || expected > int64_t(kMaxPictureBytes))
        return fail("Das Bild des Scanners ist zu groß.");
      remaining = expected;
      QByteArray data;
      if (expected > 0) data.reserve(qsizetype(expected));
      std::vector<SANE_Byte> buffer(64 * 1024);
      for (;;) {
        if (cancel) return fail("Das Einlesen wurde abgebrochen.");
        SANE_Int got = 0;
        const SANE_Status status = api_->read(h, buffer.data(), SANE_Int(buffer.size()), &got);
        if (status == SANE_STATUS_EOF) break;
        if (status != SANE_STATUS_GOOD) return fail("Das Bild konnte nicht vom Scanner gelesen werden.");
        data.append(reinterpret_cast<const char*>(buffer.data()), got);
        remaining -= got;
        if (uint64_t(data.size()) > kMaxPictureBytes) return fail("Das Bild des Scanners ist zu groß.");
        if (progress && expected > 0) progress(int(std::min<int64_t>(100, data.size() * 100 / expected)));
      }
      SaneFrameParams frame;
      frame.format = int(p.format);
      frame.lastFrame = p.last_frame != 0;
      frame.bytesPerLine = p.bytes_per_line;
      frame.pixelsPerLine = p.pixels_per_line;
      frame.lines = p.lines;
      frame.depth = p.depth;
      remaining = 0;
      // The frame's helper ends before the next frame starts or the scan is ended.
      LetSaneReaderFinish(*api_, h, 0);
      if (!AddSaneFrame(picture, frame, data)) return fail("Das Bild des Scanners ist beschädigt.");
      if (frame.lastFrame) break;
    }
    if (dpi > 0) {
      picture.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
      picture.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    }
    if (page) page(picture);
  }
  api_->cancel(h);
  return {};
}

}  // namespace kv::poster
