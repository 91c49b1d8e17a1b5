#pragma once
// The skin half of every skinned window: its element in the current skin, the size the
// skin was drawn for, and its zones. A zone is one look of the window: drawn units
// (bitmaps, colour fills, texts), hot spots that answer hit tests, an optional window
// region cut from transparent bitmaps and the controls shown with it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "platform/GdiTypes.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"

class CXMLWndData;
class CZoneUnit;

class CSkinText {
 public:
  std::string GetText() const;

  unsigned vertical = 4;     // DT_VCENTER
  unsigned horizontal = 0;   // DT_LEFT or DT_CENTER
  unsigned line = 32;        // DT_SINGLELINE, 0 for several lines
  COLORREF color = 0;
  CFont* font = nullptr;     // not owned
  std::string text;
  bool variable = false;
  CZoneUnit* owner = nullptr;
};

class CZoneUnit {
 public:
  enum Type { kFile = 0, kColor = 1, kResource = 2, kText = 3 };

  virtual ~CZoneUnit() = default;

  // A "unit" element; false (with the skin's message) when a required attribute is missing.
  bool Load(const XmlElement& element, CXMLWndData* owner);
  // The rectangle for a new window size by the unit's zone function; kept when the
  // function is unknown.
  void ApplyZoneFunction(const CSize& oldSize, const CSize& newSize);
  // ORs the unit's shape at its current rectangle into `region`.
  void AddToRegion(CRgn& region) const;
  const CPictureInfo* GetPicture() const { return borrowed_ ? borrowed_ : owned_.get(); }

  int type = kFile;
  CRect current;
  CRect skin;
  int transparentColor = 0;
  COLORREF fillColor = 0;
  bool parentSize = false;
  std::unique_ptr<CSkinText> text;
  CXMLWndData* owner = nullptr;
  std::string zoneFn;
  std::string zoneDll;

 protected:
  bool LoadPictureFromSkin(const std::string& src);
  bool ReadRect(const XmlElement& element);

  std::unique_ptr<CPictureInfo> owned_;
  const CPictureInfo* borrowed_ = nullptr;
  friend class CXMLZoneBase;
};

class CBorderZoneUnit : public CZoneUnit {
 public:
  bool LoadHotSpot(const XmlElement& element);
  int hotSpot = -1;
};

class CCtrlLayoutUnit {
 public:
  bool Load(const XmlElement& element);
  CRect rect;
  int id = 65535;
  std::string layoutFn;
  std::string layoutDll;
};

class CXMLZoneBase {
 public:
  explicit CXMLZoneBase(CXMLWndData* owner) : owner_(owner) {}
  virtual ~CXMLZoneBase() = default;
  bool LoadZoneUnit(const XmlElement& element);
  bool LoadBorderZoneUnit(const XmlElement& element);

  std::vector<std::unique_ptr<CZoneUnit>> units;
  std::vector<std::unique_ptr<CBorderZoneUnit>> hotSpots;
  std::unique_ptr<CRgn> region;

 protected:
  CXMLWndData* owner_;
};

class CXMLZone : public CXMLZoneBase {
 public:
  using CXMLZoneBase::CXMLZoneBase;
  bool LoadControlLayoutUnit(const XmlElement& element);

  CSize size;
  std::vector<std::unique_ptr<CCtrlLayoutUnit>> controls;
};

class CXMLWndData {
 public:
  CXMLWndData() = default;
  virtual ~CXMLWndData();
  CXMLWndData(const CXMLWndData&) = delete;
  CXMLWndData& operator=(const CXMLWndData&) = delete;

  virtual void ResizeZones(int width, int height);
  // Variable skin texts draw empty unless a window knows the variable.
  virtual bool GetTextVariable(const std::string& name, std::string& value);
  // True when a "control" element was met.
  virtual bool LoadZones();
  virtual void SelectZone(unsigned index, bool show);

  void SetSkinNode(const XmlElement& node) { skinNode_ = node; }
  const XmlElement& GetSkinNode() const { return skinNode_; }
  void SetSize(int width, int height) { baseSize_ = CSize(width, height); }
  CSize GetSize() const { return baseSize_; }
  void DeleteZones();
  void ChangeBaseSize(int width, int height);
  // The current zone's region (kept by the zone); null without zones or region.
  CRgn* GetZoneRegion() const;
  void DrawZone(CDC* dc, const CRect& clip);
  int HitTestZone(const CPoint& point) const;

  unsigned GetZoneCount() const { return unsigned(zones_.size()); }
  int GetCurrentZoneIndex() const { return current_; }
  CXMLZone* GetZone(unsigned index) const { return index < zones_.size() ? zones_[index].get() : nullptr; }
  CXMLZone* GetCurrentZone() const { return current_ >= 0 ? GetZone(unsigned(current_)) : nullptr; }

  // Named skin bitmaps ("resource" units) come from whoever holds the skin's resources.
  using BitmapFinder = std::function<const CPictureInfo*(const std::string& name)>;
  static void SetSkinBitmapFinder(BitmapFinder finder);
  static const CPictureInfo* FindSkinBitmap(const std::string& name);

 protected:
  XmlElement skinNode_;
  CSize baseSize_;
  std::vector<std::unique_ptr<CXMLZone>> zones_;
  int current_ = -1;
};

// Attribute helpers shared by the skinned windows.
namespace kv::skin {
// Positions and lengths in a skin are pixels: beyond this on either side (far beyond any
// screen) they come only from damaged skins, and within it sums of two cannot overflow.
constexpr int kMaxSkinCoordinate = 1 << 16;
int IntAttr(const XmlElement& element, const std::string& name, int fallback);
// A position or length in pixels; `fallback` when absent, malformed or out of range.
int CoordAttr(const XmlElement& element, const std::string& name, int fallback);
// "left", "top", "width", "height" as a rectangle (each 0 when absent or out of range).
CRect RectAttr(const XmlElement& element);
// The same, but false when one of the four is absent or out of range.
bool ReadSkinRect(const XmlElement& element, CRect& rect);
std::string TextAttr(const XmlElement& element, const std::string& name, const std::string& fallback = {});
bool HasAttr(const XmlElement& element, const std::string& name);
// A boolean attribute; `fallback` when it is missing or not a boolean.
bool FlagAttr(const XmlElement& element, const std::string& name, bool fallback);
// Calls `visit` for every child element of `element` (none for a null one), in order.
void ForEachChild(const XmlElement& element, const std::function<void(const XmlElement&)>& visit);
}  // namespace kv::skin
