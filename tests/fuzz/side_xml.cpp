// Feeds random bytes to the readers of printable sides and page objects: the first byte
// chooses the side's XML (a "PAGES" element of a sheet of paper, read into a project) or
// the object's archive form. Damaged input must be skipped or end in kv::ArchiveError,
// never crash, and whatever is read must write and read back alike.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/XmlProject.h"
#include "editor/LoadingVersion.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/ObjectFactory.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/gfx/DeviceContext.h"

// A kind that reads the common part and writes back the "type" it was read under.
class CFuzzObj : public CDrawObj {
  DECLARE_SERIAL(CFuzzObj)

 public:
  XmlElement WriteXml(const XmlDocument& doc) override {
    XmlElement element = CDrawObj::WriteXml(doc);
    SetAttribute(element, "type", type_);
    return element;
  }
  void ReadXml(const XmlElement& element) override {
    CDrawObj::ReadXml(element);
    GetAttribute(element, "type", type_);
  }

 private:
  std::string type_;
};
IMPLEMENT_SERIAL(CFuzzObj, CDrawObj, 0)

namespace {

std::string TextOf(const CXmlPage& page) {
  XmlDocument doc;
  CreateXmlDocument(doc);
  InitXmlDocument(doc, "SHEETS", "");
  AddChild(GetRootElement(doc), page.WriteXml(doc), 0);
  size_t size = 0;
  kv::GlobalMemory memory = SaveXmlDocumentToMemory(doc, size);
  return std::string(memory.View().substr(0, size));
}

// Geometry, hit tests and drawing of what was read, on a small canvas.
void Exercise(CXmlSheet& sheet, CDC& dc) {
  for (const auto& object : sheet.GetObjectList()) {
    if (!object) continue;
    for (int handle = 0; handle <= 10; ++handle) {
      object->GetHandle(handle);
      object->GetHandleCursor(handle);
    }
    object->HitTestHandles(CPoint(10, 10), true);
    object->HitTestPoint(CPoint(10, 10));
    object->Intersects(CRect(0, 0, 50, 50));
    object->GetExtentWithShadow();
    object->GetOutlineBounds();
    object->GetDiagonalAngle();
    // Large boxes build large caches; drawing them tells the fuzzer nothing new.
    const CRect box = object->GetContentBoundingRect();
    if (int64_t(box.Width()) * box.Height() <= 1 << 20) object->Draw(&dc, CRect(0, 0, 64, 64), false);
  }
  sheet.HitTest(CPoint(5, 5));
  sheet.ObjectAt(CPoint(5, 5));
}

void ReadSide(const uint8_t* data, size_t size, CDC& dc) {
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(data, size);
  XmlDocument doc = LoadXmlDocumentFromMemory(block, size);
  if (!doc) return;
  CXmlProject project;
  auto page = project.CreatePage();
  CXmlPage* read = page.get();
  project.AddPage(std::move(page));
  read->ReadXml(GetRootElement(doc));
  for (int i = 0; i < read->GetSheetCount(); ++i) Exercise(*read->GetSheet(i), dc);
  project.Initialize(-1, -1, nullptr);

  const std::string first = TextOf(*read);
  kv::GlobalMemory again = kv::GlobalMemory::CopyOf(first);
  XmlDocument reread = LoadXmlDocumentFromMemory(again, first.size());
  if (!reread) __builtin_trap();  // what we write must read back
  CXmlProject copy;
  auto second = copy.CreatePage();
  CXmlPage* secondRead = second.get();
  copy.AddPage(std::move(second));
  XmlElement sheet = GetChildItem(GetChildren(GetRootElement(reread)), 0);
  secondRead->ReadXml(GetChildItemByName(GetChildren(sheet), "PAGES"));
  if (TextOf(*secondRead) != first) __builtin_trap();
}

void ReadArchive(const uint8_t* data, size_t size, uint8_t choice) {
  static const char* const versions[] = {"1.0", "2.0", "4.0", "10.0"};
  kv::SetLoadingVersion(versions[(choice >> 4) & 3]);
  CArchive in(data, size);
  try {
    if (choice & 8) {
      std::unique_ptr<CObject> object(in.ReadObject(RUNTIME_CLASS(CDrawObj)));
    } else {
      CDrawObj object;
      object.Serialize(in);
      std::string stored;
      {
        CArchive out(&stored);
        object.Serialize(out);
      }
      CDrawObj again;
      CArchive back(stored);
      again.Serialize(back);
      std::string restored;
      CArchive out(&restored);
      again.Serialize(out);
      if (restored != stored) __builtin_trap();
    }
  } catch (const kv::ArchiveError&) {
  }
  kv::SetLoadingVersion(kv::kFileFormatVersion);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MessageRecorder* quiet = new kv::MessageRecorder();
  static CDC* canvas = [] {
    auto* dc = new CDC();
    dc->CreateCompatibleDC(nullptr);
    static CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, 64, 64);
    dc->SelectObject(&bitmap);
    // Every kind the table knows is read by the base's reader, so the common part of
    // each element goes through it.
    for (const kv::ObjectKind& kind : kv::GetObjectKinds()) kv::SetObjectKindClass(kind.type, RUNTIME_CLASS(CFuzzObj));
    return dc;
  }();
  quiet->Clear();
  if (size < 1) return 0;
  if (data[0] & 1)
    ReadArchive(data + 1, size - 1, data[0]);
  else
    ReadSide(data + 1, size - 1, *canvas);
  return 0;
}
