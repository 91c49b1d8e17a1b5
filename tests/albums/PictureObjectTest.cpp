// The picture object over real photo, mat and stencil items: sizes of the displayed
// picture, drawing (fitted, turned, through an oval mat, from the full photo), the
// placeholder decorations, the project's shared items, and its stored forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "albums/ImageItems.h"
#include "albums/KVObjMgr.h"
#include "albums/MatItems.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "foundation/MemMgr.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/OutputRendering.h"
#include "pageobjects/PictureOperation.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/pageobjects/PageObjectTestSupport.h"

namespace {
using kv::test::FilledPicture;
using kv::test::MemoryCanvas;
using kv::test::QuadrantPicture;
using kv::test::TempDir;
using kv::test::XmlScratch;

using kv::test::kBlue;
using kv::test::kGreen;
using kv::test::kRed;
using kv::test::kWhite;

// A photo item holding the picture, with a url of its own.
std::unique_ptr<CPictureKVObj> Photo(std::unique_ptr<CPictureInfo> picture, const std::string& url = "") {
  auto item = std::make_unique<CPictureKVObj>();
  item->SetPersistent(false);
  item->SetUrl(url);
  item->SetImage(std::move(picture));
  return item;
}

// The masked drawing blends with weights of at most 255 of 256: a colour channel may come
// out one below the photo's.
bool Near(COLORREF a, COLORREF b) {
  return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= 1 && std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= 1 &&
         std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= 1;
}

CSize SizeOf(const CPictureInfo* picture) {
  return picture ? CSize(picture->GetWidth(), std::abs(picture->GetHeight())) : CSize(-1, -1);
}

// A prepared picture object over a photo.
std::unique_ptr<CDrawPicture> Prepared(const CRect& frame, std::unique_ptr<CPictureInfo> picture) {
  auto object = std::make_unique<CDrawPicture>(frame, Photo(std::move(picture)));
  EXPECT_TRUE(object->PrepareContent());
  return object;
}

class PictureObjectTest : public kv::test::AlbumObjectFixture {
 protected:
  PictureObjectTest() : AlbumObjectFixture({"Picture", "Stencil", "Frame"}) {}
  // A mat of 20 x 20 pixels, red and opaque around its window (4, 4)-(16, 16), with its
  // mask and frame file; the path of its picture.
  std::string WriteRedMat() {
    const auto inside = [](int x, int y) { return x >= 4 && x < 16 && y >= 4 && y < 16; };
    const std::string frame = kv::test::WriteBmpFile(
        dir_ / "rahmen.bmp",
        *kv::test::PaintedPicture(20, 20, [&](int x, int y) { return inside(x, y) ? kWhite : kRed; }));
    kv::test::WriteBmpFile(dir_ / "rahmen.msk", *kv::test::PaintedPicture(20, 20, [&](int x, int y) {
      return inside(x, y) ? RGB(0, 0, 0) : kWhite;
    }));
    kv::test::WriteFile(dir_ / "rahmen.frm", "20\n20\n4\n4\n16\n16\nRechteck\n");
    return frame;
  }
};

TEST_F(PictureObjectTest, DisplayedPictureSizesFromTheItemAndHandedIn) {
  struct Case {
    const char* what;
    CSize photo;
    int bits;
    CSize preview;
  };
  for (const Case& c : std::vector<Case>{{"wide", {1000, 500}, 24, {800, 400}},
                                         {"small, 8-bit", {400, 300}, 8, {400, 300}},
                                         {"tall", {300, 1600}, 24, {150, 800}}}) {
    CDrawPicture object(CRect(0, 0, 100, 100), Photo(FilledPicture(c.photo.cx, c.photo.cy, kRed, c.bits)));
    ASSERT_TRUE(object.BuildPreviewImage(true)) << c.what;
    EXPECT_EQ(SizeOf(object.GetDisplayedImage()), c.preview) << c.what;
    EXPECT_EQ(object.GetDisplayedImage()->GetBitCount(), 24) << c.what;
  }

  CDrawPicture object;
  object.SetImage(FilledPicture(1000, 500, kRed), false, false);
  EXPECT_EQ(SizeOf(object.GetDisplayedImage()), CSize(600, 300));
  object.SetImage(FilledPicture(400, 300, kRed, 8), false, false);
  EXPECT_EQ(SizeOf(object.GetDisplayedImage()), CSize(400, 300));
  EXPECT_EQ(object.GetDisplayedImage()->GetBitCount(), 8);
  object.SetImage(FilledPicture(1000, 500, kRed), false, true);
  EXPECT_EQ(SizeOf(object.GetDisplayedImage()), CSize(1000, 500));
  // Without item nothing is built, and a reload leaves the object without picture.
  EXPECT_FALSE(object.ReloadImage(true));
  EXPECT_FALSE(object.HasDisplayedImage());
}

TEST_F(PictureObjectTest, LargePhotosAreDrawnFromTheFullPhotoAndThePreviewIsRefittedAfterwards) {
  MemoryCanvas canvas(80, 80);
  auto object = Prepared(CRect(0, 0, 80, 60), QuadrantPicture(1600, 1200));
  EXPECT_EQ(SizeOf(object->GetDisplayedImage()), CSize(800, 600));
  ASSERT_TRUE(object->DrawFullResolution(&canvas.dc, CRect(0, 0, 80, 80), false));
  EXPECT_EQ(SizeOf(object->GetDisplayedImage()), CSize(600, 450));
  EXPECT_EQ(canvas.Pixel(10, 10), kRed);
  EXPECT_EQ(canvas.Pixel(70, 50), RGB(0, 0, 0));

  // Above 600 pixels in either direction the full photo is drawn, else the preview.
  struct Case {
    CSize photo;
    CSize after;
  };
  for (const Case& c : std::vector<Case>{{{601, 400}, {600, 399}}, {{600, 600}, {600, 600}}}) {
    auto picture = Prepared(CRect(0, 0, 60, 40), FilledPicture(c.photo.cx, c.photo.cy, kBlue));
    MemoryCanvas target(80, 80);
    ASSERT_TRUE(picture->DrawInClip(CRect(0, 0, 80, 80), &target.dc));
    EXPECT_EQ(SizeOf(picture->GetDisplayedImage()), c.after) << c.photo.cx;
    EXPECT_EQ(target.Pixel(30, 20), kBlue);
  }
}

// A mirrored object always draws from a copy built of its photo. Over the photo mirrored
// beforehand it must give exactly the pixels of the plain object over the plain photo,
// drawn fast and in output quality, upright and turned; the photo itself stays as it was.
TEST_F(PictureObjectTest, TheFullPhotoDrawsThePixelsOfACopyBuiltFromIt) {
  constexpr int kWidth = 900, kHeight = 640;
  const auto colorAt = [](int x, int y) {
    return RGB((x * 7 + y * 3) & 255, (x * x / 5 + y) & 255, (x ^ (y * 3)) & 255);
  };
  struct Case {
    bool highQuality;
    int angle;
  };
  for (const Case& c : std::vector<Case>{{false, 0}, {true, 0}, {true, 300}, {false, 900}}) {
    const auto drawn = [&](std::unique_ptr<CPictureInfo> photo, bool mirror) {
      auto object = std::make_unique<CDrawPicture>(CRect(10, 20, 310, 250), Photo(std::move(photo)));
      EXPECT_TRUE(object->PrepareContent());
      if (mirror) object->SetMirrorH(true);
      if (c.angle) object->SetAngle(c.angle);
      const CPictureInfo* held = object->GetItem() ? object->GetItem()->GetImage() : nullptr;
      const std::string before = held ? kv::test::PictureBytes(*held) : std::string();
      MemoryCanvas canvas(340, 340);
      EXPECT_TRUE(object->DrawFullResolution(&canvas.dc, CRect(0, 0, 340, 340), c.highQuality));
      EXPECT_TRUE(held && kv::test::PictureBytes(*held) == before) << "the item's photo changed";
      return canvas.Pixels();
    };
    const auto plain = drawn(kv::test::PaintedPicture(kWidth, kHeight, colorAt), false);
    const auto twin = drawn(
        kv::test::PaintedPicture(kWidth, kHeight, [&](int x, int y) { return colorAt(kWidth - 1 - x, y); }), true);
    EXPECT_TRUE(plain == twin) << "quality " << c.highQuality << ", angle " << c.angle;
    EXPECT_NE(plain.front(), plain[170 * 340 + 170]) << "nothing drawn";
  }
}

// What picture editing made of the photo comes back with its steps; output draws it as it
// is while the object shows that photo with those steps, and computes the steps afresh
// once either changes (a crop of the whole photo here, so that what is drawn tells which).
TEST_F(PictureObjectTest, TheFinishedPhotoHandedBackIsDrawnUntilThePhotoOrItsStepsChange) {
  auto object = Prepared(CRect(0, 0, 80, 60), FilledPicture(1600, 1200, kBlue));
  CPictureOperationList steps;
  steps.push_back(std::make_unique<CPictureOperationCrop>(CRect(0, 0, 1600, 1200)));
  object->SetOperations(steps);
  const std::shared_ptr<CPictureInfo> finished = FilledPicture(1600, 1200, kRed);
  const auto drawn = [&] {
    MemoryCanvas canvas(80, 80);
    EXPECT_TRUE(object->DrawFullResolution(&canvas.dc, CRect(0, 0, 80, 80), false));
    return canvas.Pixel(40, 30);
  };

  object->KeepFinishedPicture(finished);
  EXPECT_EQ(object->GetFinishedPicture(), finished.get());
  EXPECT_EQ(drawn(), kRed);
  EXPECT_EQ(drawn(), kRed) << "kept for the next output";
  EXPECT_EQ(finished->GetPixel(CPoint(800, 600)), kRed);
  object->SetMirrorH(true);
  EXPECT_EQ(drawn(), kRed) << "mirrored";
  object->SetMirrorH(false);
  // The side prepared again (an export does so) shows it without computing the steps.
  EXPECT_TRUE(object->PrepareContent());
  ASSERT_TRUE(object->GetDisplayedImage());
  EXPECT_EQ(object->GetDisplayedImage()->GetPixel(CPoint(400, 300)), kRed);
  EXPECT_EQ(drawn(), kRed);

  object->SetOperations(steps);
  EXPECT_EQ(object->GetFinishedPicture(), nullptr) << "new steps";
  EXPECT_EQ(drawn(), kBlue);
  EXPECT_TRUE(object->PrepareContent());
  EXPECT_EQ(object->GetDisplayedImage()->GetPixel(CPoint(400, 300)), kBlue);

  object->KeepFinishedPicture(finished);
  object->SetItem(Photo(FilledPicture(1600, 1200, kGreen)), true);
  EXPECT_TRUE(object->PrepareContent());
  EXPECT_EQ(object->GetFinishedPicture(), nullptr) << "another photo";
  EXPECT_EQ(drawn(), kGreen);

  // Nothing is kept for a photo without steps, nor of another depth than the editor's.
  object->ClearOperations();
  object->KeepFinishedPicture(finished);
  EXPECT_EQ(object->GetFinishedPicture(), nullptr);
  object->SetOperations(steps);
  object->KeepFinishedPicture(FilledPicture(1600, 1200, kRed, 8));
  EXPECT_EQ(object->GetFinishedPicture(), nullptr);
  auto indexed = Prepared(CRect(0, 0, 80, 60), FilledPicture(1600, 1200, kBlue, 8));
  indexed->SetOperations(steps);
  indexed->KeepFinishedPicture(finished);
  EXPECT_EQ(indexed->GetFinishedPicture(), nullptr);

  object->KeepFinishedPicture(finished);
  ASSERT_NE(object->GetFinishedPicture(), nullptr);
  object->SwapOutData();
  EXPECT_EQ(object->GetFinishedPicture(), nullptr) << "the photo let go";
}

TEST_F(PictureObjectTest, APhotoIsFittedIntoItsFrameUnlessContentPositioningIsOff) {
  auto object = Prepared(CRect(0, 0, 40, 40), QuadrantPicture(40, 30));
  EXPECT_TRUE(object->GetContentPos());
  EXPECT_EQ(object->GetContentRect(), CRect(0, 5, 40, 35));
  MemoryCanvas fitted(40, 40);
  object->DrawWithoutShadow(&fitted.dc, CRect(0, 0, 40, 40), false);
  EXPECT_EQ(fitted.Pixel(10, 2), kWhite);
  EXPECT_EQ(fitted.Pixel(10, 10), kRed);
  EXPECT_EQ(fitted.Pixel(30, 10), kGreen);
  EXPECT_EQ(fitted.Pixel(10, 30), kBlue);
  EXPECT_EQ(fitted.Pixel(10, 37), kWhite);

  object->SetContentPos(false);
  EXPECT_EQ(object->GetContentRect(), CRect(0, 0, 40, 40));
  MemoryCanvas filling(40, 40);
  object->DrawWithoutShadow(&filling.dc, CRect(0, 0, 40, 40), false);
  EXPECT_EQ(filling.Pixel(10, 2), kRed);
  EXPECT_EQ(filling.Pixel(10, 37), kBlue);
}

TEST_F(PictureObjectTest, ATurnedPhotoIsDrawnTransparentlyOverItsTurnedBounds) {
  auto object = Prepared(CRect(20, 20, 60, 60), FilledPicture(40, 40, kRed));
  EXPECT_FALSE(object->GetRotatedPicture().IsValid());
  ASSERT_TRUE(object->SetAngle(450));
  ASSERT_TRUE(object->GetRotatedPicture().IsValid());
  MemoryCanvas canvas(80, 80);
  canvas.dc.FillSolidRect(0, 0, 80, 80, kBlue);
  object->DrawWithoutShadow(&canvas.dc, CRect(0, 0, 80, 80), false);
  EXPECT_EQ(canvas.Pixel(40, 40), kRed);
  EXPECT_EQ(canvas.Pixel(40, 15), kRed);   // a corner of the turned square, outside the frame
  EXPECT_EQ(canvas.Pixel(22, 22), kBlue);  // a corner of the frame, outside the turned square
}

TEST_F(PictureObjectTest, AMirroredPhotoInAnOvalMatLooksMirroredTurnedOrNot) {
  // A mat of 20 x 20 pixels, opaque white around the window (2, 2)-(17, 17).
  auto mat = std::make_unique<CMatKVObj>();
  mat->SetPersistent(false);
  mat->GetPicture().m_pImage = FilledPicture(20, 20, kWhite);
  mat->GetPicture().m_pMask = kv::test::PaintedPicture(
      20, 20, [](int x, int y) { return x >= 2 && x <= 17 && y >= 2 && y <= 17 ? RGB(0, 0, 0) : kWhite; });
  mat->SetWindow(CRect(2, 2, 17, 17));
  mat->SetShape("Ellipse");
  ASSERT_TRUE(mat->IsEllipse());

  for (int angle : {0, 100}) {
    auto object = Prepared(CRect(0, 0, 80, 80), QuadrantPicture(40, 40));
    object->SetMat(mat->CloneMat());
    object->SetMirrorH(true);
    object->SetAngle(angle);
    ASSERT_TRUE(object->IsReady());
    MemoryCanvas canvas(80, 80);
    canvas.dc.FillSolidRect(0, 0, 80, 80, kBlue);
    ASSERT_TRUE(object->DrawImage(&canvas.dc, object->GetContentRect(), CRect(0, 0, 80, 80), angle, false));
    EXPECT_TRUE(Near(canvas.Pixel(22, 22), kGreen)) << angle;  // mirrored: the right half's colour on the left
    EXPECT_TRUE(Near(canvas.Pixel(56, 22), kRed)) << angle;
    EXPECT_EQ(canvas.Pixel(62, 62), kBlue) << angle;  // outside the oval, inside the window
    EXPECT_EQ(canvas.Pixel(1, 40), kWhite) << angle;  // the mat itself
  }
}

TEST_F(PictureObjectTest, AMatTurnedByAQuarterCoversTheTurnedFrame) {
  // A mat of 40 x 20 pixels with a white border of 4 pixels around its window.
  auto mat = std::make_unique<CMatKVObj>();
  mat->SetPersistent(false);
  mat->GetPicture().m_pImage = FilledPicture(40, 20, kWhite);
  mat->GetPicture().m_pMask = kv::test::PaintedPicture(
      40, 20, [](int x, int y) { return x >= 4 && x < 36 && y >= 4 && y < 16 ? RGB(0, 0, 0) : kWhite; });
  mat->SetWindow(CRect(5, 5, 35, 15));
  for (int angle : {900, 2700}) {
    auto object = Prepared(CRect(0, 20, 80, 60), FilledPicture(80, 40, kRed));
    object->SetContentPos(false);
    object->SetMat(mat->CloneMat());
    object->SetAngle(angle);
    MemoryCanvas canvas(80, 80);
    canvas.dc.FillSolidRect(0, 0, 80, 80, kBlue);
    ASSERT_TRUE(object->DrawImage(&canvas.dc, object->GetContentRect(), CRect(0, 0, 80, 80), angle, false));
    EXPECT_EQ(canvas.Pixel(40, 40), kRed) << angle;    // the photo in the window
    EXPECT_EQ(canvas.Pixel(40, 2), kWhite) << angle;   // the mat's border, now at the top
    EXPECT_EQ(canvas.Pixel(22, 40), kWhite) << angle;  // and along the turned long side
    EXPECT_EQ(canvas.Pixel(10, 40), kBlue) << angle;   // beside the turned frame
  }
}

TEST_F(PictureObjectTest, PlaceholderDecorationsShowInTheEditorOnly) {
  auto object = Prepared(CRect(0, 0, 60, 40), FilledPicture(60, 40, kBlue));
  object->SetPlaceholder(true);
  MemoryCanvas editor(60, 40);
  object->DrawDottedOutline(&editor.dc);
  MemoryCanvas output(60, 40);
  {
    kv::OutputRenderingScope scope;
    object->DrawDottedOutline(&output.dc);
  }
  const std::vector<COLORREF> blank(60 * 40, kWhite);
  EXPECT_NE(editor.Pixels(), blank);
  EXPECT_EQ(output.Pixels(), blank);
  // The dashed outline lies on the frame's edge.
  int outline = 0;
  for (int x = 0; x < 60; ++x) outline += editor.Pixel(x, 0) != kWhite;
  EXPECT_GT(outline, 10);
}

// An empty photo frame of a template shows its grey fill in the editor, also once a photo
// put in and taken out again (the exchange builds the frame's mask) left a mask behind.
TEST_F(PictureObjectTest, AnEmptyPlaceholderKeepsItsGreyWhenAMaskIsLeft) {
  CDrawPicture frame(CRect(0, 0, 60, 40), nullptr);
  frame.SetPlaceholder(true);
  auto drawn = [&frame] {
    MemoryCanvas editor(60, 40);
    frame.Draw(&editor.dc, CRect(0, 0, 60, 40), false);
    frame.DrawDottedOutline(&editor.dc);
    return editor.Pixels();
  };
  const std::vector<COLORREF> fresh = drawn();
  EXPECT_EQ(fresh[size_t(20 * 60 + 5)], RGB(192, 192, 192));
  frame.UpdateMask();
  EXPECT_EQ(drawn(), fresh);
}

// The hint of a placeholder is drawn in the editor only, and there it stays readable
// at any zoom: its first line of text is at least 9 pixels high on the screen, in black
// whatever text colour the drawing before it left.
TEST_F(PictureObjectTest, ThePlaceholderHintStaysReadableAtSmallZooms) {
  auto object = Prepared(CRect(0, 0, 1000, 800), FilledPicture(100, 80, RGB(120, 120, 120)));
  object->SetPlaceholder(true);
  for (int zoom : {10, 25, 40, 100}) {
    SCOPED_TRACE(zoom);
    const int w = 1000 * zoom / 100, h = 800 * zoom / 100;
    MemoryCanvas editor(w, h);
    editor.dc.SetMapMode(MM_ANISOTROPIC);
    editor.dc.SetWindowExt(100, 100);
    editor.dc.SetViewportExt(zoom, zoom);
    editor.dc.SetTextColor(RGB(255, 255, 255));
    object->DrawDottedOutline(&editor.dc);
    auto dark = [](COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80; };
    int first = -1, line = 0;
    for (int y = 2; y < h - 2; ++y) {
      bool ink = false;
      for (int x = 2; x < w - 2 && !ink; ++x) ink = dark(editor.Pixel(x, y));
      if (ink && first < 0) first = y;
      if (first >= 0 && !ink) break;
      if (ink) ++line;
    }
    EXPECT_GE(line, 9) << "the hint's first line is " << line << " pixels high";
  }
}

TEST_F(PictureObjectTest, AnObjectWhoseItemIsNotLoadedIsNotDrawn) {
  auto item = std::make_unique<CPictureKVObj>();
  item->SetPersistent(false);
  item->SetUrl((dir_ / "fehlt.bmp").string());
  CDrawPicture object(CRect(0, 0, 40, 40), std::move(item));
  object.SetImage(FilledPicture(40, 40, kRed), false, false);
  EXPECT_FALSE(object.IsReady());
  EXPECT_FALSE(object.PrepareContent());
  MemoryCanvas canvas(40, 40);
  EXPECT_TRUE(object.DrawInClip(CRect(0, 0, 40, 40), &canvas.dc));
  EXPECT_EQ(canvas.Pixels(), std::vector<COLORREF>(40 * 40, kWhite));
}

TEST_F(PictureObjectTest, PicturesOfAProjectShareOneItemAndGiveItBackWhenReplaced) {
  auto project = Project(2);
  std::vector<CDrawPicture*> objects;
  for (int i = 0; i < 2; ++i) {
    auto object =
        std::make_unique<CDrawPicture>(CRect(0, 0, 40, 40), Photo(FilledPicture(8, 8, kRed), "\\fotos\\haus.bmp"));
    objects.push_back(object.get());
    project->GetSheet(i)->AddObject(std::move(object), false);
  }
  ASSERT_TRUE(objects[0]->IsRegistered());
  ASSERT_TRUE(objects[1]->IsRegistered());
  EXPECT_EQ(objects[0]->GetItem(), objects[1]->GetItem());

  // Replacing a shared item gives it back to the project; the other object keeps it.
  objects[0]->ReplaceItem(Photo(FilledPicture(8, 8, kGreen), "\\fotos\\baum.bmp"));
  EXPECT_FALSE(objects[0]->IsRegistered());
  ASSERT_TRUE(objects[1]->GetItem()->IsDataLoaded());
  EXPECT_EQ(objects[1]->GetItem()->GetItemUrl(), "\\fotos\\haus.bmp");

  std::unique_ptr<kv::PhotoItem> detached = objects[1]->DetachItem();
  ASSERT_NE(detached, nullptr);
  EXPECT_FALSE(objects[1]->IsRegistered());
  EXPECT_EQ(objects[1]->GetItem(), nullptr);
  EXPECT_EQ(detached->GetItemUrl(), "\\fotos\\haus.bmp");

  objects[1]->SetItem(std::move(detached), true);
  EXPECT_TRUE(objects[1]->IsRegistered());

  // Swapping one side out leaves the other side's picture ready.
  objects[0]->SetItem(Photo(FilledPicture(8, 8, kRed), "\\fotos\\haus.bmp"), true);
  ASSERT_EQ(objects[0]->GetItem(), objects[1]->GetItem());
  ASSERT_TRUE(objects[1]->PrepareContent());
  EXPECT_TRUE(project->GetSheet(0)->SwapOutData());
  EXPECT_FALSE(objects[0]->IsRegistered());
  EXPECT_FALSE(objects[0]->GetItem()->IsDataLoaded());
  EXPECT_TRUE(objects[1]->IsReady());
  EXPECT_TRUE(objects[1]->GetItem()->IsDataLoaded());

  // Taken off its side an object goes on with a private copy.
  std::unique_ptr<CDrawObj> removed = project->GetSheet(1)->RemoveObject(objects[1]);
  EXPECT_FALSE(objects[1]->IsRegistered());
  EXPECT_TRUE(objects[1]->GetItem()->IsDataLoaded());
}

TEST_F(PictureObjectTest, XmlFormWithOperationsStencilAndMatReadsBackEqual) {
  XmlScratch scratch;
  CDrawPicture empty;
  const std::string emptyText = scratch.Text(empty.WriteXml(scratch.doc));
  EXPECT_NE(emptyText.find("<properties/>"), std::string::npos) << emptyText;

  const std::string photo = kv::test::WriteBmpFile(dir_ / "foto.bmp", *QuadrantPicture(40, 30));
  const std::string stencil = kv::test::WriteBmpFile(dir_ / "maske.bmp", *FilledPicture(8, 8, RGB(128, 128, 128)));
  const std::string frame = kv::test::WriteBmpFile(dir_ / "rahmen.bmp", *FilledPicture(8, 8, kWhite));
  kv::test::WriteBmpFile(dir_ / "rahmen.msk", *FilledPicture(8, 8, kWhite));
  kv::test::WriteFile(dir_ / "rahmen.frm", "8\n8\n1\n1\n6\n6\nEllipse\n");
  const std::string text =
      "<object type=\"picture\"><properties>"
      "<picture path=\"" +
      photo +
      "\" relpath=\"false\"><operations>"
      "<operation type=\"crop\"><position left=\"2\" top=\"3\" right=\"30\" bottom=\"20\"/></operation>"
      "<operation type=\"blur\"/>"
      "<operation type=\"effect\"><effect name=\"Sepia\" strength=\"7\"/></operation>"
      "</operations></picture>"
      "<stencil path=\"" +
      stencil +
      "\" relpath=\"false\" invert=\"true\" intensity=\"60\"/>"
      "<frame path=\"" +
      frame +
      "\" relpath=\"false\"/>"
      "</properties></object>";
  CDrawPicture object;
  object.ReadXml(XmlScratch::Parse(text));
  ASSERT_NE(object.GetItem(), nullptr);
  ASSERT_EQ(object.GetOperations().size(), 2u);  // the unknown operation is skipped
  EXPECT_EQ(static_cast<CPictureOperationCrop&>(*object.GetOperations()[0]).GetRect(), CRect(2, 3, 30, 20));
  ASSERT_TRUE(object.HasStencilItem());
  EXPECT_TRUE(object.GetStencilInvert());
  ASSERT_TRUE(object.HasMat());

  const std::string written = scratch.Text(object.WriteXml(scratch.doc));
  EXPECT_NE(written.find("Sepia"), std::string::npos);
  EXPECT_EQ(written.find("blur"), std::string::npos);
  CDrawPicture again;
  again.ReadXml(XmlScratch::ParseElement(written));
  XmlScratch second;
  EXPECT_EQ(second.Text(again.WriteXml(second.doc)), written);
  EXPECT_TRUE(WellFormed(written));

  // The crop is applied to the displayed picture.
  if (!object.PrepareContent()) GTEST_SKIP() << "no picture plug-in built";
  EXPECT_EQ(SizeOf(object.GetDisplayedImage()), CSize(28, 17));
  EXPECT_TRUE(object.GetMatItem()->IsEllipse());
  ASSERT_NE(object.GetOperations()[0]->GetPicture(), nullptr);
}

// A mat put on a frame that holds no photo yet is written, read back, loaded and drawn
// over the frame's grey fill.
TEST_F(PictureObjectTest, AnEmptyFrameKeepsAndDrawsItsMat) {
  const std::string frame = WriteRedMat();
  XmlScratch scratch;
  CDrawPicture empty(CRect(0, 0, 60, 60), nullptr);
  empty.ReadXml(XmlScratch::Parse("<object type=\"picture\"><properties><frame path=\"" + frame +
                                  "\" relpath=\"false\"/></properties></object>"));
  ASSERT_TRUE(empty.HasMat());
  const std::string written = scratch.Text(empty.WriteXml(scratch.doc));
  EXPECT_NE(written.find("rahmen.bmp"), std::string::npos) << written;

  CDrawPicture again(CRect(0, 0, 60, 60), nullptr);
  again.SetPlaceholder(true);
  again.ReadXml(XmlScratch::ParseElement(written));
  ASSERT_TRUE(again.HasMat());
  if (!again.PrepareContent()) GTEST_SKIP() << "no picture plug-in built";
  MemoryCanvas canvas(60, 60);
  canvas.dc.FillSolidRect(0, 0, 60, 60, kBlue);
  again.Draw(&canvas.dc, CRect(0, 0, 60, 60), false);
  EXPECT_EQ(canvas.Pixel(3, 30), kRed);                    // the mat's border
  EXPECT_EQ(canvas.Pixel(30, 30), RGB(192, 192, 192));     // the frame's fill in its window
}

// A stencil put on a frame that holds no photo yet, or whose photo is gone, is written,
// read back, loaded and drawn: the frame's grey fill in the stencil's shape, inside the
// window of the frame's mat when it has one.
TEST_F(PictureObjectTest, AnEmptyFrameKeepsAndDrawsItsStencil) {
  // A stencil of 20 x 20 pixels: the photo's place the white middle (5, 5)-(15, 15).
  const auto middle = [](int x, int y) { return x >= 5 && x < 15 && y >= 5 && y < 15; };
  const std::string stencil = kv::test::WriteBmpFile(
      dir_ / "form.bmp",
      *kv::test::PaintedPicture(20, 20, [&](int x, int y) { return middle(x, y) ? kWhite : RGB(0, 0, 0); }));
  // The red mat, whose window maps onto (9, 9)-(48, 48) of a 60 x 60 frame.
  const std::string frame = WriteRedMat();
  const COLORREF grey = RGB(192, 192, 192);
  const std::string gone = (dir_ / "verschwunden.bmp").string();
  struct Case {
    const char* what;
    bool mat, photoGone;
    CPoint outsideShape, border;  // where the background shows; where the mat is (or the background)
    COLORREF borderColour;
  };
  const Case cases[] = {{"without mat", false, false, CPoint(8, 8), CPoint(3, 30), kBlue},
                        {"with mat", true, false, CPoint(13, 30), CPoint(3, 30), kRed},
                        {"photo gone", false, true, CPoint(8, 8), CPoint(3, 30), kBlue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XmlScratch scratch;
    CDrawPicture empty(CRect(0, 0, 60, 60), nullptr);
    empty.ReadXml(XmlScratch::Parse(
        "<object type=\"picture\"><properties>" +
        (c.photoGone ? "<picture path=\"" + gone + "\" relpath=\"false\"/>" : std::string()) + "<stencil path=\"" +
        stencil + "\" relpath=\"false\"/>" +
        (c.mat ? "<frame path=\"" + frame + "\" relpath=\"false\"/>" : std::string()) + "</properties></object>"));
    ASSERT_TRUE(empty.HasStencilItem());
    const std::string written = scratch.Text(empty.WriteXml(scratch.doc));
    EXPECT_NE(written.find("form.bmp"), std::string::npos) << written;

    CDrawPicture again(CRect(0, 0, 60, 60), nullptr);
    again.SetPlaceholder(true);
    again.ReadXml(XmlScratch::ParseElement(written));
    ASSERT_TRUE(again.HasStencilItem());
    EXPECT_EQ(again.HasMat(), c.mat);
    // A frame whose photo is gone is not ready; its stencil is.
    if (!again.PrepareContent() && !c.photoGone) GTEST_SKIP() << "no picture plug-in built";
    EXPECT_TRUE(again.IsStencilUsable());
    MemoryCanvas canvas(60, 60);
    canvas.dc.FillSolidRect(0, 0, 60, 60, kBlue);
    again.Draw(&canvas.dc, CRect(0, 0, 60, 60), false);
    // The fill in the stencil's middle (the blend's weights may round a level away).
    const COLORREF middle = canvas.Pixel(30, 30);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int((middle >> shift) & 0xFF), int((grey >> shift) & 0xFF), 2) << std::hex << middle;
    EXPECT_EQ(canvas.Pixel(c.outsideShape.x, c.outsideShape.y), kBlue);  // beside the shape
    EXPECT_EQ(canvas.Pixel(c.border.x, c.border.y), c.borderColour);
  }
}

// A photo from the disk that was renamed: opening the project names the missing file, the
// frame keeps its photo's path, and once the file is back the photo shows again.
TEST_F(PictureObjectTest, ARenamedPhotoIsNamedOnOpeningAndItsLinkStays) {
  const std::filesystem::path photo = dir_ / "urlaub.bmp";
  const std::filesystem::path renamed = dir_ / "urlaub-alt.bmp";
  kv::test::WriteBmpFile(photo, *FilledPicture(8, 8, kRed));
  const std::filesystem::path file = dir_ / "karte.kvp";
  {
    auto project = Project(1);
    project->GetSheet(0)->AddObject(
        std::make_unique<CDrawPicture>(CRect(0, 0, 40, 40), Photo(FilledPicture(8, 8, kRed), photo.string())), false);
    ASSERT_TRUE(project->SaveAs(file.string(), true, false));
  }
  std::filesystem::rename(photo, renamed);
  kv::MessageRecorder messages;
  messages.QueueAnswer(kv::IDYES);
  CXmlProject opened;
  opened.SetCategory(&category_);
  ASSERT_TRUE(opened.Load(file.string(), true, false));
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find(photo.string()), std::string::npos) << messages.Texts()[0];
  ASSERT_TRUE(opened.SaveAs(file.string(), true, false));

  std::filesystem::rename(renamed, photo);
  messages.Clear();
  CXmlProject back;
  back.SetCategory(&category_);
  ASSERT_TRUE(back.Load(file.string(), true, false));
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
  const auto& objects = back.GetPage(0)->GetSheet(0)->GetObjectList();
  ASSERT_EQ(objects.size(), 1u);
  auto* picture = dynamic_cast<CDrawPicture*>(objects.front().get());
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->IsReady());
}

TEST_F(PictureObjectTest, ArchiveAndDataBlockFormsKeepItemOperationsAndPicture) {
  auto object = Prepared(CRect(0, 0, 40, 40), QuadrantPicture(40, 30));
  CPictureOperationList operations;
  operations.push_back(std::make_unique<CPictureOperationCrop>(CRect(0, 0, 20, 15)));
  object->SetOperations(operations);
  std::string bytes;
  {
    CArchive out(&bytes);
    object->Serialize(out);
  }
  CDrawPicture back;
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_EQ(in.BytesLeft(), 0u);
  ASSERT_NE(back.GetItem(), nullptr);
  ASSERT_EQ(back.GetOperations().size(), 1u);
  EXPECT_EQ(SizeOf(back.GetDisplayedImage()), SizeOf(object->GetDisplayedImage()));

  // A damaged archive fails as an archive error, not a crash.
  for (size_t cut : {bytes.size() / 2, bytes.size() - 3}) {
    CDrawPicture damaged;
    const std::string head = bytes.substr(0, cut);
    CArchive part(head);
    EXPECT_THROW(damaged.Serialize(part), kv::ArchiveError) << cut;
  }

  // Parked in a block the item's picture comes back and the displayed picture with it.
  uint32_t handle = 0;
  uint64_t offset = 0;
  ASSERT_TRUE(object->WriteDataBlock(handle, offset));
  EXPECT_FALSE(object->GetItem()->IsDataLoaded());
  object->SetImage(nullptr, false, false);
  offset = 0;
  ASSERT_TRUE(object->ReadDataBlock(handle, offset));
  EXPECT_EQ(SizeOf(object->GetDisplayedImage()), CSize(20, 15));
  EXPECT_FALSE(object->ReadDataBlock(0, offset));
  pool_.Free(handle);
}

}  // namespace
