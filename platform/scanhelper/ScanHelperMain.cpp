// kolvane-scan: the only program of the suite that loads SANE. The programs start it for
// one job each and read its records (platform/ScanWire.h) from its standard output:
//   kolvane-scan probe                      whether SANE starts
//   kolvane-scan list                       the devices
//   kolvane-scan choices DEVICE             modes, sources, resolutions and the glass of a device
//   kolvane-scan scan DEVICE feeder|single [NAME=VALUE]...
// Any byte or the end of its standard input asks it to stop: it cancels the device and
// ends. It always ends with _exit, so nothing of SANE runs after its last record.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Scanner.h"

namespace {

namespace wire = kv::scan::wire;
using kv::scan::ScanResult;

constexpr int kOut = 1;

void Put(uint8_t kind, const void* data, size_t size) {
  if (!wire::WriteRecord(kOut, kind, data, size)) _exit(3);  // the program has gone
}

void PutNumbers(uint8_t kind, std::initializer_list<int32_t> numbers) {
  std::vector<uint8_t> bytes;
  for (int32_t n : numbers)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(uint32_t(n) >> shift));
  Put(kind, bytes.data(), bytes.size());
}

void PutTexts(uint8_t kind, const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& text : texts) {
    bytes += text;
    bytes.push_back('\0');
  }
  Put(kind, bytes.data(), std::min<size_t>(bytes.size(), wire::kMaxRecordBytes));
}

[[noreturn]] void Finish() {
  Put(wire::kDone, nullptr, 0);
  _exit(0);
}

[[noreturn]] void FailWith(ScanResult result, SANE_Handle device = nullptr) {
  if (device) sane_cancel(device);
  PutNumbers(wire::kFailure, {int32_t(result)});
  _exit(1);
}

// Whether the program asked us to stop (a byte, or its end closed).
bool StopAsked() {
  pollfd in{0, POLLIN, 0};
  return ::poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP | POLLERR));
}

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// The descriptor of the option called `name`, with its number; null when there is none.
const SANE_Option_Descriptor* FindOption(SANE_Handle device, const std::string& name, SANE_Int& number) {
  for (SANE_Int n = 1;; ++n) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(device, n);
    if (!d) return nullptr;
    if (d->name && name == d->name) {
      number = n;
      return d;
    }
  }
}

// Sets an option from its text form; one the device does not have or cannot set is left out.
void SetOption(SANE_Handle device, const std::string& name, const std::string& value) {
  SANE_Int n = 0;
  const SANE_Option_Descriptor* d = FindOption(device, name, n);
  if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) return;
  SANE_Int info = 0;
  switch (d->type) {
    case SANE_TYPE_STRING: {
      std::vector<char> text(size_t(std::max<SANE_Int>(d->size, SANE_Int(value.size() + 1))), '\0');
      std::memcpy(text.data(), value.data(), value.size());
      sane_control_option(device, n, SANE_ACTION_SET_VALUE, text.data(), &info);
      return;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_BOOL: {
      SANE_Word word = d->type == SANE_TYPE_BOOL ? (value == "yes" || value == "1" || value == "true")
                                                 : SANE_Word(std::atol(value.c_str()));
      sane_control_option(device, n, SANE_ACTION_SET_VALUE, &word, &info);
      return;
    }
    case SANE_TYPE_FIXED: {
      SANE_Word word = SANE_FIX(std::atof(value.c_str()));
      sane_control_option(device, n, SANE_ACTION_SET_VALUE, &word, &info);
      return;
    }
    default: return;
  }
}

// A number option's value (int or fixed) rounded to whole units; 0 without it.
int GetNumber(SANE_Handle device, const std::string& name) {
  SANE_Int n = 0;
  const SANE_Option_Descriptor* d = FindOption(device, name, n);
  if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size < SANE_Int(sizeof(SANE_Word))) return 0;
  std::vector<SANE_Word> words(size_t(d->size) / sizeof(SANE_Word) + 1);
  if (sane_control_option(device, n, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD) return 0;
  if (d->type == SANE_TYPE_FIXED) return int(std::lround(SANE_UNFIX(words[0])));
  return d->type == SANE_TYPE_INT ? int(words[0]) : 0;
}

std::vector<std::string> StringChoices(SANE_Handle device, const std::string& name) {
  std::vector<std::string> list{name};
  SANE_Int n = 0;
  const SANE_Option_Descriptor* d = FindOption(device, name, n);
  if (!d || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return list;
  for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) list.push_back(*s);
  return list;
}

void PutResolutionRange(SANE_Handle device) {
  SANE_Int n = 0;
  const SANE_Option_Descriptor* d = FindOption(device, SANE_NAME_SCAN_RESOLUTION, n);
  int lo = 0, hi = 0;
  if (d && (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED)) {
    const auto whole = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? int(std::lround(SANE_UNFIX(w))) : int(w); };
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
      lo = whole(d->constraint.range->min);
      hi = whole(d->constraint.range->max);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list &&
               d->constraint.word_list[0] > 0) {
      const SANE_Word* list = d->constraint.word_list;
      lo = hi = whole(list[1]);
      for (SANE_Word k = 1; k <= list[0]; ++k) {
        lo = std::min(lo, whole(list[k]));
        hi = std::max(hi, whole(list[k]));
      }
    } else {
      lo = 1;
      hi = 9600;
    }
  }
  PutNumbers(wire::kRange, {lo, hi, GetNumber(device, SANE_NAME_SCAN_RESOLUTION)});
}

// A corner option's value in tenths of a millimetre; 0 without it.
int32_t CornerValue(SANE_Handle device, const char* name) {
  SANE_Int n = 0;
  const SANE_Option_Descriptor* d = FindOption(device, name, n);
  if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->unit != SANE_UNIT_MM || d->size != SANE_Int(sizeof(SANE_Word)))
    return 0;
  SANE_Word word = 0;
  if (sane_control_option(device, n, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD) return 0;
  if (d->type == SANE_TYPE_FIXED) return int32_t(std::lround(SANE_UNFIX(word) * 10));
  return d->type == SANE_TYPE_INT ? int32_t(word) * 10 : 0;
}

// The largest value of a corner option in tenths of a millimetre; 0 when the device does
// not give it in millimetres.
int32_t CornerLimit(SANE_Handle device, const char* name) {
  SANE_Int n = 0;
  const SANE_Option_Descriptor* d = FindOption(device, name, n);
  if (!d || d->unit != SANE_UNIT_MM || d->constraint_type != SANE_CONSTRAINT_RANGE || !d->constraint.range) return 0;
  const SANE_Word top = d->constraint.range->max;
  if (d->type == SANE_TYPE_FIXED) return int32_t(std::lround(SANE_UNFIX(top) * 10));
  return d->type == SANE_TYPE_INT ? int32_t(top) * 10 : 0;
}

// The glass and the area set now; nothing of it when the device has no corners in
// millimetres.
void PutArea(SANE_Handle device) {
  const int32_t width = CornerLimit(device, SANE_NAME_SCAN_BR_X), height = CornerLimit(device, SANE_NAME_SCAN_BR_Y);
  if (width <= 0 || height <= 0) return PutNumbers(wire::kArea, {0, 0, 0, 0, 0, 0});
  PutNumbers(wire::kArea, {width, height, CornerValue(device, SANE_NAME_SCAN_TL_X), CornerValue(device, SANE_NAME_SCAN_TL_Y),
                           CornerValue(device, SANE_NAME_SCAN_BR_X), CornerValue(device, SANE_NAME_SCAN_BR_Y)});
}

SANE_Handle OpenDevice(const char* name) {
  SANE_Handle device = nullptr;
  if (sane_open(name, &device) != SANE_STATUS_GOOD || !device) FailWith(ScanResult::kOpenFailed);
  return device;
}

// One page: its frames until the device marks the last one (three passes at most). False
// when the feeder was empty before the page began.
bool ScanPage(SANE_Handle device, bool feeder, bool firstPage) {
  for (int pass = 0; pass < 3; ++pass) {
    const SANE_Status started = sane_start(device);
    if (started == SANE_STATUS_NO_DOCS && feeder && !firstPage && pass == 0) return false;
    if (started == SANE_STATUS_CANCELLED) FailWith(ScanResult::kCancelled, device);
    if (started != SANE_STATUS_GOOD) FailWith(ScanResult::kStartFailed, device);
    SANE_Parameters p{};
    if (sane_get_parameters(device, &p) != SANE_STATUS_GOOD) FailWith(ScanResult::kNoFormat, device);
    PutNumbers(wire::kFrame, {int32_t(p.format), p.last_frame ? 1 : 0, p.bytes_per_line, p.pixels_per_line, p.lines,
                              p.depth});
    std::vector<SANE_Byte> buffer(64 * 1024);
    int64_t total = 0;
    for (;;) {
      if (StopAsked()) FailWith(ScanResult::kCancelled, device);
      SANE_Int got = 0;
      const SANE_Status status = sane_read(device, buffer.data(), SANE_Int(buffer.size()), &got);
      if (status == SANE_STATUS_EOF) break;
      if (status == SANE_STATUS_CANCELLED) FailWith(ScanResult::kCancelled, device);
      if (status != SANE_STATUS_GOOD) FailWith(ScanResult::kReadFailed, device);
      total += got;
      if (total > kv::scan::kMaxFrameBytes) FailWith(ScanResult::kTooLarge, device);
      if (got > 0) Put(wire::kBytes, buffer.data(), size_t(got));
    }
    Put(wire::kPageEnd, nullptr, 0);
    if (p.last_frame) return true;
  }
  FailWith(ScanResult::kDamaged, device);
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_DFL);
  const std::string command = argc > 1 ? argv[1] : "";
  SANE_Int version = 0;
  if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) FailWith(ScanResult::kNoScanner);
  if (command == "probe") Finish();
  if (command == "list") {
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) FailWith(ScanResult::kNoScanner);
    for (const SANE_Device** d = list; *d; ++d)
      if ((*d)->name && *(*d)->name) PutTexts(wire::kDevice, {(*d)->name, Text((*d)->vendor), Text((*d)->model), Text((*d)->type)});
    Finish();
  }
  if (command == "choices" && argc == 3) {
    SANE_Handle device = OpenDevice(argv[2]);
    PutTexts(wire::kChoice, StringChoices(device, SANE_NAME_SCAN_MODE));
    PutTexts(wire::kChoice, StringChoices(device, SANE_NAME_SCAN_SOURCE));
    PutResolutionRange(device);
    PutArea(device);
    sane_close(device);
    Finish();
  }
  if (command == "scan" && argc >= 4) {
    SANE_Handle device = OpenDevice(argv[2]);
    const bool feeder = std::string(argv[3]) == "feeder";
    for (int i = 4; i < argc; ++i) {
      const std::string option = argv[i];
      const size_t equals = option.find('=');
      if (equals != std::string::npos) SetOption(device, option.substr(0, equals), option.substr(equals + 1));
    }
    PutNumbers(wire::kResolution, {GetNumber(device, SANE_NAME_SCAN_RESOLUTION)});
    for (int page = 0; page < (feeder ? kv::scan::kMaxScanPages : 1); ++page)
      if (!ScanPage(device, feeder, page == 0)) break;
    sane_cancel(device);
    sane_close(device);
    Finish();
  }
  _exit(2);
}
