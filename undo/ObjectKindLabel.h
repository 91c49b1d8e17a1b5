#pragma once
// The history texts of the commands that name the kind of their page object. Each
// command has a ladder of texts; a kind its ladder does not name gets an empty label.
#include <string>

class CDrawObj;

namespace UndoRedo {

struct KindLabels {
  const char* polygon;
  const char* line;
  const char* ellipse;
  const char* roundRect;
  const char* rect;
};

std::string KindLabelFor(const CDrawObj* object, const KindLabels& labels);

}  // namespace UndoRedo
