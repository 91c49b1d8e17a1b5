// Thumbnails of sides: the stored preview of a sheet of paper with the live layers over
// it, and the side rendered as it prints where nothing is stored.
#include <gtest/gtest.h>

#include "ProjectFileTestSupport.h"
#include "SideDrawTestSupport.h"
#include "foundation/ExtMgr.h"
#include "platform/MessageBox.h"
#include "tests/support/TestPaths.h"

using kv::test::Canvas;
using kv::test::CLoggedObj;
using kv::test::LoggingServices;
using kv::test::TempDir;
using kv::test::TestCategory;
using Kind = kv::SideObjectKind;

TEST(SheetThumbnail, TheStoredPreviewShowsUnderLiveUserFieldsAndTheBackIsDrawnLive) {
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  if (!host.FindSavePlugin("bmp")) GTEST_SKIP() << "picture plug-ins not built";
  kv::MessageRecorder messages;
  TestCategory category(1, true);
  category.SetPreviewExtension("bmp");
  CXmlProject project(&category);
  CXmlSheet* front = project.GetPage(0)->GetSheet(0);
  CXmlSheet* back = project.GetPage(0)->GetSheet(1);
  front->SetBackgroundColor(kv::test::kRed);
  back->SetBackgroundColor(kv::test::kRed);
  TempDir dir;
  ASSERT_TRUE(project.SaveAs((dir / "karte.kdp").string(), false, true));

  // Edits after the save: the stored picture of the front keeps the old colour, while a
  // user field over it is drawn as it is now; the back has no stored picture.
  std::vector<std::string> log;
  LoggingServices services(&log);
  front->SetBackgroundColor(kv::test::kGreen);
  back->SetBackgroundColor(kv::test::kGreen);
  auto user = std::make_unique<CLoggedObj>("user", Kind::UserData, CRect(0, 0, 1050, 740), &log);
  user->color = kv::test::kBlue;
  front->AddObject(std::move(user), false);

  Canvas canvas(220, 160);
  project.DrawSheetPreview(0, 0, CRect(10, 10, 220, 158), canvas.Dc(), false);
  EXPECT_EQ(log, std::vector<std::string>{"user"});
  EXPECT_EQ(canvas.At(200, 140), kv::test::kRed);
  EXPECT_EQ(canvas.At(20, 20), kv::test::kBlue);
  EXPECT_EQ(canvas.At(5, 5), kv::test::kWhite);

  Canvas second(220, 160);
  project.DrawSheetPreview(0, 1, CRect(10, 10, 220, 158), second.Dc(), false);
  EXPECT_EQ(second.At(200, 140), kv::test::kGreen);
  EXPECT_EQ(second.At(5, 5), kv::test::kWhite);
  EXPECT_EQ(second.Dc()->GetViewportOrg(), CPoint(0, 0));

  // Sides that do not exist draw nothing.
  Canvas none(50, 50);
  project.RenderSheet(0, 2, CRect(0, 0, 50, 50), none.Dc(), false, false, false, false);
  project.RenderSheetWithItem(1, 0, CRect(0, 0, 50, 50), none.Dc(), false, nullptr);
  EXPECT_EQ(none.At(25, 25), kv::test::kWhite);
  EXPECT_TRUE(messages.Messages().empty()) << testing::PrintToString(messages.Texts());
}
