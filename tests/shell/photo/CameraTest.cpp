// Pictures from cameras: libgphoto2's own "Directory Browse" camera serves a folder of
// pictures made here; what the program receives is compared with what the gphoto2 tool
// fetches from the same camera. The data callback is fed bitmaps in bands as a device
// sends them, and the progress dialog's Cancel reaches the transfer.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ExtMgr.h"
#include "foundation/WIAMgr.h"
#include "platform/Camera.h"
#include "platform/DibFormat.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/UiTest.h"
#include "shell/photo/WiaAcquire.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace WiaWrap;
namespace fs = std::filesystem;

// The camera's card: a small JPEG and a small PNG.
void MakeCard(const fs::path& folder) {
  QImage jpeg(16, 12, QImage::Format_RGB32);
  jpeg.fill(QColor(200, 40, 30));
  ASSERT_TRUE(jpeg.save(QString::fromStdString((folder / "a.jpg").string()), "JPG"));
  QImage png(5, 4, QImage::Format_RGB32);
  png.fill(QColor(20, 180, 60));
  ASSERT_TRUE(png.save(QString::fromStdString((folder / "b.png").string()), "PNG"));
}

// What the gphoto2 tool fetches as file `number` of the folder camera.
std::string ToolFetch(const fs::path& card, int number, const fs::path& into) {
  const fs::path out = into / ("fetched" + std::to_string(number));
  const std::string command = "gphoto2 --quiet --camera 'Directory Browse' --port 'disk:" + card.string() +
                              "' --get-file " + std::to_string(number) + " --filename '" + out.string() +
                              "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  return kv::test::ReadFile(out);
}

HRESULT GoOn(long, long, void* counter) {
  ++*static_cast<int*>(counter);
  return kS_OK;
}

// Chooses picture `row` in the pictures dialog when it shows.
void ChoosePictureWhenAsked(int row, std::vector<std::string>* shown = nullptr) {
  kv::uitest::WhenModal([row, shown] {
    CCameraPicturesDlg* dialog = nullptr;
    kv::uitest::WaitFor([&dialog] {
      dialog = dynamic_cast<CCameraPicturesDlg*>(CWnd::GetActiveWindow());
      return dialog != nullptr;
    });
    ASSERT_NE(dialog, nullptr);
    auto* list = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(IDC_CAMERA_PICTURES));
    ASSERT_NE(list, nullptr);
    if (shown)
      for (int i = 0; i < list->GetItemCount(); ++i) shown->push_back(list->GetItemText(i, 0));
    list->SetItemState(-1, 0, LVIS_SELECTED);
    list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    dialog->SendMessage(WM_COMMAND, IDOK);
  });
}

TEST(CameraTransfer, AChosenPictureEqualsWhatTheCameraToolFetches) {
  kv::test::TempDir card;
  kv::test::TempDir fetched;
  MakeCard(card.Path());
  const kv::camera::CameraInfo camera{"Directory Browse", "disk:" + card.Path().string()};
  kv::camera::Context context;
  ASSERT_TRUE(context.IsValid());
  struct Case {
    int row;
    bool listed;  // the camera found through the camera list instead of named by the caller
    const char* extension;
  };
  for (const Case& c : {Case{0, false, "jpg"}, Case{1, false, "png"}, Case{1, true, "png"}}) {
    SCOPED_TRACE(c.row);
    if (c.listed) ::setenv("KV_CAMERA_FOLDERS", card.Path().c_str(), 1);
    std::vector<std::string> shown;
    ChoosePictureWhenAsked(c.row, &shown);
    WiaFormat format = WiaFormat::kNone;
    long count = -1;
    std::vector<std::string> streams;
    int reports = 0;
    const HRESULT hr = WiaGetImage(nullptr, 0, kSinglePicture, 0, &context, c.listed ? nullptr : &camera, &GoOn,
                                   &reports, &format, &count, &streams);
    ::unsetenv("KV_CAMERA_FOLDERS");
    EXPECT_EQ(kv::uitest::DropModalActions(), 0u);
    ASSERT_EQ(hr, kS_OK);
    EXPECT_EQ(shown, (std::vector<std::string>{"a.jpg", "b.png"}));
    ASSERT_EQ(count, 1);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(FormatExtension(format), c.extension);
    EXPECT_GT(reports, 0);
    const std::string expected = ToolFetch(card.Path(), c.row + 1, fetched.Path());
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(streams.front() == expected);
  }
  // A caller who asks for another format than the camera keeps gets nothing.
  ChoosePictureWhenAsked(0);
  WiaFormat png = WiaFormat::kPng;
  long count = 0;
  std::vector<std::string> streams;
  int reports = 0;
  EXPECT_EQ(WiaGetImage(nullptr, 0, kSinglePicture, 0, &context, &camera, &GoOn, &reports, &png, &count, &streams),
            kE_FAIL);
  EXPECT_TRUE(streams.empty());
  EXPECT_EQ(WiaGetImage(nullptr, 0, kSinglePicture, 0, &context, &camera, &GoOn, &reports, nullptr, nullptr, &streams),
            kE_POINTER);
}

// A packed bitmap of `width` × `rows` 24-bit pixels whose header says `height`.
std::string PackedBitmap(int width, int rows, int height) {
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  std::string bytes(reinterpret_cast<const char*>(&info), sizeof(info));
  for (int y = 0; y < rows; ++y)
    for (size_t x = 0; x < stride; ++x) bytes.push_back(char(y * 16 + int(x)));
  return bytes;
}

std::string BmpFile(const std::string& packed) {
  BITMAPFILEHEADER file{kBmpFileType, uint32_t(packed.size() + 14), 0, 0, 14 + 40};
  return std::string(reinterpret_cast<const char*>(&file), sizeof(file)) + packed;
}

// Sends `picture` in bands of `band` bytes, then `end`.
HRESULT SendPicture(CDataCallback& callback, WiaFormat format, const std::string& picture, size_t band,
                    long end = kMsgTermination, int64_t claimedSize = 0) {
  WiaDataHeader header{format, claimedSize, 1};
  HRESULT hr = callback.BandedDataCallback(kMsgDataHeader, 0, 0, 0, sizeof(header), &header);
  for (size_t at = 0; hr == kS_OK && at < picture.size(); at += band) {
    const size_t length = std::min(band, picture.size() - at);
    hr = callback.BandedDataCallback(kMsgData, kStatusFromDevice, int(at * 100 / picture.size()), int64_t(at),
                                     int64_t(length), picture.data() + at);
  }
  return hr == kS_OK ? callback.BandedDataCallback(end, 0, 100, 0, 0, nullptr) : hr;
}

template <typename T>
T At(const std::string& bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

TEST(CameraTransfer, BitmapsAreCompletedFromTheBytesThatArrived) {
  int reports = 0;
  long count = 0;
  std::vector<std::string> streams;
  CDataCallback callback(&GoOn, &reports, &count, &streams);
  // A memory bitmap gets its file header; the device's size estimate reserves, not fills.
  const std::string memory = PackedBitmap(3, 2, 2);
  ASSERT_EQ(SendPicture(callback, WiaFormat::kMemoryBmp, memory, 7, kMsgTermination, int64_t(1) << 40), kS_OK);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].substr(0, 2), "BM");
  EXPECT_EQ(At<uint32_t>(streams[0], 2), memory.size() + 14);
  EXPECT_EQ(At<uint32_t>(streams[0], 6), 0u);
  EXPECT_EQ(At<uint32_t>(streams[0], 10), 14u + 40u);
  EXPECT_EQ(streams[0].substr(14), memory);
  // A BMP file whose height is 0 keeps its bytes and gets a top-down height; new-page
  // messages end one page each.
  const std::string file = BmpFile(PackedBitmap(3, 4, 0));
  ASSERT_EQ(SendPicture(callback, WiaFormat::kBmp, file, 5, kMsgNewPage), kS_OK);
  ASSERT_EQ(SendPicture(callback, WiaFormat::kBmp, file, 4096, kMsgNewPage), kS_OK);
  ASSERT_EQ(streams.size(), 3u);
  std::string expected = file;
  const int32_t topDown = -4;
  const uint32_t imageSize = 4 * 12;
  std::memcpy(expected.data() + 14 + 8, &topDown, 4);
  std::memcpy(expected.data() + 14 + 20, &imageSize, 4);
  EXPECT_TRUE(streams[1] == expected);
  EXPECT_TRUE(streams[2] == expected);
  // A bitmap whose header is unreadable fails alone; the pictures before it stay.
  EXPECT_EQ(SendPicture(callback, WiaFormat::kBmp, "BM-not-a-bitmap", 4), kE_FAIL);
  EXPECT_EQ(streams.size(), 3u);
  EXPECT_EQ(count, 3);
  // A JPEG is stored as it came, also when its bands arrive out of order.
  const std::string jpeg = "\xFF\xD8 jpeg bytes \xFF\xD9";
  WiaDataHeader header{WiaFormat::kJpeg, 0, 1};
  ASSERT_EQ(callback.BandedDataCallback(kMsgDataHeader, 0, 0, 0, sizeof(header), &header), kS_OK);
  ASSERT_EQ(callback.BandedDataCallback(kMsgData, kStatusFromDevice, 50, 6, int64_t(jpeg.size() - 6), jpeg.data() + 6),
            kS_OK);
  ASSERT_EQ(callback.BandedDataCallback(kMsgData, kStatusFromDevice, 100, 0, 6, jpeg.data()), kS_OK);
  ASSERT_EQ(callback.BandedDataCallback(kMsgTermination, 0, 100, 0, 0, nullptr), kS_OK);
  EXPECT_EQ(streams.back(), jpeg);
  // A band beyond the picture limit is refused.
  EXPECT_EQ(callback.BandedDataCallback(kMsgData, kStatusFromDevice, 0, kMaxPictureStreamBytes, 1, "x"),
            kE_OUTOFMEMORY);
}

TEST(CameraTransfer, CancelTurnsTheButtonAtOnceAndStopsAtTheNextReport) {
  EXPECT_EQ(ShowTransferProgress(kStatusFromDevice, 10, nullptr), kE_POINTER);
  // The dialog's owner takes no input during a transfer; the dialog still does.
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Kolvane", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  owner.EnableWindow(FALSE);
  {
    CProgressDlg dialog(&owner);
    ASSERT_NE(dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(ShowTransferProgress(kStatusFromDevice | kStatusToClient, 10, &dialog), kE_INVALIDARG);
    EXPECT_EQ(ShowTransferProgress(kStatusToClient, 40, &dialog), kS_OK);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_WIA_PROGRESS_TEXT), "Übertrage folgende Daten (40% vollständig)");
    EXPECT_EQ(dialog.GetDlgItemText(IDCANCEL), "Cancel");
    kv::uitest::Click(dialog.GetDlgItem(IDCANCEL), CPoint(5, 5));
    kv::uitest::Pump();
    EXPECT_EQ(dialog.GetDlgItemText(IDCANCEL), "Bitte warten...");
    EXPECT_NE(dialog.IsCancelled(), 0);
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(ShowTransferProgress(kStatusFromDevice, 50, &dialog), kS_FALSE);
    // The data callback hands the stop on to the transfer and stores nothing.
    long count = 0;
    std::vector<std::string> streams;
    CDataCallback callback(&ShowTransferProgress, &dialog, &count, &streams);
    EXPECT_EQ(SendPicture(callback, WiaFormat::kPng, "png bytes", 4), kS_FALSE);
    EXPECT_TRUE(streams.empty());
  }
  // Through a camera: the stop reaches the camera library and no picture comes.
  kv::test::TempDir card;
  MakeCard(card.Path());
  const kv::camera::CameraInfo camera{"Directory Browse", "disk:" + card.Path().string()};
  kv::camera::Context context;
  ChoosePictureWhenAsked(0);
  long count = 0;
  std::vector<std::string> streams;
  const auto stopAtOnce = [](long, long, void*) -> HRESULT { return kS_FALSE; };
  EXPECT_EQ(WiaGetImage(nullptr, 0, kSinglePicture, 0, &context, &camera, stopAtOnce, nullptr, nullptr, &count,
                        &streams),
            kS_FALSE);
  EXPECT_TRUE(streams.empty());
}

// A card of many pictures: the dialog lists them all at once and makes the thumbnails of
// those in sight, the first row among them; the last ones come when a scroll brings them.
TEST(CameraTransfer, ThePicturesDialogMakesTheThumbnailsOfThePicturesInSight) {
  CExtMgr plugins;
  plugins.LoadPlugins(kv::test::BinDir());
  kv::test::TempDir card;
  static constexpr int kPictures = 40;
  for (int i = 0; i < kPictures; ++i) {
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(QColor(i * 6, 100, 200 - i * 4));
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
    ASSERT_TRUE(picture.save(QString::fromStdString((card.Path() / name).string()), "JPG"));
  }
  const kv::camera::CameraInfo camera{"Directory Browse", "disk:" + card.Path().string()};
  kv::camera::Context context;
  bool looked = false;
  kv::uitest::WhenModal([&looked] {
    CCameraPicturesDlg* dialog = nullptr;
    kv::uitest::WaitFor([&dialog] {
      dialog = dynamic_cast<CCameraPicturesDlg*>(CWnd::GetActiveWindow());
      return dialog != nullptr;
    });
    ASSERT_NE(dialog, nullptr);
    auto* list = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(IDC_CAMERA_PICTURES));
    ASSERT_NE(list, nullptr);
    const auto image = [list](int index) {
      LVITEM item{LVIF_IMAGE, index, 0, 0, 0, nullptr, 0, I_IMAGENONE, 0, 0};
      list->GetItem(&item);
      return item.iImage;
    };
    EXPECT_EQ(list->GetItemCount(), kPictures);
    EXPECT_TRUE(kv::uitest::WaitFor([&] { return image(0) >= 0 && image(1) >= 0; }));
    EXPECT_LT(image(kPictures - 1), 0) << "the thumbnail of a picture out of sight was made";
    list->EnsureVisible(kPictures - 1, FALSE);
    EXPECT_TRUE(kv::uitest::WaitFor([&] { return image(kPictures - 1) >= 0; }));
    looked = true;
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
  });
  long count = 0;
  std::vector<std::string> streams;
  int reports = 0;
  EXPECT_EQ(WiaGetImage(nullptr, 0, 0, 0, &context, &camera, &GoOn, &reports, nullptr, &count, &streams), kS_FALSE);
  EXPECT_EQ(kv::uitest::DropModalActions(), 0u);
  EXPECT_TRUE(looked);
  EXPECT_TRUE(streams.empty());
}

TEST(CameraTransfer, TheManagerSaysWhetherCamerasCanBeReached) {
  EXPECT_FALSE(CWIAMgr::IsWiaAvailable());
  {
    CWIAMgr manager;
    EXPECT_FALSE(CWIAMgr::IsWiaAvailable());
    EXPECT_EQ(manager.GetDevMgr(), nullptr);
    ASSERT_TRUE(manager.CreateDevMgr());
    kv::camera::Context* first = manager.GetDevMgr();
    EXPECT_TRUE(manager.CreateDevMgr());
    EXPECT_EQ(manager.GetDevMgr(), first);
    EXPECT_TRUE(CWIAMgr::IsWiaAvailable());
  }
  EXPECT_FALSE(CWIAMgr::IsWiaAvailable());
}

}  // namespace
