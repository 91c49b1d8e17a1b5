#pragma once
// Operations shared by the holiday lists (countries, regions, holidays, types), each a
// vector of owned records with CopyFrom, ReadXml and WriteXml.
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "foundation/Xml.h"

namespace kv {

// The target keeps its own element objects and takes the source's contents into them in
// order, appends new elements where it runs short and deletes its surplus from the tail.
template <typename T>
void CopyElementwise(std::vector<std::unique_ptr<T>>& target, const std::vector<std::unique_ptr<T>>& source) {
  if (&target == &source) return;
  for (size_t i = 0; i < source.size(); ++i) {
    if (i < target.size()) {
      target[i]->CopyFrom(*source[i]);
    } else {
      auto element = std::make_unique<T>();
      element->CopyFrom(*source[i]);
      target.push_back(std::move(element));
    }
  }
  while (target.size() > source.size()) target.pop_back();
}

// Reads every child element, whatever its tag, into a new record appended to the list.
template <typename T>
void ReadEveryChildInto(const XmlElement& element, std::vector<std::unique_ptr<T>>& list) {
  const XmlCollection children = GetChildren(element);
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    auto record = std::make_unique<T>();
    record->ReadXml(GetChildItem(children, i));
    list.push_back(std::move(record));
  }
}

// Appends the element of every record that `keep` accepts to the parent, at positions
// 0, 1, 2 ...
template <typename T, typename Keep>
void AppendRecordElements(const XmlDocument& doc, const XmlElement& parent, const std::vector<std::unique_ptr<T>>& list,
                          Keep keep) {
  long position = 0;
  for (const auto& record : list)
    if (keep(*record))
      if (XmlElement child = record->WriteXml(doc)) AddChild(parent, child, position++);
}

template <typename T>
void AppendRecordElements(const XmlDocument& doc, const XmlElement& parent,
                          const std::vector<std::unique_ptr<T>>& list) {
  AppendRecordElements(doc, parent, list, [](const T&) { return true; });
}

// The id for a new record: one above the largest id in the list, and not below `first`.
// A list that already holds the largest id an int can take (a file may say so) gets the
// lowest free id from `first` on instead.
template <typename T>
int NextFreeId(const std::vector<std::unique_ptr<T>>& list, int first) {
  int largest = first - 1;
  for (const auto& record : list)
    if (record->GetId() > largest) largest = record->GetId();
  if (largest < std::numeric_limits<int>::max()) return largest + 1;
  std::set<int> used;
  for (const auto& record : list) used.insert(record->GetId());
  int id = first;
  while (used.count(id)) ++id;
  return id;
}

}  // namespace kv
