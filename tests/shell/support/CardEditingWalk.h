#pragma once
// A walk through project editing of the shipped birthday card on a virtual X server: the
// card saved as a project of the fresh user, the program started with it, and the
// controls of the main window where the program's log names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>

#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "platform/Settings.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ScreenWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace kv::apptest {

// The shipped birthday card's template file.
inline std::filesystem::path CardTemplate() {
  return kv::test::BinDir() / "Drucksachen" / "karten" / "geburtstag" / "tpl0.kdt";
}

class CardEditingWalk : public ScreenWalk {
 protected:
  static constexpr int kWaitMs = 60000;

  // The card saved as the project "Karte" of its type; its path, empty when it cannot be.
  std::filesystem::path WriteCardProject() {
    kv::test::ShippedTypes shipped;
    const std::string file = CardTemplate().string();
    CPrjType* type = nullptr;
    CKVCategory* category = nullptr;
    if (!CXmlProject::ReadFileHeader(file, type, category) || !category) return {};
    std::unique_ptr<CXmlProject> card = category->CreateEmptyProject();
    const std::filesystem::path project = dir_ / ("Karte." + category->GetPrjType()->GetProjectExtension());
    if (!card->Load(file, false, true) || !card->SaveAs(project.string(), false, false)) return {};
    return project;
  }

  // The program started with `args` (a project, "-log" added) until its main window,
  // titled `title`, is shown; whether it is. `changes` and `wrapper` as Start takes them.
  bool StartEditing(const std::vector<std::string>& args, const std::string& title = "^Karte - Kolvane Lunavel 2008$",
                    const std::map<std::string, std::string>& changes = {},
                    const std::vector<std::string>& wrapper = {}) {
    std::vector<std::string> all = {"-log"};
    all.insert(all.end(), args.begin(), args.end());
    Start(all, changes, wrapper);
    main_ = WaitForWindowReport(log_, 0, "exposed", title, kStartTimeoutMs, [this] { return Alive(); });
    if (main_.empty()) return false;
    mainRect_ = ShownWindowRect(display_, main_);
    return !mainRect_.isEmpty();
  }

  // The authoring tools are on for the fresh user.
  void UseAuthoring() {
    std::error_code ec;
    std::filesystem::create_directories(dir_ / "home" / "config" / "Orlenhaus", ec);
    kv::SettingsStore store(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    store.SetString({"Software", "Orlenhaus", "Kolvane Lunavel 2008", "Settings"}, "ST", "1");
  }

  // The place on the screen of the control the log names after `from` in the window
  // `window` (the main window when empty), of the class (and id) `kind` and the text
  // `text` (regular expressions), of `size` when given.
  // The log names a window's controls again as they move: the last place it names counts.
  std::optional<QRect> ControlOnScreen(size_t from, const std::string& kind, const std::string& text,
                                       const std::string& window = {}, const QSize& size = {}) const {
    const std::string in = window.empty() ? main_ : window;
    if (!WaitForControlReport(log_, from, in, kind, text, kWaitMs, [this] { return Alive(); })) return std::nullopt;
    char hex[32];
    std::snprintf(hex, sizeof hex, "%lx", std::stoul(in));
    const std::string classAndId = kind.find(' ') == std::string::npos ? kind + " -?\\d+" : kind;
    const std::regex line("Control: 0x" + std::string(hex) + " (?:" + classAndId +
                          ") (-?\\d+),(-?\\d+),(\\d+),(\\d+) \"(?:" + text + ")\"\n");
    const std::string said = ReadText(log_).substr(std::min(from, TextMark(log_)));
    std::optional<ReportedControl> last;
    for (std::sregex_iterator m(said.begin(), said.end(), line), end; m != end; ++m)
      if (const QRect rect(std::stoi((*m)[1]), std::stoi((*m)[2]), std::stoi((*m)[3]), std::stoi((*m)[4]));
          size.isEmpty() || rect.size() == size)
        last = ReportedControl{in, rect};
    return last ? ScreenRectOf(display_, *last) : std::nullopt;
  }

  // "Speichern als" of the toolbar clicked: the X id of the "Speichern unter" it opens, once
  // the program reports it active (it takes the keys from then on); empty when none comes.
  std::string ClickSaveAs() const {
    const auto saveAs = ControlOnScreen(0, "BUTTON 3003", "Speichern als");
    if (!saveAs) return {};
    const size_t mark = TextMark(log_);
    ClickAt(display_, saveAs->center().x(), saveAs->center().y());
    return WaitForWindowReport(log_, mark, "activated", "^Speichern unter$", kWaitMs, [this] { return Alive(); });
  }

  // A click there, and the program's report that it handled it; whether it came.
  bool ClickHandled(const QPoint& at) const {
    return !ClickAndWaitIdle(display_, log_, at.x(), at.y(), kWaitMs, [this] { return Alive(); }).empty();
  }

  // The item of a menu the button `button` (its text, as the log names it) opens,
  // clicked; whether the program handled the click.
  bool ChooseMenuItem(const std::string& button, const std::string& item) const {
    const auto opener = ControlOnScreen(0, "BUTTON", button);
    if (!opener) return false;
    const size_t mark = TextMark(log_);
    ClickAt(display_, opener->center().x(), opener->center().y());
    const auto entry = WaitForControlReport(log_, mark, "", "MenuItem", item, kWaitMs, [this] { return Alive(); });
    if (!entry || !WaitForReportOfWindow(log_, mark, "exposed", entry->window, kWaitMs, [this] { return Alive(); }))
      return false;
    const auto place = ScreenRectOf(display_, *entry);
    return place && ClickHandled(place->center());
  }

  // The resource type `typeId` chosen in the list of project editing's category window,
  // scrolling the list to its end first when the type is beyond the rows in sight; whether
  // each click was handled.
  bool ChooseResourceType(int typeId) {
    const int row = TypeRow(typeId);
    const auto list = ControlOnScreen(0, "SysListView32 1053", ".*");
    if (row < 0 || !list) return false;
    const int rowPx = ListRowHeight();
    const int inSight = list->height() / rowPx;
    int top = 0;
    if (row >= inSight) {
      // The arrow at the foot of the list's scroll bar, until the last row is in sight. The
      // pointer moves a pixel between two clicks: xdotool's synchronous move to where the
      // pointer is already waits many seconds for a motion that never comes.
      top = int(typeCount_) - inSight;
      for (size_t i = 0; i < typeCount_; ++i)
        if (!ClickHandled(QPoint(list->right() - 7 - int(i % 2), list->bottom() - 7))) return false;
    }
    return ClickHandled(QPoint(list->left() + list->width() / 3, list->top() + (row - top) * rowPx + rowPx / 2));
  }

  // The row of a resource type in the list of the card's category (the list leaves out
  // fonts and design papers); -1 when the category does not offer it.
  int TypeRow(int typeId) {
    kv::test::ShippedTypes shipped;
    CPrjType* type = nullptr;
    CKVCategory* category = nullptr;
    if (!CXmlProject::ReadFileHeader(CardTemplate().string(), type, category) || !category) return -1;
    kv::SettingsStore settings(dir_ / "types-settings");
    CKVObjMgr objects(&settings, kv::test::BinDir() / "DefaultSettings.ini");
    if (!objects.LoadResTypes()) return -1;
    std::vector<CResType*> types;
    category->GetUsedResTypes(types);
    int row = 0, found = -1;
    for (CResType* each : types) {
      if (!each || each->GetId() == 13 || each->GetId() == 11) continue;
      if (each->GetId() == typeId) found = row;
      ++row;
    }
    typeCount_ = size_t(row);
    return found;
  }

  // The height of a row of the category window's lists, as the skin gives it.
  int ListRowHeight() const {
    const size_t editing = index_.find("<wndgroup id=\"5\">");
    const size_t list = index_.find("<list id=\"1053\"", editing);
    std::smatch m;
    const std::string tag = list == std::string::npos ? std::string() : index_.substr(list, index_.find('>', list) - list);
    return std::regex_search(tag, m, std::regex("rowheight=\"(\\d+)\"")) ? std::stoi(m[1]) : 22;
  }

  // A picture of the screen for the step `name`, kept with the test's artefacts.
  static std::filesystem::path Artefact(const std::string& walk, const std::string& name) {
    const std::filesystem::path folder = kv::test::BinDir().parent_path() / "artefacts";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder / (walk + "-" + name + ".png");
  }

  std::string main_;  // the main window's X id, in decimal
  QRect mainRect_;
  size_t typeCount_ = 0;
};

// The same walk under a window manager (openbox), which places and stacks the windows as
// a desktop does.
class ManagedCardEditingWalk : public CardEditingWalk {
 protected:
  void SetUp() override {
    CardEditingWalk::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!kv::test::HaveCommand("openbox")) GTEST_SKIP() << "openbox is needed";
    manager_ = std::make_unique<WindowManager>(display_, dir_ / "openbox.txt");
    ASSERT_TRUE(manager_->Running()) << kv::test::ReadFile(dir_ / "openbox.txt");
  }
  std::string Log() const { return kv::test::ReadFile(log_); }

  std::unique_ptr<WindowManager> manager_;
};

// The pixel of a picture file at a point of the screen; black outside it.
inline QRgb PixelAt(const std::filesystem::path& picture, const QPoint& at) {
  const QImage image(QString::fromStdString(picture.string()));
  return image.valid(at) ? image.pixel(at) : qRgb(0, 0, 0);
}

// Whether two colours differ by at most `by` in each channel.
inline bool Near(QRgb a, QRgb b, int by = 3) {
  return std::abs(qRed(a) - qRed(b)) <= by && std::abs(qGreen(a) - qGreen(b)) <= by &&
         std::abs(qBlue(a) - qBlue(b)) <= by;
}

// The bounding box of the pixels inside `area` of a picture file that `is` accepts.
template <typename Is>
QRect BoxWhere(const std::filesystem::path& picture, const QRect& area, Is is) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  QRect box;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (is(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace kv::apptest
