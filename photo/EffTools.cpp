#include "photo/EffTools.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/PictureInfo.h"
#include "pageobjects/PictureOperation.h"
#include "photo/PhotoEditHost.h"
#include "photo/PictureProject.h"

namespace {

std::vector<CEffTool*>& ToolList() {
  static std::vector<CEffTool*> tools;
  return tools;
}

int& CurrentToolId() {
  static int id = CEffTool::kSelect;
  return id;
}

CEffSelectTool& SelectTool() {
  static CEffSelectTool tool;
  return tool;
}

CSelRgnTool& RegionTool() {
  static CSelRgnTool tool;
  return tool;
}

// The tools exist from the first look into the list on.
void EnsureTools() {
  SelectTool();
  RegionTool();
}

CRect Normalized(CRect rect) {
  rect.NormalizeRect();
  return rect;
}

}  // namespace

CEffTool::CEffTool(int id) : m_nId(id) { ToolList().push_back(this); }

CEffTool::~CEffTool() {
  auto& tools = ToolList();
  tools.erase(std::remove(tools.begin(), tools.end(), this), tools.end());
}

CRect CSelRgnTool::GetSelectionRect() const {
  if (m_nMode == 0) {
    const CPictureProject* project = kv::photo::CurrentPictureProject();
    const CPictureInfo* picture = project ? project->GetCurrentPicture() : nullptr;
    return picture ? CRect(0, 0, picture->GetWidth(), std::abs(picture->GetHeight())) : CRect(0, 0, 0, 0);
  }
  return m_nMode == 1 || m_nMode == 2 ? m_selection : CRect(0, 0, 0, 0);
}

void CSelRgnTool::SetSelectionRect(const CRect& rect) { m_selection = m_tracking = Normalized(rect); }

void CSelRgnTool::SetPictureBounds(const CRect& rect) { m_pictureBounds = Normalized(rect); }

CEffTool* FindEffTool(int id) {
  EnsureTools();
  for (CEffTool* tool : ToolList())
    if (tool->GetId() == id) return tool;
  return nullptr;
}

int GetCurrentEffTool() { return CurrentToolId(); }

void SetCurrentEffTool(int id) {
  if (id == CurrentToolId()) return;
  CurrentToolId() = id;
  if (id != CEffTool::kCrop) return;
  RegionTool().SetMode(1);
  const kv::photo::PhotoEditHost& host = kv::photo::GetPhotoEditHost();
  if (host.setPendingOperation) host.setPendingOperation(std::make_unique<CPictureOperationCrop>());
}

CSelRgnTool* GetSelRgnTool() {
  EnsureTools();
  return &RegionTool();
}
