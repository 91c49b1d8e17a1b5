// The exchange commands of album items: a photo replaced and its old picture parked in the
// memory manager, stencil, mat, frame and background labels, the photo effects reset, and
// an outline's drawing replaced with its colouring kept for the undo.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "albums/MatItems.h"
#include "albums/OutlineItems.h"
#include "albums/ResType.h"
#include "albums/StencilItems.h"
#include "document/ProductServices.h"
#include "document/XmlSheet.h"
#include "foundation/Effect.h"
#include "foundation/PictureInfo.h"
#include "foundation/MemMgr.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawRoundText.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/albums/PictureTestSupport.h"
#include "undo/AppearanceCommands.h"
#include "undo/ItemCommands.h"
#include "undo/OutlineCommands.h"
#include "undo/PlacementCommands.h"

namespace {

using kv::test::FilledPicture;
using kv::test::PictureBytes;

std::unique_ptr<CPictureKVObj> LoadedPhoto(COLORREF color, int width = 40, int height = 30) {
  auto item = std::make_unique<CPictureKVObj>();
  item->SetPersistent(false);
  item->SetImage(FilledPicture(width, height, color));
  return item;
}

class ItemCommandsTest : public kv::test::AlbumObjectFixture {
 protected:
  ItemCommandsTest() : AlbumObjectFixture({"Picture", "Stencil", "Frame", "Outline"}) {}

  // The photo bytes the picture's item holds now ("" without a loaded photo).
  static std::string PhotoOf(const CDrawPicture& picture) {
    const CPictureInfo* image = picture.GetItem() ? picture.GetItem()->GetImage() : nullptr;
    return image ? PictureBytes(*image) : std::string();
  }
};

// Replace, undo, redo, undo: the picture shows the right photo after every step and the
// command holds one parked block, the off-object photo's, whose item keeps no picture.
TEST_F(ItemCommandsTest, APhotoExchangeParksExactlyTheOffObjectPhoto) {
  CDrawPicture picture(CRect(0, 0, 400, 300), LoadedPhoto(RGB(255, 0, 0)));
  const std::string red = PhotoOf(picture);
  const std::string green = PictureBytes(*FilledPicture(40, 30, RGB(0, 255, 0)));
  ASSERT_FALSE(red.empty());
  UndoRedo::CPictureCommand command(&picture, LoadedPhoto(RGB(0, 255, 0)));
  // One live block; the block of the step before is given back to the pool.
  auto holdsOneBlock = [&](uint32_t& previous) {
    const uint32_t block = command.GetParkedBlock();
    EXPECT_NE(block, 0u);
    EXPECT_TRUE(pool_.IsValidHandle(block));
    if (previous != 0 && previous != block) EXPECT_FALSE(pool_.IsValidHandle(previous));
    previous = block;
  };
  uint32_t block = 0;
  ASSERT_TRUE(command.Do());
  EXPECT_EQ(PhotoOf(picture), green);
  holdsOneBlock(block);
  ASSERT_TRUE(command.Undo());
  EXPECT_EQ(PhotoOf(picture), red);
  holdsOneBlock(block);
  ASSERT_TRUE(command.Do());
  EXPECT_EQ(PhotoOf(picture), green);
  holdsOneBlock(block);
  ASSERT_TRUE(command.Undo());
  EXPECT_EQ(PhotoOf(picture), red);
  holdsOneBlock(block);
  EXPECT_EQ(command.GetLabel(), "Bild wurde verändert");

  UndoRedo::CPictureCommand nothing(nullptr, LoadedPhoto(RGB(0, 0, 255)));
  EXPECT_FALSE(nothing.Do());
  EXPECT_FALSE(nothing.Undo());
}

// A template's placeholder shows a picture its item cannot load: undo shows it again.
TEST_F(ItemCommandsTest, UndoShowsWhatAPlaceholderShowedBefore) {
  auto unloadable = std::make_unique<CPictureKVObj>();
  unloadable->SetPersistent(false);
  unloadable->SetUrl("/gibt/es/nicht.jpg");
  CDrawPicture picture(CRect(0, 0, 400, 300), std::move(unloadable));
  picture.SetImage(FilledPicture(30, 20, RGB(192, 192, 192)), false, true);
  const std::string grey = PictureBytes(*picture.GetDisplayedImage());
  UndoRedo::CPictureCommand command(&picture, LoadedPhoto(RGB(0, 255, 0)));
  ASSERT_TRUE(command.Do());
  ASSERT_NE(picture.GetDisplayedImage(), nullptr);
  EXPECT_NE(PictureBytes(*picture.GetDisplayedImage()), grey);
  ASSERT_TRUE(command.Undo());
  ASSERT_NE(picture.GetDisplayedImage(), nullptr);
  EXPECT_EQ(PictureBytes(*picture.GetDisplayedImage()), grey);
  ASSERT_TRUE(command.Do());
  EXPECT_NE(PictureBytes(*picture.GetDisplayedImage()), grey);
}

TEST_F(ItemCommandsTest, LabelsFollowWhatTheExchangeDid) {
  // A stencil taken off a picture.
  CDrawPicture picture(CRect(0, 0, 400, 300), LoadedPhoto(RGB(255, 0, 0)));
  auto stencilItem = std::make_unique<CStencilKVObj>();
  stencilItem->SetImage(FilledPicture(10, 10, RGB(128, 128, 128), 8));
  picture.SetStencilItem(std::make_unique<kv::albums::StencilAlbumItem>(std::move(stencilItem)));
  UndoRedo::CStencilKVObjCommand removeStencil(&picture, nullptr);
  ASSERT_TRUE(removeStencil.Do());
  EXPECT_FALSE(picture.HasStencilItem());
  EXPECT_EQ(removeStencil.GetLabel(), "Passepartouts gelöscht (Bild)");
  ASSERT_TRUE(removeStencil.Undo());
  EXPECT_TRUE(picture.HasStencilItem());

  // A side's frame replaced, and its background removed and brought back.
  auto project = Project(1);
  CXmlSheet* sheet = project->GetPage(0)->GetSheet(0);
  sheet->SetFrame(std::make_unique<CQFFrameKVObj>());
  UndoRedo::CFrameCommand frame(sheet, std::make_unique<CQFFrameKVObj>());
  ASSERT_TRUE(frame.Do());
  EXPECT_EQ(frame.GetLabel(), "Umrandung ersetzen");
  CXmlSheet empty;
  UndoRedo::CFrameCommand first(&empty, std::make_unique<CQFFrameKVObj>());
  ASSERT_TRUE(first.Do());
  EXPECT_EQ(first.GetLabel(), "Umrandung hinzugefügt");

  auto background = std::make_unique<CBackgroundKVObj>();
  background->SetPersistent(false);
  background->SetImage(FilledPicture(20, 20, RGB(0, 0, 255)));
  auto object = std::make_unique<CDrawBackground>(std::move(background));
  CDrawObj* placed = object.get();
  ASSERT_EQ(sheet->SetBackground(std::move(object)), nullptr);
  UndoRedo::CBkgImageCommand removeBackground(sheet, nullptr);
  ASSERT_TRUE(removeBackground.Do());
  EXPECT_FALSE(sheet->HasBackground());
  EXPECT_EQ(removeBackground.GetLabel(), "Bild gelöscht (Hintergrund)");
  ASSERT_TRUE(removeBackground.Undo());
  EXPECT_EQ(sheet->GetBackground(), placed);

  // A mat on a shape does nothing; removing a round text's mat says so.
  CDrawRect shape(CRect(0, 0, 100, 100));
  UndoRedo::CMatCommand onShape(&shape, std::make_unique<CMatKVObj>());
  EXPECT_FALSE(onShape.Do());
  CDrawRoundText roundText(CRect(0, 0, 300, 300), "Rund");
  roundText.SetMat(std::make_unique<CMatKVObj>());
  UndoRedo::CMatCommand removeMat(&roundText, nullptr);
  ASSERT_TRUE(removeMat.Do());
  EXPECT_EQ(removeMat.GetLabel(), "Rahmen gelöscht (Text)");
}

// A background that leaves its side, replaced by another or by a colour, waits in the
// memory manager without its picture; it reads the picture back when it returns.
TEST_F(ItemCommandsTest, AReplacedBackgroundWaitsInTheMemoryManager) {
  auto makeBackground = [](COLORREF color) {
    auto item = std::make_unique<CBackgroundKVObj>();
    item->SetPersistent(false);
    item->SetImage(FilledPicture(24, 16, color));
    return std::make_unique<CDrawBackground>(std::move(item));
  };
  auto imageOf = [](CDrawObj* object) {
    auto* background = dynamic_cast<CDrawBackground*>(object);
    const CPictureInfo* image = background && background->GetItem() ? background->GetItem()->GetImage() : nullptr;
    return image ? PictureBytes(*image) : std::string();
  };
  const std::string blue = PictureBytes(*FilledPicture(24, 16, RGB(0, 0, 255)));
  const std::string red = PictureBytes(*FilledPicture(24, 16, RGB(255, 0, 0)));
  auto project = Project(1);
  CXmlSheet* sheet = project->GetPage(0)->GetSheet(0);
  std::unique_ptr<CDrawBackground> first = makeBackground(RGB(0, 0, 255));
  CDrawBackground* old = first.get();
  ASSERT_EQ(sheet->SetBackground(std::move(first)), nullptr);
  std::unique_ptr<CDrawBackground> second = makeBackground(RGB(255, 0, 0));
  CDrawBackground* replacement = second.get();

  UndoRedo::CBkgImageCommand replace(sheet, std::move(second));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(replace.Do());
    EXPECT_EQ(sheet->GetBackground(), replacement);
    EXPECT_EQ(imageOf(replacement), red);
    ASSERT_NE(replace.GetParkedBlock(), 0u);
    EXPECT_TRUE(pool_.IsValidHandle(replace.GetParkedBlock()));
    EXPECT_EQ(imageOf(old), "") << "the replaced background keeps its picture in memory";
    const uint32_t parked = replace.GetParkedBlock();
    ASSERT_TRUE(replace.Undo());
    EXPECT_EQ(sheet->GetBackground(), old);
    EXPECT_EQ(imageOf(old), blue);
    ASSERT_NE(replace.GetParkedBlock(), 0u);
    // The block read back is given back (the pool may hand it out again at once).
    if (replace.GetParkedBlock() != parked) EXPECT_FALSE(pool_.IsValidHandle(parked));
    EXPECT_EQ(imageOf(replacement), "");
  }
  const std::string info = replace.GetInfoText();
  EXPECT_EQ(info.rfind("Angewendet auf die Objekte:", 0), 0u) << info;
  if (const CResType* type = kv::GetProductServices().FindResType(6))
    EXPECT_NE(info.find(type->GetName()), std::string::npos) << info;

  // A colour takes the background off the side: parked as well, back with its picture.
  UndoRedo::CBkgColorCommand colour(sheet, RGB(10, 20, 30));
  ASSERT_TRUE(colour.Do());
  EXPECT_FALSE(sheet->HasBackground());
  ASSERT_NE(colour.GetParkedBlock(), 0u);
  EXPECT_EQ(imageOf(old), "");
  ASSERT_TRUE(colour.Undo());
  EXPECT_EQ(sheet->GetBackground(), old);
  EXPECT_EQ(imageOf(old), blue);
  EXPECT_EQ(colour.GetParkedBlock(), 0u);
  EXPECT_EQ(colour.GetInfoText().rfind("Angewendet auf die Objekte:", 0), 0u) << colour.GetInfoText();
}

// Resetting a picture's effects puts the given picture on and the old one back on undo.
TEST_F(ItemCommandsTest, ThePhotoEffectsResetIsUndoneWithItsPicture) {
  CDrawPicture picture(CRect(0, 0, 400, 300), LoadedPhoto(RGB(255, 0, 0)));
  CPictureOperationList effects;
  effects.push_back(std::make_unique<CPictureOperationCrop>(CRect(0, 0, 20, 20)));
  picture.SetOperations(effects);
  UndoRedo::CPictureOpListCommand reset(&picture, nullptr, FilledPicture(40, 30, RGB(0, 255, 0)));
  EXPECT_EQ(reset.GetLabel(), "Effekt entfernen (Bild)");
  ASSERT_TRUE(reset.Do());
  EXPECT_TRUE(picture.GetOperations().empty());
  ASSERT_TRUE(reset.Undo());
  EXPECT_EQ(picture.GetOperations().size(), 1u);
}

// A list made for the command goes on the picture, which shows the photo computed with
// it; undo and redo swap the lists and the pictures.
TEST_F(ItemCommandsTest, AnOperationListHandedOverGoesOnThePictureAndComesOffWithUndo) {
  CDrawPicture picture(CRect(0, 0, 400, 300), LoadedPhoto(RGB(255, 0, 0)));
  const CPictureInfo* photo = picture.GetItem()->GetImage();
  ASSERT_TRUE(photo);
  CPictureOperationList crop;
  crop.push_back(std::make_unique<CPictureOperationCrop>(CRect(0, 0, 20, 10)));
  UndoRedo::CPictureOpListCommand add(&picture, std::move(crop), photo->Clone());
  EXPECT_EQ(add.GetLabel(), "Effekt hinzugefügt (Bild)");
  ASSERT_TRUE(add.Do());
  ASSERT_EQ(picture.GetOperations().size(), 1u);
  const CPictureInfo* shown = picture.GetDisplayedImage();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->GetWidth() * 10, std::abs(shown->GetHeight()) * 20) << "the crop's proportions";
  EXPECT_EQ(shown->GetPixel(CPoint(0, 0)), RGB(255, 0, 0));
  ASSERT_TRUE(add.Undo());
  EXPECT_TRUE(picture.GetOperations().empty());
  ASSERT_TRUE(add.Do());
  EXPECT_EQ(picture.GetOperations().size(), 1u);
}

// The way back from picture editing: the last step carries what the steps made, which the
// page picture shows without computing them again and keeps, beside its operations, for
// drawing the full photo; the command keeps none of it, and undo takes it off the page
// picture with the steps. The picture the steps start from goes
// on at the size the page picture keeps. Undo shows the photo exactly as before, redo
// exactly as after, as often as asked, also on a mirrored picture.
TEST_F(ItemCommandsTest, TheWayBackShowsWhatTheStepsMadeAndUndoShowsThePhotoAsBefore) {
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "as it is");
    auto item = std::make_unique<CPictureKVObj>();
    item->SetPersistent(false);
    item->SetImage(
        kv::test::PaintedPicture(1000, 700, [](int x, int y) { return RGB(x % 251, y % 241, (x + y) % 239); }));
    CDrawPicture picture(CRect(0, 0, 400, 300), std::move(item));
    const CPictureInfo* photo = picture.GetItem()->GetImage();
    ASSERT_TRUE(photo);
    picture.SetMirrorH(mirrored);
    ASSERT_TRUE(picture.GetDisplayedImage());
    const std::unique_ptr<CPictureInfo> before = picture.GetDisplayedImage()->Clone();

    // A crop, then an effect that no plug-in offers (it leaves the picture as it is).
    const CRect part(100, 50, 700, 450);
    auto crop = std::make_unique<CPictureOperationCrop>(part);
    crop->SetPicture(photo->Crop(part));
    auto effect = std::make_unique<CPictureOperationEffect>(nullptr, photo->Crop(part));
    ASSERT_TRUE(crop->GetPicture() && effect->GetPicture());
    const std::string effectBytes = PictureBytes(*effect->GetPicture());
    CPictureOperationList operations;
    operations.push_back(crop->Clone());
    operations.push_back(effect->Clone());
    EXPECT_EQ(operations[1]->GetPicture(), effect->GetPicture());
    UndoRedo::CPictureOpListCommand back(&picture, std::move(operations), *photo);

    ASSERT_TRUE(back.Do());
    ASSERT_EQ(picture.GetOperations().size(), 2u);
    EXPECT_EQ(picture.GetOperations()[1]->GetPicture(), nullptr) << "no full-size picture in the operations";
    EXPECT_EQ(picture.GetFinishedPicture(), effect->GetPicture()) << "what the steps made, not a copy";
    ASSERT_TRUE(picture.GetDisplayedImage());
    const std::unique_ptr<CPictureInfo> after = picture.GetDisplayedImage()->Clone();
    EXPECT_EQ(after->GetWidth() * part.Height(), std::abs(after->GetHeight()) * part.Width()) << "the crop's proportions";
    const CPoint corner = mirrored ? CPoint(part.right - 1, part.top) : part.TopLeft();
    EXPECT_EQ(after->GetPixel(CPoint(0, 0)), photo->GetPixel(corner));
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(back.Undo());
      EXPECT_TRUE(picture.GetOperations().empty());
      EXPECT_EQ(picture.GetFinishedPicture(), nullptr);
      ASSERT_TRUE(picture.GetDisplayedImage());
      EXPECT_TRUE(picture.GetDisplayedImage()->IsEqual(*before));
      ASSERT_TRUE(back.Do());
      ASSERT_EQ(picture.GetOperations().size(), 2u);
      ASSERT_TRUE(picture.GetDisplayedImage());
      EXPECT_TRUE(picture.GetDisplayedImage()->IsEqual(*after));
    }
    // The history's step is as it was.
    EXPECT_EQ(PictureBytes(*effect->GetPicture()), effectBytes);

    // Without steps the start picture itself goes on, fitted into 600 x 600 and mirrored
    // as the object is.
    UndoRedo::CPictureOpListCommand none(&picture, CPictureOperationList(), *photo);
    ASSERT_TRUE(none.Do());
    const CPictureInfo* shown = picture.GetDisplayedImage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetWidth(), 600);
    EXPECT_EQ(std::abs(shown->GetHeight()), 420);
    EXPECT_EQ(shown->GetPixel(CPoint(0, 0)), photo->GetPixel(CPoint(mirrored ? 999 : 0, 0)));
    ASSERT_TRUE(none.Undo());
    ASSERT_TRUE(picture.GetDisplayedImage());
    EXPECT_TRUE(picture.GetDisplayedImage()->IsEqual(*after));
  }
}

// A drawing of 30 by 20 with vertical lines at 10 and 20: three areas.
std::unique_ptr<COutlineKVObj> OutlineDrawing() {
  auto painted = kv::test::PaintedPicture(
      30, 20, [](int x, int) { return x == 10 || x == 20 ? RGB(0, 0, 0) : RGB(255, 255, 255); });
  auto item = std::make_unique<COutlineKVObj>();
  item->SetPersistent(false);
  item->SetImage(painted->Scale(CSize(30, 20), 1, 0));
  return item;
}

RgnInfo Colouring(COLORREF color) {
  RgnInfo info;
  info.color = color;
  info.fill = true;
  return info;
}

TEST_F(ItemCommandsTest, OutlineAreasFlipsAndTheSnapshotBeforeAResizeAreUndone) {
  CDrawOutline outline(CRect(0, 0, 30, 20), OutlineDrawing());
  ASSERT_TRUE(outline.PrepareContent());
  // Two areas coloured one after the other: undoing the second leaves the first.
  UndoRedo::CRgnInfoCommand left(&outline, CPoint(15, 10), Colouring(RGB(255, 0, 0)));
  UndoRedo::CRgnInfoCommand right(&outline, CPoint(25, 10), Colouring(RGB(0, 0, 255)));
  ASSERT_TRUE(left.Do());
  ASSERT_TRUE(right.Do());
  ASSERT_TRUE(right.Undo());
  EXPECT_EQ(outline.GetRgnInfoAt(CPoint(15, 10)).color, RGB(255, 0, 0));
  EXPECT_NE(outline.GetRgnInfoAt(CPoint(25, 10)).color, RGB(0, 0, 255));
  ASSERT_TRUE(right.Do());

  // Mirroring moves the colours with the drawing; undo puts them back.
  UndoRedo::COutlineFlipCommand flip(&outline, false);
  EXPECT_EQ(flip.GetLabel(), "Blättern (Outline)");
  ASSERT_TRUE(flip.Do());
  EXPECT_TRUE(outline.IsFlippedHorizontal());
  EXPECT_EQ(outline.GetRgnInfoAt(CPoint(14, 10)).color, RGB(255, 0, 0));
  EXPECT_EQ(outline.GetRgnInfoAt(CPoint(4, 10)).color, RGB(0, 0, 255));
  ASSERT_TRUE(flip.Undo());
  EXPECT_FALSE(outline.IsFlippedHorizontal());
  EXPECT_EQ(outline.GetRgnInfoAt(CPoint(15, 10)).color, RGB(255, 0, 0));
  EXPECT_EQ(outline.GetRgnInfoAt(CPoint(25, 10)).color, RGB(0, 0, 255));

  UndoRedo::CDrawOutlineOnlyCommand only(&outline, true);
  EXPECT_EQ(only.GetLabel(), "Nur Outline Zeichnung");
  ASSERT_TRUE(only.Do());
  EXPECT_TRUE(outline.GetDrawOutlineOnly());
  ASSERT_TRUE(only.Undo());
  EXPECT_FALSE(outline.GetDrawOutlineOnly());

  // A resize as the select tool records it: the snapshot first, then the position.
  UndoRedo::CRgnInfoDataCommand snapshot(&outline);
  EXPECT_EQ(snapshot.GetLabel(), "Bereich geändert (Outline)");
  UndoRedo::CPositionCommand resize(&outline, 0, 0, 60, 40);
  ASSERT_TRUE(snapshot.Do());
  EXPECT_EQ(outline.GetRgnInfoAt(CPoint(15, 10)).color, RGB(255, 0, 0));
  ASSERT_TRUE(resize.Do());
  ASSERT_TRUE(resize.Undo());
  ASSERT_TRUE(snapshot.Undo());
  EXPECT_EQ(outline.GetRect(), CRect(0, 0, 30, 20));
  EXPECT_EQ(outline.GetRgnInfoAt(CPoint(15, 10)).color, RGB(255, 0, 0));
  EXPECT_EQ(outline.GetRgnInfoAt(CPoint(25, 10)).color, RGB(0, 0, 255));
  ASSERT_TRUE(snapshot.Do());
  ASSERT_TRUE(resize.Do());
  EXPECT_EQ(outline.GetRect(), CRect(0, 0, 60, 40));

  // Nothing to work on: every command fails.
  EXPECT_FALSE(UndoRedo::COutlineFlipCommand(nullptr, true).Do());
  EXPECT_FALSE(UndoRedo::CRgnInfoDataCommand(nullptr).Do());
}

// The old drawing comes back with its coloured areas: the table is reinstated, not traced.
TEST_F(ItemCommandsTest, AnOutlineReplacedAndUndoneKeepsItsColouring) {
  auto drawing = [](int split) {
    auto painted = kv::test::PaintedPicture(30, 20, [split](int x, int) {
      return x == split ? RGB(0, 0, 0) : RGB(255, 255, 255);
    });
    auto item = std::make_unique<COutlineKVObj>();
    item->SetPersistent(false);
    item->SetImage(painted->Scale(CSize(30, 20), 1, 0));
    return item;
  };
  CDrawOutline outline(CRect(0, 0, 30, 20), drawing(10));
  ASSERT_TRUE(outline.PrepareContent());
  RgnInfo red;
  red.color = RGB(255, 0, 0);
  red.fill = true;
  ASSERT_TRUE(outline.SetRgnInfoAt(CPoint(25, 10), red));
  ASSERT_EQ(outline.GetRgnInfoAt(CPoint(25, 10)).color, RGB(255, 0, 0));

  UndoRedo::COutlineCommand command(&outline, drawing(20));
  ASSERT_TRUE(command.Do());
  EXPECT_NE(outline.GetRgnInfoAt(CPoint(25, 10)).color, RGB(255, 0, 0));
  ASSERT_TRUE(command.Undo());
  EXPECT_EQ(outline.GetRgnInfoAt(CPoint(25, 10)).color, RGB(255, 0, 0));
  EXPECT_TRUE(outline.GetRgnInfoAt(CPoint(25, 10)).fill);
  ASSERT_TRUE(command.Do());
  EXPECT_TRUE(outline.IsBuilt());
}

}  // namespace
