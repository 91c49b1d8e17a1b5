// The running program on a virtual X server: the transparency dialog opened on an object of
// a card shows the object large in its preview, and draws it there over the dialog's face
// as transparent as the user sets it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <QImage>

#include "document/KVCategory.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ScreenWalkFixture.h"
#include "tests/shell/support/SkinPlaceSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace transparency_preview_walk {

using AppTransparencyPreviewProcess = ScreenWalk;

// A rectangle twice as wide as high on the front of a folded card, in a colour nothing of
// the program draws. Selected with a click, the alignment window's "Transparenz" opens
// "Objekt-Transparenz": its preview shows the rectangle filling the preview box (more than
// half of its width and height). "Transparenz ein" and 30 typed as the opacity: the
// preview shows the rectangle mixed with the dialog's face, 30 parts of the rectangle's
// colour to 70 of the face, all over the rectangle.
TEST_F(AppTransparencyPreviewProcess, ThePreviewFillsItsBoxAndShowsTheOpacitySet) {
  const QRgb colour = qRgb(0x1E, 0x64, 0xD2);
  const fs::path project = dir_ / "Karte.kdp";
  {
    kv::test::ShippedTypes shipped;
    CKVCategory* card = nullptr;
    for (CKVCategory* category : shipped.Categories())
      if (category->GetName() == "Grußkarte A5 gefaltet") card = category;
    ASSERT_NE(card, nullptr) << "the data are staged by the build target kv_data";
    std::unique_ptr<CXmlProject> made = card->CreateProject();
    CXmlSheet* sheet = made ? made->GetCurrentSheet() : nullptr;
    ASSERT_NE(sheet, nullptr);
    const CSize size = sheet->GetSize();
    const int height = std::min(size.cx / 4, size.cy / 2);
    auto shape = std::make_unique<CDrawRect>(
        CRect(size.cx / 2 - height, size.cy / 2 - height / 2, size.cx / 2 + height, size.cy / 2 + height / 2));
    shape->SetFill(true);
    shape->SetFillColor(RGB(qRed(colour), qGreen(colour), qBlue(colour)));
    shape->SetBorderWidth(0);
    ASSERT_TRUE(sheet->AddObject(std::move(shape), true));
    ASSERT_TRUE(made->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  auto picture = [&](const std::string& name) { return artefacts / ("transparency-preview-" + name + ".png"); };

  Start({"-log", project.string()});
  ASSERT_TRUE(WaitForLog("Edit template group: show group")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  const QRect side = WaitForScreenColour(picture("1-side"), colour, shown);
  ASSERT_TRUE(shown(side)) << "the card is not shown\n" << kv::test::ReadFile(log_);
  // The alignment window (115 × 171) stands where the X server mapped it; no window
  // manager moves it.
  const std::string align =
      WaitForUntitledWindowOfSize(display_, log_, 0, QSize(115, 171), 20000, [this] { return Alive(); });
  ASSERT_FALSE(align.empty()) << "no alignment window";
  const QRect alignment = ShownWindowRect(display_, align);
  // A click on the rectangle where the alignment window does not cover it.
  QPoint on = side.center();
  for (const QPoint candidate : {side.center(), side.topLeft() + QPoint(8, 8), side.bottomRight() - QPoint(8, 8)})
    if (!alignment.contains(candidate)) {
      on = candidate;
      break;
    }
  const auto alive = [this] { return Alive(); };
  const size_t mark = TextMark(log_);
  const auto button = SkinTagRect(index_, "<bmpbutton id=\"3524\"");
  ASSERT_TRUE(button) << "the shipped skin lacks the alignment window's \"Transparenz\"";
  const QPoint transparency = alignment.topLeft() + button->center();
  ClickAt(display_, on.x(), on.y());
  ClickAt(display_, transparency.x(), transparency.y());
  const std::string dialog = WaitForWindowReport(log_, mark, "idle", "^Objekt-Transparenz$", 30000, alive);
  ASSERT_FALSE(dialog.empty()) << "\"Transparenz\" opens no transparency dialog\n" << kv::test::ReadFile(log_);
  const QRect box = ShownWindowRect(display_, dialog);
  ASSERT_FALSE(box.isEmpty());

  // The preview before: the rectangle in its own colour, filling the preview box (208 by 60
  // of the dialog's 236 by 176 units, less a small margin).
  GrabScreen(display_, picture("2-dialog"));
  QImage before = QImage(QString::fromStdString(picture("2-dialog").string())).convertToFormat(QImage::Format_RGB32);
  before = before.copy(box);
  before.save(QString::fromStdString(picture("2-dialog").string()));
  const QRect preview = ScreenColourBox(picture("2-dialog"), colour);
  ASSERT_FALSE(preview.isEmpty()) << "the preview does not show the rectangle";
  EXPECT_GT(preview.width(), box.width() * 208 / 236 / 2) << "the preview is narrower than half its box";
  EXPECT_GT(preview.height(), box.height() * 60 / 176 / 2) << "the preview is lower than half its box";
  // The dialog's face: its most frequent colour besides the rectangle's.
  std::map<QRgb, int> counts;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x)
      if ((before.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) ++counts[before.pixel(x, y) & 0xFFFFFF];
  ASSERT_FALSE(counts.empty());
  const QRgb face =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
          ->first;

  // From the keyboard alone, as soon as the dialog takes input (opened from the alignment
  // window, which never takes the keyboard itself): Space ticks "Transparenz ein", which has
  // the focus, two Tabs lead past the slider to the opacity field, whose number is typed
  // over; the preview is drawn anew.
  RunXdotool(display_, "key --clearmodifiers space Tab Tab ctrl+a type --delay 50 30 2>&1");
  const auto mixed = [&](int a, int b) { return (a * 30 + b * 70) / 100; };
  const QRgb expected = qRgb(mixed(qRed(colour), qRed(face)), mixed(qGreen(colour), qGreen(face)),
                             mixed(qBlue(colour), qBlue(face)));
  const auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 10 && std::abs(qGreen(a) - qGreen(b)) <= 10 &&
           std::abs(qBlue(a) - qBlue(b)) <= 10;
  };
  int matching = 0, pure = 0;
  const auto blended = [&] {
    const QImage after =
        QImage(QString::fromStdString(picture("3-blended").string())).convertToFormat(QImage::Format_RGB32).copy(box);
    matching = pure = 0;
    for (int y = preview.top(); y <= preview.bottom(); ++y)
      for (int x = preview.left(); x <= preview.right(); ++x) {
        matching += near(after.pixel(x, y), expected);
        pure += (after.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
      }
    return matching * 10 >= preview.width() * preview.height() * 9;
  };
  EXPECT_TRUE(WaitForScreen(display_, picture("3-blended"), blended, 20000))
      << matching << " of " << preview.width() * preview.height() << " pixels show 30 percent over the face "
      << std::hex << face;
  EXPECT_EQ(pure, 0) << "the rectangle's own colour still shows in the preview";

  const size_t closing = TextMark(log_);
  RunXdotool(display_, "key --clearmodifiers Escape 2>&1");
  EXPECT_FALSE(WaitForWindowReport(log_, closing, "hidden", "^Objekt-Transparenz$", 20000, alive).empty());
  EXPECT_EQ(Quit(), 0);
}

}  // namespace transparency_preview_walk
