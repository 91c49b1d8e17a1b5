// Reads arbitrary bytes as a skin window description and runs its zones through loading,
// layout for several sizes, a new base size, hit tests and drawing. Damaged descriptions
// must give fewer zones or units, never a crash.
#include <cstdint>
#include <string>

#include "foundation/DrawSurface.h"
#include "foundation/Xml.h"
#include "platform/MessageBox.h"
#include "ui/XMLWndData.h"

namespace {

// The description of a variable text asks the window; answer something.
class FuzzWindowData : public CXMLWndData {
 public:
  bool GetTextVariable(const std::string& name, std::string& value) override {
    value = name;
    return true;
  }
};

void Run(const XmlElement& node, kv::pic::DrawSurface& surface) {
  FuzzWindowData data;
  data.SetSkinNode(node);
  data.SetSize(320, 200);
  data.LoadZones();
  const int sizes[][2] = {{0, 0}, {400, 260}, {1, 1}, {-5, 30}, {320, 200}};
  for (const auto& s : sizes) {
    data.ResizeZones(s[0], s[1]);
    for (unsigned z = 0; z < data.GetZoneCount(); ++z) {
      data.SelectZone(z, false);
      data.HitTestZone(CPoint(s[0] / 2, s[1] / 2));
      data.DrawZone(&surface.Dc(), CRect(0, 0, 64, 64));
      data.GetZoneRegion();
    }
  }
  data.ChangeBaseSize(200, 100);
  data.ResizeZones(250, 150);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static kv::MessageRecorder messages;
  messages.Clear();
  static kv::pic::DrawSurface surface;
  if (!surface.Width() && !surface.Create(64, 64)) return 0;
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes, size);
  XmlDocument doc = LoadXmlDocumentFromMemory(block, size);
  XmlElement root = doc ? GetRootElement(doc) : XmlElement();
  if (!root) return 0;
  Run(root, surface);
  // Window elements below the root (the main window, window classes) too.
  XmlCollection children = GetChildren(root);
  const long count = children ? GetChildCount(children) : 0;
  for (long i = 0; i < count && i < 8; ++i) Run(GetChildItem(children, i), surface);
  return 0;
}
