#pragma once
// How a printable side reads and writes the album items it holds besides its objects:
// the background object's item ("background", "dpbackground") and the page frame
// ("qfframe"). The album subsystem installs an implementation at start; without one a
// side keeps the references it read and writes them back unchanged.
#include <memory>
#include <string>

#include "foundation/StringHelpers.h"
#include "foundation/Xml.h"

class CDrawObj;
class CKVLayout;
class CKVObjData;
class CObject;
class CXmlProject;
class CXmlSheet;

namespace kv {
class ProjectCategory;
class StencilItem;
}  // namespace kv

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

  // What a side does with the album items its objects hold. `item` is an album item: a
  // photo, mat, clipart, background or frame item (the item interfaces of the page
  // objects are album items themselves) or the item behind a stencil. Without albums
  // items have no url and nothing changes.
  virtual std::string GetItemUrl(const CObject& /*item*/) const { return {}; }
  // A mask file lies beside the item's file (mats and cliparts).
  virtual bool HasMaskFile(const CObject& /*item*/) const { return false; }
  virtual bool ReplaceUrlParts(CObject& /*item*/, const StringList& /*from*/, const StringList& /*to*/) {
    return false;
  }
  virtual CObject* GetStencilItemObject(const StencilItem& /*stencil*/) const { return nullptr; }
  // Applies an item the user dropped on or picked for the side.
  virtual void ApplyDroppedItem(CXmlSheet& /*side*/, CKVObjData& /*record*/) {}
  // A new empty layout item of the category, page and name, owned by the caller; null
  // without albums.
  virtual CKVLayout* CreateLayout(ProjectCategory* /*category*/, int /*pageIndex*/, const std::string& /*name*/) {
    return nullptr;
  }
  // The layout item takes the project (without albums it is deleted).
  virtual void SetLayoutProject(CKVLayout& layout, std::unique_ptr<CXmlProject> project);
  // The side of a layout item, its data loaded first when needed, and the layout's name;
  // null when the layout holds no side.
  virtual CXmlSheet* GetLayoutSheet(CKVLayout& /*layout*/, std::string& /*name*/) { return nullptr; }
};

void SetSideResources(SideResources* resources);
SideResources* GetSideResources();

}  // namespace kv
