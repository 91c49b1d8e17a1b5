#pragma once
// The history texts of the commands that name the kind of their page object. Each
// command has a ladder of texts; a kind its ladder does not name gets an empty label.
// The kinds exclude one another (no kind derives from another of the ladder), so the
// order of testing does not matter.
#include <string>

class CDrawObj;

namespace UndoRedo {

struct KindLabels {
  const char* picture = nullptr;
  const char* userData = nullptr;
  const char* clipart = nullptr;
  const char* outline = nullptr;
  const char* text = nullptr;  // round texts included
  const char* counter = nullptr;
  const char* sheetCounter = nullptr;
  const char* group = nullptr;
  const char* polygon = nullptr;
  const char* line = nullptr;
  const char* ellipse = nullptr;
  const char* roundRect = nullptr;
  const char* rect = nullptr;
};

std::string KindLabelFor(const CDrawObj* object, const KindLabels& labels);

// The history's second text of the appearance commands: "Angewendet auf die Objekte:
// <display name of the resource type>" followed by two line breaks and `detail`. An
// unknown type gives an empty name.
std::string AppliedToText(int resType, const std::string& detail = {});
std::string AppliedToKindText(const std::string& kind, const std::string& detail);

// Resource type ids of the applied-to texts.
constexpr int kResTypePhotos = 0;
constexpr int kResTypeOutlines = 8;

}  // namespace UndoRedo
