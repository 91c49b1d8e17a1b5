#pragma once
// A side for the shape tests that keeps real gradient fills as a side does: one per record
// of type 1 or more, with its rendered bitmap.
#include <memory>
#include <string>
#include <vector>

#include "PageObjectTestSupport.h"
#include "editor/FillEffect.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawObj.h"
#include "platform/Archive.h"

namespace kv::test {

// The object's mask, made now when it waits to be made when a drawing needs it.
inline const CPictureInfo* MadeMask(CDrawObj& object) {
  object.EnsureMask();
  return object.GetMask();
}

class GradientSheet : public CountingSheet {
 public:
  void AddFillEffectRef(const CFillEffectData& data) override {
    CountingSheet::AddFillEffectRef(data);
    if (data.type > 0 && !FindFillEffect(data)) effects.push_back(std::make_unique<CFillEffect>(data, true));
  }
  CFillEffect* FindFillEffect(const CFillEffectData& data) override {
    for (auto& effect : effects)
      if (effect->GetData() == data) return effect.get();
    return nullptr;
  }

  std::vector<std::unique_ptr<CFillEffect>> effects;
};

// The object's element written into a new document and read into `target`.
inline void XmlRoundTrip(CDrawObj& source, CDrawObj& target) {
  XmlDocument doc;
  CreateXmlDocument(doc);
  InitXmlDocument(doc, "objects", "");
  XmlElement element = source.WriteXml(doc);
  AddChild(GetRootElement(doc), element, 0);
  target.ReadXml(element);
}

// An element "object" parsed from text.
inline XmlElement ParseElement(const std::string& text, XmlDocument& keep) {
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(text);
  keep = LoadXmlDocumentFromMemory(block, text.size());
  return GetRootElement(keep);
}

inline std::string StoreObject(CObject& object) {
  std::string bytes;
  CArchive ar(&bytes);
  object.Serialize(ar);
  return bytes;
}

inline void LoadObject(CObject& object, const std::string& bytes) {
  CArchive ar(bytes);
  object.Serialize(ar);
}

}  // namespace kv::test
