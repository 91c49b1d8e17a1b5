#include "platform/StringTable.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace kv {

namespace {

struct Table {
  std::shared_mutex lock;
  std::unordered_map<unsigned, std::string> texts;
};

// Built on first use: registrars run during static initialisation, in no fixed order.
Table& Strings() {
  static Table table;
  return table;
}

}  // namespace

void RegisterStrings(std::span<const StringEntry> entries) {
  Table& table = Strings();
  std::unique_lock guard(table.lock);
  for (const auto& entry : entries) table.texts[entry.id] = entry.text ? entry.text : "";
}

std::string LoadString(unsigned id) {
  Table& table = Strings();
  std::shared_lock guard(table.lock);
  auto it = table.texts.find(id);
  return it == table.texts.end() ? std::string() : it->second;
}

}  // namespace kv
