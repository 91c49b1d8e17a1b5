#pragma once
// How a printable side reads and writes the album items it holds besides its objects:
// the background object's item ("background", "dpbackground") and the page frame
// ("qfframe"). The album subsystem installs an implementation at start; without one a
// side keeps the references it read and writes them back unchanged.
#include <memory>

#include "foundation/Xml.h"

class CDrawObj;
class CObject;

namespace kv {

class SideResources {
 public:
  virtual ~SideResources() = default;
  // A background object for the reference in the element, or null when its "path" is
  // empty. A background whose item file is missing still comes back (without item).
  virtual std::unique_ptr<CDrawObj> ReadBackground(const XmlElement& element, bool designPaper) = 0;
  // Writes the background's item reference ("path", "relpath", "tile", "format").
  virtual void WriteBackgroundRef(CDrawObj& background, const XmlElement& element) = 0;
  virtual bool IsDesignPaperBackground(const CDrawObj& background) const = 0;
  // The frame item for a "qfframe" element, or null for an empty path or a missing file.
  virtual std::unique_ptr<CObject> ReadFrame(const XmlElement& element) = 0;
  // The frame item's element "qfframe", not yet attached.
  virtual XmlElement WriteFrame(CObject& frame, const XmlDocument& doc) = 0;
  virtual std::unique_ptr<CObject> CloneFrame(const CObject& frame) = 0;
  // Loads the frame's data when it is not loaded; false on failure.
  virtual bool PrepareFrame(CObject& frame) = 0;
};

void SetSideResources(SideResources* resources);
SideResources* GetSideResources();

}  // namespace kv
