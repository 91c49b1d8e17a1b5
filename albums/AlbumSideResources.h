#pragma once
// How a side reads and writes its background, design paper and page frame through the
// album items of an object manager.
#include "document/SideResources.h"

class CKVObjMgr;

namespace kv::albums {

// Without manager the resources reach the items through the program's manager.
class AlbumSideResources : public kv::SideResources {
 public:
  explicit AlbumSideResources(CKVObjMgr* manager = nullptr) : m_manager(manager) {}
  // A reference whose file cannot be made into an item still gives an item with the url
  // as read, so that saving the side keeps the reference.
  std::unique_ptr<CDrawObj> ReadBackground(const XmlElement& element, bool designPaper) override;
  void WriteBackgroundRef(CDrawObj& background, const XmlElement& element) override;
  bool IsDesignPaperBackground(const CDrawObj& background) const override;
  std::unique_ptr<CObject> ReadFrame(const XmlElement& element) override;
  XmlElement WriteFrame(CObject& frame, const XmlDocument& doc) override;
  std::unique_ptr<CObject> CloneFrame(const CObject& frame) override;
  bool PrepareFrame(CObject& frame) override;
  std::string GetItemUrl(const CObject& item) const override;
  bool HasMaskFile(const CObject& item) const override;
  bool ReplaceUrlParts(CObject& item, const StringList& from, const StringList& to) override;
  CObject* GetStencilItemObject(const kv::StencilItem& stencil) const override;
  void ApplyDroppedItem(CXmlSheet& side, CKVObjData& record) override;
  CKVLayout* CreateLayout(kv::ProjectCategory* category, int pageIndex, const std::string& name) override;
  void SetLayoutProject(CKVLayout& layout, std::unique_ptr<CXmlProject> project) override;
  CXmlSheet* GetLayoutSheet(CKVLayout& layout, std::string& name) override;

 private:
  CKVObjMgr* m_manager;
};

}  // namespace kv::albums
