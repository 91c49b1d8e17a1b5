// The running program on a virtual X server: the birthday card's empty photo placeholder
// gets the first mat of "Fotorahmen" and then the first stencil of "Passepartouts"; the
// stencil shows on the side, goes into the file "Speichern als" writes, and shows again
// once that file is opened by a new start of the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QImage>

#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/CardEditingWalk.h"
#include "tests/support/TestSupport.h"

namespace placeholder_stencil_walk {

namespace fs = std::filesystem;
using namespace kv::apptest;
using AppPlaceholderStencilProcess = CardEditingWalk;

// Places in the placeholder's frame `frame`, as shares of its width and height: the
// mat's border (its window spans 10 % to 89 % across and 13 % to 86 % down), a corner of
// the mat's window that the oval stencil leaves out, and the oval's upper middle, above
// the placeholder's hint.
QPoint Share(const QRect& frame, double x, double y) {
  return QPoint(frame.left() + int(frame.width() * x), frame.top() + int(frame.height() * y));
}

TEST_F(AppPlaceholderStencilProcess, AStencilOnTheEmptyPlaceholderIsShownSavedAndOpenedAgain) {
  const fs::path project = WriteCardProject();
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  const auto alive = [this] { return Alive(); };
  const QRgb red = qRgb(200, 40, 60), grey = qRgb(192, 192, 192);
  ASSERT_TRUE(StartEditing({project.string()})) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const fs::path card = Artefact("placeholder-stencil", "1-card");
  const QRect front = WaitForScreenColour(card, red, shown);
  ASSERT_TRUE(shown(front)) << "the card is not shown\n" << kv::test::ReadFile(log_);
  // The empty placeholder: its grey fill inside the card's red-framed front.
  const QRect placeholder = ColourBox(card, grey, front);
  ASSERT_TRUE(shown(placeholder)) << "no placeholder on the front";
  const auto gold = [](QRgb c) { return qRed(c) > qBlue(c) + 40 && qGreen(c) > qBlue(c); };
  const auto white = [](QRgb c) { return Near(c, qRgb(255, 255, 255), 6); };
  const QPoint matBorder = Share(placeholder, 0.04, 0.5), windowCorner = Share(placeholder, 0.15, 0.18),
               ovalTop = Share(placeholder, 0.4, 0.3);

  // The placeholder selected: a click on its left part, beside the alignment window.
  ASSERT_TRUE(ClickHandled(Share(placeholder, 0.2, 0.3)));
  // The first item window of the album shown (the log named its place with the photos).
  ASSERT_TRUE(ChooseResourceType(2)) << kv::test::ReadFile(log_);
  const auto mat = ControlOnScreen(0, "AfxWnd 1000", "ObjWnd");
  ASSERT_TRUE(mat) << "\"Fotorahmen\" shows no mats\n" << kv::test::ReadFile(log_);
  ASSERT_TRUE(ClickHandled(mat->center()));
  const fs::path framed = Artefact("placeholder-stencil", "2-mat");
  ASSERT_TRUE(WaitForScreen(display_, framed, [&] {
    return gold(PixelAt(framed, matBorder)) && Near(PixelAt(framed, windowCorner), grey);
  })) << "the mat is not on the placeholder";

  ASSERT_TRUE(ChooseResourceType(1)) << kv::test::ReadFile(log_);
  const auto stencil = ControlOnScreen(0, "AfxWnd 1000", "ObjWnd");
  ASSERT_TRUE(stencil) << "\"Passepartouts\" shows no stencils\n" << kv::test::ReadFile(log_);
  ASSERT_TRUE(ClickHandled(stencil->center()));
  // The fill keeps to the oval inside the mat's window; the mat stays.
  const auto stencilShown = [&](const fs::path& picture) {
    return gold(PixelAt(picture, matBorder)) && white(PixelAt(picture, windowCorner)) &&
           Near(PixelAt(picture, ovalTop), grey, 4);
  };
  const fs::path shaped = Artefact("placeholder-stencil", "3-stencil");
  EXPECT_TRUE(WaitForScreen(display_, shaped, [&] { return stencilShown(shaped); }))
      << "the stencil does not show on the placeholder";

  // "Speichern als": the file holds the stencil and the mat.
  const auto saveAs = ControlOnScreen(0, "BUTTON 3003", "Speichern als");
  ASSERT_TRUE(saveAs);
  size_t mark = TextMark(log_);
  ClickAt(display_, saveAs->center().x(), saveAs->center().y());
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "activated", "^Speichern unter$", kWaitMs, alive).empty())
      << kv::test::ReadFile(log_);
  const fs::path saved = dir_ / ("Gespeichert" + project.extension().string());
  mark = TextMark(log_);
  AnswerActiveFileDialog(display_, dir_ / "Gespeichert");
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Speichern unter$", kWaitMs, alive).empty());
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "activated", "^Gespeichert - Kolvane Lunavel 2008$", kWaitMs, alive).empty())
      << kv::test::ReadFile(log_);
  const std::string xml = kv::test::EntryOf(saved, "index.xml");
  EXPECT_NE(xml.find("<stencil path=\"\\bilder\\oval.bmp\""), std::string::npos) << "the stencil is not saved\n" << xml;
  EXPECT_NE(xml.find("<frame path=\"\\bilder\\gold.bmp\""), std::string::npos) << "the mat is not saved\n" << xml;
  auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir_ / "kolvane.txt");

  // Started again with the saved file: the stencil shows as it was left.
  std::error_code ec;
  fs::remove(log_, ec);
  ASSERT_TRUE(StartEditing({saved.string()}, "^Gespeichert - Kolvane Lunavel 2008$")) << kv::test::ReadFile(log_);
  // The placeholder found again by its mat, inside the card's red-framed front.
  const fs::path reopened = Artefact("placeholder-stencil", "4-reopened");
  EXPECT_TRUE(WaitForScreen(display_, reopened, [&] {
    const QRect again = ScreenColourBox(reopened, red);
    const QRect framedAgain = BoxWhere(reopened, again, gold);
    if (!shown(framedAgain)) return false;
    return gold(PixelAt(reopened, Share(framedAgain, 0.04, 0.5))) &&
           white(PixelAt(reopened, Share(framedAgain, 0.15, 0.18))) &&
           Near(PixelAt(reopened, Share(framedAgain, 0.4, 0.3)), grey, 4);
  })) << "the reopened placeholder has no stencil";
  code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir_ / "kolvane.txt");
}

}  // namespace placeholder_stencil_walk
