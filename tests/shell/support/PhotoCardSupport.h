#pragma once
// The cards the walks open, saved as the user's projects: the shipped birthday card, and a
// card of the first shipped category whose first side holds one photo of a single colour.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <QImage>
#include <QSize>

#include "albums/ImageItems.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawPicture.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/support/TestPaths.h"

namespace kv::apptest {

// The birthday card of the shipped templates, saved as the user's project in `folder`.
inline std::filesystem::path SaveBirthdayCard(const std::filesystem::path& folder) {
  kv::test::ShippedTypes shipped;
  CPrjType* cards = shipped.FindPrjType(1);
  if (!cards) return {};
  std::string dataPath = cards->GetDataPath();
  std::replace(dataPath.begin(), dataPath.end(), '\\', '/');
  const std::filesystem::path card =
      kv::test::BinDir() / dataPath.substr(1) / "karten" / "geburtstag" / ("tpl0." + cards->GetTemplateExtension());
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  if (!CXmlProject::ReadFileHeader(card.string(), type, category) || !category) return {};
  std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
  const std::filesystem::path saved = folder / ("Karte." + cards->GetProjectExtension());
  if (!project->Load(card.string(), false, true) || !project->SaveAs(saved.string(), false, false)) return {};
  return saved;
}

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
