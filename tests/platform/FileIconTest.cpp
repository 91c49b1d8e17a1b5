// Icons of picture files read when first drawn: the picture of each mode and size, what a
// mode without a file of its own shows, and files that are missing or damaged.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <filesystem>
#include <string>

#include "platform/ui/FileIcon.h"
#include "platform/ui/UiTest.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::ui::FileIcon;
using kv::ui::IconFile;

class FileIconTest : public testing::Test {
 protected:
  void SetUp() override { kv::EnsureUiApplication(); }

  QString Png(const std::string& name, int size, QColor colour) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = QString::fromStdString((dir_ / name).string());
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  static QColor Centre(const QPixmap& picture) {
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }

  kv::test::TempDir dir_;
};

TEST_F(FileIconTest, EachModeShowsItsOwnPictureOrTheNormalOne) {
  const QString normal = Png("n.png", 32, Qt::red);
  const QIcon icon = FileIcon({{normal, QIcon::Normal}, {Png("h.png", 32, Qt::green), QIcon::Active},
                               {QString::fromStdString((dir_ / "missing.png").string()), QIcon::Disabled}},
                              "png");
  ASSERT_FALSE(icon.isNull());
  // Read when first drawn, not when the icon is made: the file as it is then counts.
  Png("n.png", 32, Qt::blue);

  EXPECT_EQ(Centre(icon.pixmap(32, QIcon::Normal)), QColor(Qt::blue));
  EXPECT_EQ(Centre(icon.pixmap(32, QIcon::Active)), QColor(Qt::green));
  EXPECT_EQ(Centre(icon.pixmap(32, QIcon::Selected)), QColor(Qt::blue));
  // Without a file of its own, disabled is the normal picture greyed by the style.
  const QColor disabled = Centre(icon.pixmap(32, QIcon::Disabled));
  EXPECT_NE(disabled, QColor(Qt::blue));
  EXPECT_EQ(disabled.red(), disabled.green());
  EXPECT_EQ(disabled.green(), disabled.blue());
  EXPECT_EQ(icon.pixmap(32, QIcon::Disabled).size(), QSize(32, 32));
}

TEST_F(FileIconTest, TheSmallestPictureThatFillsTheSizeIsTakenAndNoneIsEnlarged) {
  const QIcon icon = FileIcon({{Png("8.png", 8, Qt::red)}, {Png("16.png", 16, Qt::green)}, {Png("32.png", 32, Qt::blue)}},
                              "png");
  const struct {
    int asked;
    QSize size;
    QColor colour;
  } cases[] = {
      {8, {8, 8}, Qt::red},         {16, {16, 16}, Qt::green},  {12, {12, 12}, Qt::green},
      {20, {20, 20}, Qt::blue},     {64, {32, 32}, Qt::blue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const QPixmap picture = icon.pixmap(c.asked);
    EXPECT_EQ(picture.size(), c.size);
    EXPECT_EQ(Centre(picture), c.colour);
    EXPECT_EQ(icon.actualSize(QSize(c.asked, c.asked)), c.size);
  }
  EXPECT_EQ(icon.availableSizes().size(), 3);
}

TEST_F(FileIconTest, MissingFilesGiveANullIconAndADamagedOneDrawsNothing) {
  EXPECT_TRUE(FileIcon({}, "png").isNull());
  EXPECT_TRUE(FileIcon({{QString()}, {QString::fromStdString((dir_ / "none.png").string()), QIcon::Active}}, "png")
                  .isNull());
  kv::test::WriteFile(dir_ / "damaged.png", "\x89PNG\r\n\x1a\n not a picture");
  const QIcon damaged = FileIcon({{QString::fromStdString((dir_ / "damaged.png").string())}}, "png");
  ASSERT_FALSE(damaged.isNull());
  EXPECT_TRUE(damaged.pixmap(32).isNull());
  EXPECT_TRUE(damaged.pixmap(32, QIcon::Disabled).isNull());
  EXPECT_TRUE(damaged.availableSizes().isEmpty());
}

}  // namespace
