#pragma once
// The progress record handed to long operations (preparing, cloning, duplicating): the
// operation calls the callback once per step. A null record or a null callback shows no
// progress.
#include <string>

struct ProgressCallbackInfo {
  // An empty text leaves the text shown as it was.
  void (*callback)(void* context, const std::string& text) = nullptr;
  void* context = nullptr;
  // Placeholder cliparts are prepared too.
  bool preparePlaceholders = true;
};

namespace kv {
inline void StepProgress(const ProgressCallbackInfo* info, const std::string& text = {}) {
  if (info && info->callback) info->callback(info->context, text);
}
}  // namespace kv
