#include "platform/gfx/QueueResolutions.h"

#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// The scheduler still writes a driver description for every queue it makes, also for a
// driverless printer; the library marks the functions that read one as old.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace kv::gfx {

namespace {

int PerInch(int perCm) { return int(std::lround(perCm * 2.54)); }

void AddOnce(std::vector<std::pair<int, int>>& list, std::pair<int, int> dpi) {
  if (dpi.first > 0 && dpi.second > 0 && std::find(list.begin(), list.end(), dpi) == list.end()) list.push_back(dpi);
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
bool ReadFromDescription(const std::string& queue, QueueResolutions& result) {
  // The scheduler hands over a copy that is ours to remove.
  const char* copy = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.c_str());
  if (!copy) return false;
  ppd_file_t* ppd = ppdOpenFile(copy);
  unlink(copy);
  if (!ppd) return false;
  if (ppd_option_t* option = ppdFindOption(ppd, "Resolution")) {
    for (int i = 0; i < option->num_choices; ++i)
      AddOnce(result.offered, ParseDescriptionResolution(option->choices[i].choice));
    result.preferred = ParseDescriptionResolution(option->defchoice);
  } else if (ppd_option_t* quality = ppdFindOption(ppd, "cupsPrintQuality")) {
    for (int i = 0; i < quality->num_choices; ++i)
      AddOnce(result.offered, HardwareResolutionIn(quality->choices[i].code));
  }
  if (result.preferred.first <= 0)
    if (ppd_attr_t* preferred = ppdFindAttr(ppd, "DefaultResolution", nullptr); preferred && preferred->value)
      result.preferred = ParseDescriptionResolution(preferred->value);
  AddOnce(result.offered, result.preferred);
  ppdClose(ppd);
  return true;
}

std::pair<int, int> ResolutionAt(ipp_attribute_t* attribute, int index) {
  int y = 0;
  ipp_res_t units = IPP_RES_PER_INCH;
  int x = ippGetResolution(attribute, index, &y, &units);
  if (units == IPP_RES_PER_CM) {
    x = PerInch(x);
    y = PerInch(y);
  }
  return {x, y};
}

// From the printer's attributes, for a queue without a description.
void ReadFromAttributes(const std::string& queue, QueueResolutions& result) {
  char uri[HTTP_MAX_URI];
  if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                       queue.c_str()) != HTTP_URI_STATUS_OK)
    return;
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const kWanted[] = {"printer-resolution-supported", "printer-resolution-default"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kWanted);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  if (!response) return;
  if (ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    if (ipp_attribute_t* supported = ippFindAttribute(response, "printer-resolution-supported", IPP_TAG_RESOLUTION))
      for (int i = 0; i < ippGetCount(supported); ++i) AddOnce(result.offered, ResolutionAt(supported, i));
    if (ipp_attribute_t* preferred = ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION))
      result.preferred = ResolutionAt(preferred, 0);
    AddOnce(result.offered, result.preferred);
  }
  ippDelete(response);
}

}  // namespace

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

QueueResolutions ReadQueueResolutions(const std::string& queue) {
  QueueResolutions result;
  if (queue.empty()) return result;
  if (!ReadFromDescription(queue, result)) ReadFromAttributes(queue, result);
  return result;
}

}  // namespace kv::gfx

#pragma GCC diagnostic pop
