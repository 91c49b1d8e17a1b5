#include "foundation/WebAddress.h"

#include "foundation/StringHelpers.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Shell.h"

namespace {
const kv::StringEntry kWebAddressTexts[] = {{kIdsBrowserFailed, "Fehler beim Starten des Browsers"}};
const kv::StringRegistrar kWebAddressRegistrar(kWebAddressTexts);
}  // namespace

std::string FillWebAddress(const std::string& addressTemplate, const std::vector<std::string>& values) {
  const std::string address = FillTextValues(addressTemplate, values, [](const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 below instead of a
    // negative one.
    for (const unsigned char byte : value) {
      const bool unreserved = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                              (byte >= 'a' && byte <= 'z') || byte == '-' || byte == '_' || byte == '.' || byte == '~';
      if (unreserved) {
        encoded += char(byte);
      } else {
        encoded += '%';
        // High digit first: a space (0x20) becomes %20 and an ampersand (0x26) becomes %26, so a
        // value cannot add a separator of its own.
        encoded += kHex[byte >> 4];
        encoded += kHex[byte & 15];
      }
    }
    return encoded;
  });
  const std::string lower = kv::ToLower(address);
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return {};
  return address;
}

bool OpenWebAddress(const std::string& addressTemplate, const std::vector<std::string>& values) {
  const std::string address = FillWebAddress(addressTemplate, values);
  return !address.empty() && kv::OpenAddress(address) > 32;
}
