// Rendering the preview pictures the project file stores, one per sheet of paper.
#include "document/SheetPreviewer.h"
#include "document/XmlProject.h"
#include "document/XmlProjectFile.h"

namespace kv {

bool RenderPagePreview(CXmlProject& project, int pageIndex, const std::string& extension, std::string& bytes) {
  CXmlPage* page = project.GetPage(pageIndex);
  CXmlSheet* side = page ? page->GetSheet(0) : nullptr;
  if (!side) return false;
  const CSize pageSize = page->GetSize();
  const int width = project.GetPreviewSize().cx;
  if (width <= 0 || pageSize.cx <= 0 || pageSize.cy <= 0) return false;
  const int height = int(double(width) * double(pageSize.cy) / double(pageSize.cx) + 0.5);
  if (height <= 0) return false;
  CSheetPreviewer previewer(nullptr, CSize(width, height));
  previewer.SetSheet(side);
  // User data, calendars and guides are left out: thumbnails draw them live over the
  // stored picture, so they always show the current user and date.
  previewer.Render(0xFFFFFF, true, false, false, true, true, true, false, false);
  GlobalMemory data;
  unsigned long size = 0;
  if (!previewer.SaveToMemory(extension, data, size, 40) || !data || size > data.Size()) return false;
  bytes.assign(reinterpret_cast<const char*>(data.Data()), size);
  return true;
}

}  // namespace kv
