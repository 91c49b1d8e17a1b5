#pragma once
// The copy of the holiday lists: the target keeps its own element objects and takes the
// source's contents into them in order, appends new elements where it runs short and
// deletes its surplus from the tail.
#include <memory>
#include <vector>

namespace kv {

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

}  // namespace kv
