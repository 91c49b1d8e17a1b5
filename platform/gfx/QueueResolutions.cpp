#include "platform/gfx/QueueResolutions.h"

#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/DynamicLibrary.h"

// The scheduler still writes a driver description for every queue it makes, also for a
// driverless printer; the library marks the functions that read one as old.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace kv::gfx {

namespace {

// The print library is loaded when a queue is first asked: with the network security
// libraries it brings, it would otherwise be loaded at every start of every program.
#define KV_CUPS_FUNCTIONS(X)                                                                                   \
  X(cupsGetPPD2)                                                                                               \
  X(ppdOpenFile) X(ppdClose) X(ppdFindOption) X(ppdFindAttr) X(httpAssembleURIf) X(ippPort) X(ippNewRequest)   \
      X(ippAddString) X(ippAddStrings) X(cupsDoRequest) X(ippGetStatusCode) X(ippFindAttribute) X(ippGetCount) \
          X(ippGetResolution) X(ippDelete)

struct Cups {
#define KV_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
  KV_CUPS_FUNCTIONS(KV_CUPS_MEMBER)
#undef KV_CUPS_MEMBER
};

// The run-time name of the print library the programs are built against.
constexpr const char* kCupsLibraryName = "libcups.so.2";

// The library, loaded on the first call and kept; null when it cannot be loaded or lacks
// one of the functions.
const Cups* LoadCups() {
  static const Cups* const loaded = LoadFunctionTable<Cups>(kCupsLibraryName, [](DynamicLibrary& library, Cups& functions) {
    bool ok = true;
#define KV_CUPS_BIND(name) ok = library.Bind(#name, functions.name) && ok;
    KV_CUPS_FUNCTIONS(KV_CUPS_BIND)
#undef KV_CUPS_BIND
    return ok;
  });
  return loaded;
}

int PerInch(int perCm) { return int(std::lround(perCm * 2.54)); }

void AddOnce(std::vector<std::pair<int, int>>& list, std::pair<int, int> dpi) {
  if (dpi.first > 0 && dpi.second > 0 && std::find(list.begin(), list.end(), dpi) == list.end()) list.push_back(dpi);
}

// One resolution of a driver description ("300dpi", "600x300dpi", "118dpcm"); (0, 0) when
// the text is none.
std::pair<int, int> ParseDescriptionResolution(const std::string& text) {
  int x = 0, y = 0, used = 0;
  // One number stands for both directions.
  if (std::sscanf(text.c_str(), "%dx%d%n", &x, &y, &used) != 2) {
    if (std::sscanf(text.c_str(), "%d%n", &x, &used) != 1) return {0, 0};
    y = x;
  }
  const std::string unit = text.substr(size_t(used));
  if (unit == "dpcm") return {PerInch(x), PerInch(y)};
  if (unit != "dpi" || x <= 0 || y <= 0) return {0, 0};
  return {x, y};
}

// The resolution a print quality's code sets ("<</HWResolution[600 300]>>setpagedevice").
std::pair<int, int> HardwareResolutionIn(const char* code) {
  const char* at = code ? std::strstr(code, "HWResolution") : nullptr;
  if (!at || !(at = std::strchr(at, '['))) return {0, 0};
  int x = 0, y = 0;
  if (std::sscanf(at + 1, "%d %d", &x, &y) != 2) return {0, 0};
  return {x, y};
}

// From the queue's driver description; false when the queue has none.
bool ReadFromDescription(const Cups& cups, const std::string& queue, QueueResolutions& result) {
  // The scheduler hands over a copy that is ours to remove.
  const char* copy = cups.cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.c_str());
  if (!copy) return false;
  ppd_file_t* ppd = cups.ppdOpenFile(copy);
  unlink(copy);
  if (!ppd) return false;
  if (ppd_option_t* option = cups.ppdFindOption(ppd, "Resolution")) {
    for (int i = 0; i < option->num_choices; ++i)
      AddOnce(result.offered, ParseDescriptionResolution(option->choices[i].choice));
    result.preferred = ParseDescriptionResolution(option->defchoice);
  } else if (ppd_option_t* quality = cups.ppdFindOption(ppd, "cupsPrintQuality")) {
    for (int i = 0; i < quality->num_choices; ++i)
      AddOnce(result.offered, HardwareResolutionIn(quality->choices[i].code));
  }
  if (result.preferred.first <= 0)
    if (ppd_attr_t* preferred = cups.ppdFindAttr(ppd, "DefaultResolution", nullptr); preferred && preferred->value)
      result.preferred = ParseDescriptionResolution(preferred->value);
  AddOnce(result.offered, result.preferred);
  cups.ppdClose(ppd);
  return true;
}

std::pair<int, int> ResolutionAt(const Cups& cups, ipp_attribute_t* attribute, int index) {
  int y = 0;
  ipp_res_t units = IPP_RES_PER_INCH;
  int x = cups.ippGetResolution(attribute, index, &y, &units);
  if (units == IPP_RES_PER_CM) {
    x = PerInch(x);
    y = PerInch(y);
  }
  return {x, y};
}

// From the printer's attributes, for a queue without a description.
void ReadFromAttributes(const Cups& cups, const std::string& queue, QueueResolutions& result) {
  char uri[HTTP_MAX_URI];
  if (cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", cups.ippPort(),
                            "/printers/%s", queue.c_str()) != HTTP_URI_STATUS_OK)
    return;
  ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const kWanted[] = {"printer-resolution-supported", "printer-resolution-default"};
  cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kWanted);
  ipp_t* response = cups.cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  if (!response) return;
  if (cups.ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    if (ipp_attribute_t* supported =
            cups.ippFindAttribute(response, "printer-resolution-supported", IPP_TAG_RESOLUTION))
      for (int i = 0; i < cups.ippGetCount(supported); ++i) AddOnce(result.offered, ResolutionAt(cups, supported, i));
    if (ipp_attribute_t* preferred = cups.ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION))
      result.preferred = ResolutionAt(cups, preferred, 0);
    AddOnce(result.offered, result.preferred);
  }
  cups.ippDelete(response);
}

// One direction of ChoosePrintResolution, over the values the queue offers for it.
int ChooseOneWay(const std::vector<int>& offered, int own, int limit) {
  if (own >= kPageResolution && own <= limit) return own;
  int enough = 0, finest = 0, coarsest = 0;
  for (const int dpi : offered) {
    if (dpi >= kPageResolution && dpi <= limit && (enough == 0 || dpi < enough)) enough = dpi;
    if (dpi <= limit && dpi > finest) finest = dpi;
    if (coarsest == 0 || dpi < coarsest) coarsest = dpi;
  }
  if (own > limit) return finest ? finest : coarsest ? coarsest : own;
  if (enough) return enough;
  return std::max(own, finest);
}

}  // namespace

std::pair<int, int> ChoosePrintResolution(const std::vector<std::pair<int, int>>& offered, std::pair<int, int> own,
                                          std::pair<int, int> limit) {
  std::vector<int> across, down;
  for (const auto& [x, y] : offered) {
    if (x > 0) across.push_back(x);
    if (y > 0) down.push_back(y);
  }
  return {ChooseOneWay(across, own.first, limit.first), ChooseOneWay(down, own.second, limit.second)};
}

std::pair<int, int> ChooseQueuePrintResolution(const std::string& queue, std::pair<int, int> limit) {
  const QueueResolutions resolutions = ReadQueueResolutions(queue);
  return ChoosePrintResolution(resolutions.offered, resolutions.preferred, limit);
}

QueueResolutions ReadQueueResolutions(const std::string& queue) {
  QueueResolutions result;
  const Cups* cups = LoadCups();
  if (queue.empty() || !cups) return result;
  if (!ReadFromDescription(*cups, queue, result)) ReadFromAttributes(*cups, queue, result);
  return result;
}

}  // namespace kv::gfx

#pragma GCC diagnostic pop
