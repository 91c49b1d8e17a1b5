#pragma once
// A card of the first shipped category whose first side holds one photo of a single
// colour, saved as a project for the walks to open.
#include <filesystem>
#include <memory>

#include <QImage>
#include <QSize>

#include "albums/ImageItems.h"
#include "document/KVCategory.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawPicture.h"
#include "tests/document/ProjectFileTestSupport.h"

namespace kv::apptest {

// The photo (`size` pixels of `colour`) goes to `photo`, the card to `path`, the photo
// over the second fifth to the half of the side; false when either cannot be written.
inline bool SaveCardWithPhoto(const std::filesystem::path& path, const std::filesystem::path& photo, const QSize& size,
                              QRgb colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  if (!picture.save(QString::fromStdString(photo.string()))) return false;
  kv::test::ShippedTypes shipped;
  if (shipped.Categories().empty()) return false;
  std::unique_ptr<CXmlProject> made = shipped.Categories().front()->CreateProject();
  CXmlSheet* sheet = made ? made->GetCurrentSheet() : nullptr;
  if (!sheet) return false;
  const CSize side = sheet->GetSize();
  auto object = std::make_unique<CDrawPicture>(CRect(side.cx / 5, side.cy / 5, side.cx / 2, side.cy / 2),
                                               std::make_unique<CPictureKVObj>(photo.string()));
  if (!sheet->AddObject(std::move(object), true)) return false;
  return made->SaveAs(path.string(), false, false);
}

}  // namespace kv::apptest
