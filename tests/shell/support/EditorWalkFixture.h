#pragma once
// What the walks through the editors share: pictures of the screen and the boxes of a colour
// in them, the places of the shipped skin's elements, the program's windows as the X server
// shows them, text read from the screen by OCR, the projects the walks start on, and a
// fixture that opens menus by the mouse where the log names their items, opens files from
// the main screen's file menu and prints a side to the PDF target.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/PhotoCardSupport.h"
#include "tests/shell/support/ProgramWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "ui/Skin.h"

namespace kv::apptest {

// Where the skin puts a caption button of the main window, from its right edge.
struct SkinButton {
  int fromRight = 0;  // centre, pixels left of the window's right edge
  int y = 0;          // centre, pixels below its top
};

inline std::optional<SkinButton> FindSkinButton(int id) {
  CSkin skin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard");
  std::string index;
  if (!skin.ReadEntry("index.xml", index)) return std::nullopt;
  std::smatch main, button;
  if (!std::regex_search(index, main, std::regex(R"re(<mainwnd[^>]*\swidth="(\d+)")re"))) return std::nullopt;
  if (!std::regex_search(index, button,
                         std::regex("<bmpbutton id=\"" + std::to_string(id) +
                                    R"re(" left="(\d+)" top="(\d+)" width="(\d+)" height="(\d+)")re")))
    return std::nullopt;
  const int skinWidth = std::stoi(main[1]);
  const int left = std::stoi(button[1]), top = std::stoi(button[2]);
  const int width = std::stoi(button[3]), height = std::stoi(button[4]);
  return SkinButton{skinWidth - (left + width / 2), top + height / 2};
}

inline std::optional<SkinButton> FindCloseButton() { return FindSkinButton(1001); }

// A picture of the whole screen once `ready` accepts what it shows; the last box seen.
template <typename Ready>
QRect WaitForColourBox(const std::string& display, const fs::path& file, QRgb colour, Ready ready, int timeoutMs) {
  QRect box;
  WaitForScreen(
      display, file,
      [&] {
        box = ColourBox(file, colour);
        return ready(box);
      },
      timeoutMs);
  return box;
}

// A picture of the whole screen once `box` shows the same in two pictures in a row and is
// not mostly black: where a window was just moved aside, the X server (which keeps no
// picture of covered windows) shows black until the program has drawn the side again.
inline bool WaitForSettledBox(const std::string& display, const fs::path& file, const QRect& box) {
  QImage last;
  return WaitForScreen(
      display, file,
      [&] {
        const QImage now =
            QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32).copy(box);
        int black = 0;
        for (int y = 0; y < now.height(); ++y)
          for (int x = 0; x < now.width(); ++x) black += (now.pixel(x, y) & 0xFFFFFF) == 0;
        const bool settled = !last.isNull() && now == last && black < now.width() * now.height() / 20;
        last = now;
        return settled;
      },
      10000);
}

// A picture of the whole screen once the pixel at (x, y) is no longer black.
inline bool Screenshot(const std::string& display, const fs::path& file, int x, int y, int timeoutMs) {
  return WaitForScreen(
      display, file,
      [&] {
        const QImage image(QString::fromStdString(file.string()));
        return image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) != 0;
      },
      timeoutMs);
}

// The main window as the X server has it; nothing while it is not mapped.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

inline std::optional<Geometry> MainWindowGeometry(const std::string& display) {
  const std::string said = kv::test::RunCommand(
      "DISPLAY=" + display +
      " xdotool search --onlyvisible --name 'Kolvane Lunavel 2008$' getwindowgeometry --shell %@ 2>/dev/null");
  // While a project is edited the title names it first; the largest such window is the
  // main window (a message box carries the program's name too).
  std::optional<Geometry> largest;
  const std::regex geometry(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))");
  for (auto it = std::sregex_iterator(said.begin(), said.end(), geometry); it != std::sregex_iterator(); ++it) {
    const Geometry g{std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])};
    if (!largest || g.width * g.height > largest->width * largest->height) largest = g;
  }
  return largest;
}

// Waits until the mapped main window satisfies `wanted`; the last geometry seen. A poll of
// the X server, which places the window as the program asked (the log names no geometry).
template <typename Wanted>
std::optional<Geometry> WaitForMainWindow(const std::string& display, Wanted wanted, int timeoutMs = 30000) {
  const auto start = std::chrono::steady_clock::now();
  std::optional<Geometry> g;
  do {
    g = MainWindowGeometry(display);
    if (g && wanted(*g)) return g;
    ::usleep(50000);
  } while (ElapsedMs(start) < timeoutMs);
  return std::nullopt;
}

inline void ClickButton(const std::string& display, const Geometry& window, const SkinButton& button) {
  RunXdotool(display, "mousemove " +
                       std::to_string(window.x + window.width - button.fromRight) + " " +
                       std::to_string(window.y + button.y) + " click 1");
}

// A project of the first shipped category saved to `path`, its first side holding
// filled rectangles without a border, placed by the side's size; false when there is no
// shipped category or it cannot be saved.
using ColouredRects = std::vector<std::pair<COLORREF, CRect>>;

inline bool SaveProjectWithRects(const fs::path& path, const std::function<ColouredRects(const CSize&)>& place) {
  kv::test::ShippedTypes shipped;
  if (shipped.Categories().empty()) return false;
  std::unique_ptr<CXmlProject> made = shipped.Categories().front()->CreateProject();
  CXmlSheet* sheet = made ? made->GetCurrentSheet() : nullptr;
  if (!sheet) return false;
  for (const auto& [colour, rect] : place(sheet->GetSize())) {
    auto shape = std::make_unique<CDrawRect>(rect);
    shape->SetFill(true);
    shape->SetFillColor(colour);
    shape->SetBorderWidth(0);
    if (!sheet->AddObject(std::move(shape), true)) return false;
  }
  return made->SaveAs(path.string(), false, false);
}

// An element of the shipped skin: the first tag that begins with `start` at or after
// `from` in "index.xml", with its rectangle (in its parent's skin coordinates).
struct SkinElement {
  size_t at = std::string::npos;
  QRect rect;
  std::string tag;
};

// Where a control that the skin anchors at the window's right edge (the caption's
// navigation buttons) stands in a main window `windowWidth` pixels wide.
inline QRect RightAnchored(const SkinElement& control, const SkinElement& mainWnd, int windowWidth) {
  return control.rect.translated(windowWidth - mainWnd.rect.width(), 0);
}

inline std::optional<SkinElement> FindSkinElement(const std::string& index, const std::string& start, size_t from = 0) {
  const size_t at = index.find(start, from);
  if (at == std::string::npos) return std::nullopt;
  SkinElement element;
  element.at = at;
  element.tag = index.substr(at, index.find('>', at) - at);
  int values[4] = {0, 0, 0, 0};
  const char* names[4] = {"left", "top", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    std::smatch m;
    // A window's own element has no place, only a size.
    if (std::regex_search(element.tag, m, std::regex(std::string("\\s") + names[i] + "=\"(-?\\d+)\"")))
      values[i] = std::stoi(m[1]);
    else if (i >= 2)
      return std::nullopt;
  }
  element.rect = QRect(values[0], values[1], values[2], values[3]);
  return element;
}

// A decimal Windows colour of the skin (red in the low byte).
inline QRgb SkinColour(unsigned long value) { return qRgb(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)); }

// The visible windows of that name (a regular expression), by id.
inline std::vector<std::string> VisibleWindows(const std::string& display, const std::string& name) {
  std::istringstream said(RunXdotool(display, "search --onlyvisible --name '" + name +
                                               "' 2>/dev/null"));
  std::vector<std::string> ids;
  for (std::string id; std::getline(said, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

// Whether the window `id` is no longer shown.
inline bool WindowGone(const std::string& display, const std::string& id) {
  const std::vector<std::string> shown = VisibleWindows(display, ".*");
  return std::find(shown.begin(), shown.end(), id) == shown.end();
}

inline std::optional<QRect> WindowRect(const std::string& display, const std::string& id) {
  const QRect shown = ShownWindowRect(display, id);
  if (shown.isNull()) return std::nullopt;
  return shown;
}

// The visible windows with their names and places, for a failure's message.
inline std::string DescribeWindows(const std::string& display) {
  std::string said;
  for (const std::string& id : VisibleWindows(display, ".*")) {
    said += id + " \"" + RunXdotool(display, "getwindowname " + id + " 2>/dev/null") ;
    while (!said.empty() && said.back() == '\n') said.pop_back();
    const auto rect = WindowRect(display, id);
    said += "\"";
    if (rect) said += " " + std::to_string(rect->x()) + "," + std::to_string(rect->y()) + " " +
                      std::to_string(rect->width()) + "x" + std::to_string(rect->height());
    said += "\n";
  }
  said += "X input focus: " + RunXdotool(display, "getwindowfocus -f 2>&1");
  return said;
}

// The id of the shown window of that size (a tool window's skin size); empty when none.
inline std::string ShownWindowOfSize(const std::string& display, const QSize& size) {
  for (const std::string& id : VisibleWindows(display, ".*"))
    if (const auto rect = WindowRect(display, id); rect && rect->size() == size) return id;
  return {};
}

// The alignment window (115 × 171, shown by default in project editing over the right of
// the side) moved to the screen's lower right corner, as a user drags it aside, so that it
// covers nothing a test looks at; waits for it a few seconds (a poll of the X server,
// where the tool window is known by its size).
inline void MoveAlignmentWindowAside(const std::string& display) {
  std::string id;
  for (const auto start = std::chrono::steady_clock::now();
       (id = ShownWindowOfSize(display, QSize(115, 171))).empty() && ElapsedMs(start) < 5000;)
    ::usleep(50000);
  if (!id.empty()) RunXdotool(display, "windowmove --sync " + id + " 1160 813");
}

inline void ClickAt(const std::string& display, const QPoint& at) { ClickAt(display, at.x(), at.y()); }

// What the way through the selection screens clicks, as the shipped skin places it: the
// main window, its navigation buttons and file menu, the type view, the category window's
// lists and the template view, with the backgrounds of both views.
struct SelectionSkin {
  std::string index;
  std::optional<SkinElement> mainWnd, navType, navTemplate, fileMenu, typeFrame, typeScrollBar, categories, typeList,
      albumList, templateFrame, templateScrollBar;
  int rowPx = 0;
  QRgb typeViewColour = 0, templateViewColour = 0;
  bool Read() {
    if (!CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index)) return false;
    mainWnd = FindSkinElement(index, "<mainwnd ");
    navType = FindSkinElement(index, "<aniradiobutton id=\"1008\"");
    navTemplate = FindSkinElement(index, "<aniradiobutton id=\"1009\"");
    const size_t typeGroup = index.find("<wndgroup id=\"1\">"), templateGroup = index.find("<wndgroup id=\"2\">");
    fileMenu = FindSkinElement(index, "<menubutton id=\"1210\"", typeGroup);
    typeFrame = FindSkinElement(index, "<window id=\"1100\"", typeGroup);
    typeScrollBar = FindSkinElement(index, "<scrollbar ", typeFrame ? typeFrame->at : 0);
    categories = FindSkinElement(index, "<window id=\"1302\"", templateGroup);
    typeList = FindSkinElement(index, "<list id=\"1053\"", categories ? categories->at : 0);
    albumList = FindSkinElement(index, "<list id=\"1054\"", categories ? categories->at : 0);
    templateFrame = FindSkinElement(index, "<window id=\"1102\"", templateGroup);
    templateScrollBar = FindSkinElement(index, "<scrollbar ", templateFrame ? templateFrame->at : 0);
    if (!mainWnd || !navType || !navTemplate || !fileMenu || !typeFrame || !typeScrollBar || !categories || !typeList ||
        !albumList || !templateFrame || !templateScrollBar)
      return false;
    std::smatch m;
    if (!std::regex_search(typeList->tag, m, std::regex(R"re(rowheight="(\d+)")re"))) return false;
    rowPx = std::stoi(m[1]);
    const std::regex viewColour(R"re(<scrollview class="selecttype"><ZONES><z0><unit type="color" src="(\d+)")re");
    if (!std::regex_search(index.cbegin() + long(typeFrame->at), index.cend(), m, viewColour)) return false;
    typeViewColour = SkinColour(std::stoul(m[1]));
    const std::regex tplColour(R"re(<scrollview class="selecttpl"><ZONES><z0><unit type="color" src="(\d+)")re");
    if (!std::regex_search(index.cbegin() + long(templateFrame->at), index.cend(), m, tplColour)) return false;
    templateViewColour = SkinColour(std::stoul(m[1]));
    return true;
  }
  // The type view: its frame stretched with the maximised window, without the scroll bars.
  QRect TypeView(const Geometry& window) const {
    return QRect(typeFrame->rect.topLeft(), typeFrame->rect.size() + QSize(window.width, window.height) - mainWnd->rect.size())
        .adjusted(0, 0, -typeScrollBar->rect.width(), -typeScrollBar->rect.width())
        .translated(window.x, window.y);
  }
  // The template view likewise. The maximised window lets the upper toolbar's edge reach a
  // few pixels into the frame: the view starts below it, well above the first row of templates.
  QRect TemplateView(const Geometry& window) const {
    return QRect(templateFrame->rect.topLeft(),
                 templateFrame->rect.size() + QSize(window.width, window.height) - mainWnd->rect.size())
        .adjusted(0, 8, -templateScrollBar->rect.width(), -templateScrollBar->rect.width())
        .translated(window.x, window.y);
  }
  // The centre of row `row` of one of the category window's lists.
  QPoint RowCentre(const QPoint& origin, const SkinElement& list, int row) const {
    return origin + categories->rect.topLeft() + list.rect.topLeft() + QPoint(list.rect.width() / 3, row * rowPx + rowPx / 2);
  }
};

// Both clicks of a double click go out in one xdotool call: two calls are two processes,
// which may start further apart than the double-click time, and the program would see two
// clicks.
inline void DoubleClickAt(const std::string& display, const QPoint& at) {
  RunXdotool(display, PointerTo(at.x(), at.y()) + "click --repeat 2 --delay 0 1");
}

// The words that OCR reads in a part of the screen picture, with their centres on the
// screen; the part is enlarged and made black and white first, as the screen font is too
// small and the dialogs' grey too dark for it (so greyed, disabled texts are not read).
inline constexpr int kOcrScale = 3;

// What tesseract says of a part of the screen picture, enlarged and made black and white,
// with `arguments` after the language; `threshold` (percent of white) divides black from
// white.
inline std::string RunOcr(const fs::path& picture, const QRect& part, const std::string& arguments, int threshold = 50) {
  const fs::path enlarged = picture.parent_path() / (picture.stem().string() + "-ocr.png");
  kv::test::RunCommand("convert '" + picture.string() + "' -crop " + std::to_string(part.width()) + "x" +
                       std::to_string(part.height()) + "+" + std::to_string(part.x()) + "+" + std::to_string(part.y()) +
                       " +repage -colorspace Gray -resize " + std::to_string(kOcrScale * 100) + "% -threshold " +
                       std::to_string(threshold) + "% '" +
                       enlarged.string() + "' 2>/dev/null");
  // One thread: tesseract's parallel threads crawl where the test programs share the cores.
  return kv::test::RunCommand("OMP_THREAD_LIMIT=1 timeout 60 tesseract '" + enlarged.string() + "' - -l deu " +
                              arguments + " 2>/dev/null");
}

// `layout`: tesseract's page segmentation; sparse text suits scattered labels, "--psm 4"
// the rows of a list.
inline std::map<std::string, QPoint> ReadScreenWords(const fs::path& picture, const QRect& part, int threshold = 50,
                                                     const std::string& layout = "--psm 11") {
  constexpr int kScale = kOcrScale;
  std::istringstream tsv(RunOcr(picture, part, layout + " tsv", threshold));
  std::map<std::string, QPoint> words;
  for (std::string line; std::getline(tsv, line);) {
    std::vector<std::string> fields;
    std::istringstream columns(line);
    for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
    // level, page, block, paragraph, line, word, left, top, width, height, confidence, text
    if (fields.size() < 12 || fields[0] != "5" || fields[11].empty()) continue;
    // Labels and menu items are looked for without their colon or dots.
    std::string word = fields[11];
    while (!word.empty() && std::string(":;,.").find(word.back()) != std::string::npos) word.pop_back();
    if (word.empty()) continue;
    const int left = std::stoi(fields[6]), top = std::stoi(fields[7]);
    const int width = std::stoi(fields[8]), height = std::stoi(fields[9]);
    words.emplace(word, part.topLeft() + QPoint((left + width / 2) / kScale, (top + height / 2) / kScale));
  }
  return words;
}

inline bool HaveOcr() { return kv::test::HaveCommand("tesseract") && kv::test::HaveCommand("convert"); }

// The one line of text OCR reads in a part of the screen picture, without spaces.
inline std::string ReadScreenLine(const fs::path& picture, const QRect& part) {
  std::string line = RunOcr(picture, part, "--psm 7");
  std::erase_if(line, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
  return line;
}

// The words of a window as OCR reads them once it shows all of `wanted` (30 s at most).
inline std::map<std::string, QPoint> WaitForWindowWords(const std::string& display, const std::string& id,
                                                 const fs::path& picture, const std::vector<std::string>& wanted) {
  std::map<std::string, QPoint> words;
  WaitForScreen(display, picture, [&] {
    const auto rect = WindowRect(display, id);
    if (!rect) return false;
    words = ReadScreenWords(picture, *rect);
    return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return words.count(w) > 0; });
  });
  return words;
}

// Project editing's panes in the skin, where the walks click: the category window with its
// list of resource types, the item window, the toolbar with "Speichern".
struct EditingPanesSkin {
  std::string index;
  std::optional<SkinElement> categories, typeList, items, toolbar, save;
  bool Read() {
    if (!CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index)) return false;
    const size_t editing = index.find("<wndgroup id=\"5\">");
    if (editing == std::string::npos) return false;
    categories = FindSkinElement(index, "<window id=\"1305\"", editing);
    typeList = FindSkinElement(index, "<list id=\"1053\"", categories ? categories->at : 0);
    items = FindSkinElement(index, "<window id=\"1306\"", editing);
    toolbar = FindSkinElement(index, "<window id=\"1040\"", editing);
    save = FindSkinElement(index, "<textbmpbutton id=\"3002\"", toolbar ? toolbar->at : 0);
    return categories && typeList && items && toolbar && save;
  }
  // The middle of the row `row` of the list of resource types, in a main window at `origin`.
  QPoint TypeRow(const QPoint& origin, int row) const {
    return origin + categories->rect.topLeft() + typeList->rect.topLeft() +
           QPoint(typeList->rect.width() / 3, row * 22 + 11);
  }
};

// The row of the resource type `typeId` in the editor's list of the types `category` offers
// (fonts and design papers stay out of it); -1 when it offers none. The types are read with
// the settings in `settingsFile`.
inline int ResTypeRow(CKVCategory& category, int typeId, const fs::path& settingsFile) {
  kv::SettingsStore settings(settingsFile);
  CKVObjMgr objects(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  if (!objects.LoadResTypes()) return -1;
  std::vector<CResType*> types;
  category.GetUsedResTypes(types);
  int row = 0;
  for (CResType* type : types) {
    if (!type || type->GetId() == 13 || type->GetId() == 11) continue;
    if (type->GetId() == typeId) return row;
    ++row;
  }
  return -1;
}

// The first mat of an album shown in the item window's area `tiles`: the first dark pixel
// of gold and wood, row by row, in pictures of the screen kept in `shot`; none when no mat
// shows within `timeoutMs`.
inline std::optional<QPoint> FirstMatTile(const std::string& display, const fs::path& shot, const QRect& tiles,
                                          int timeoutMs) {
  QPoint tile(-1, -1);
  WaitForScreen(display, shot, [&] {
    const QImage image = QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
    for (int y = tiles.top(); y <= tiles.bottom() && tile.x() < 0; ++y)
      for (int x = tiles.left(); x <= tiles.right(); ++x)
        if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 150 &&
            qRed(image.pixel(x, y)) > qBlue(image.pixel(x, y)) + 40) {
          tile = QPoint(x, y);
          break;
        }
    return tile.x() >= 0;
  }, timeoutMs);
  if (tile.x() < 0) return std::nullopt;
  return tile;
}

// What the tests of this block use of the shipped skin: the main window's size, the
// navigation buttons and the menu buttons of project editing.
struct EditorSkin {
  std::string index;
  std::optional<SkinElement> mainWnd, navType, navTemplate, editFileMenu;
  bool Read() {
    if (!CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index)) return false;
    mainWnd = FindSkinElement(index, "<mainwnd ");
    navType = FindSkinElement(index, "<aniradiobutton id=\"1008\"");
    navTemplate = FindSkinElement(index, "<aniradiobutton id=\"1009\"");
    editFileMenu = FindSkinElement(index, "<menubutton id=\"1218\"");
    return mainWnd && navType && navTemplate && editFileMenu;
  }
};

inline constexpr QRgb kPlaceholderGrey = qRgb(192, 192, 192);

// Whether a skinned text button shows its caption in the dark colour of an enabled one
// (a disabled one draws it light grey).
inline bool ShowsEnabled(const fs::path& picture, const QRect& button) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  int dark = 0;
  const QRect inside = button & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) dark += qGray(image.pixel(x, y)) < 120;
  return dark >= 6;
}

// The toolbar of project editing in the shipped skin: the centre of a button, in screen
// coordinates of a maximised main window at the screen's corner.
inline std::optional<QPoint> EditToolbarButton(int id) {
  std::string index;
  if (!CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index))
    return std::nullopt;
  const auto toolbar = FindSkinElement(index, "<window id=\"1040\"");
  const auto button =
      toolbar ? FindSkinElement(index, "<textbmpbutton id=\"" + std::to_string(id) + "\"", toolbar->at) : std::nullopt;
  if (!button) return std::nullopt;
  return toolbar->rect.topLeft() + button->rect.center();
}

// The tool window of that size, opened by its toolbar button of project editing when it
// does not show yet, and moved to `to` when given (without a window manager, as a user
// drags it aside); its rectangle, or none. The window is known by its size: a poll of the X
// server for it.
inline std::optional<QRect> OpenToolWindow(const std::string& display, const QPoint& button, const QSize& size,
                                    std::optional<QPoint> to = std::nullopt) {
  std::string id = ShownWindowOfSize(display, size);
  if (id.empty()) {
    ClickAt(display, button);
    const auto start = std::chrono::steady_clock::now();
    while ((id = ShownWindowOfSize(display, size)).empty() && ElapsedMs(start) < 10000) ::usleep(50000);
  }
  if (id.empty()) return std::nullopt;
  if (to) {
    RunXdotool(display, "windowmove --sync " + id + " " + std::to_string(to->x()) +
                         " " + std::to_string(to->y()));
  }
  return WindowRect(display, id);
}

// A walk through the editors of the running program, on a virtual X server of its own.
class EditorWalk : public ProgramWalk {
 protected:
  EditorWalk() : ProgramWalk({"import", "xdotool"}) {}

  // The main screen's file menu (its button at `button`), its entry "Öffnen..." clicked where
  // the log names it (the open menu kept in `picture`) and `file` typed into the open dialog
  // once the program reports it active. What went wrong, or empty.
  std::string OpenFromFileMenu(pid_t pid, const std::string& display, const QPoint& button,
                                 const fs::path& picture, const fs::path& file) {
    const size_t mark = TextMark(log_);
    ClickAt(display, button);
    const auto entry = WaitForControl(pid, display, mark, "", "Öffnen.*", "MenuItem", 10000);
    if (!entry) return "the file menu shows no \"Öffnen...\"\n" + kv::test::ReadFile(log_);
    WaitForScreen(display, picture, [] { return true; }, 5000);
    const size_t chosen = TextMark(log_);
    ClickAt(display, *entry);
    if (WaitForReport(pid, chosen, "activated", "^Öffnen$").empty())
      return "no open dialog on the main screen\n" + kv::test::ReadFile(log_);
    AnswerActiveFileDialog(display, file);
    return {};
  }

  // Opens the pop-up menu of the menu button `button` and clicks its item whose text begins
  // with `item` (a regular expression), where the log names it; false when the menu names no
  // such item.
  bool ChooseMenuItem(pid_t pid, const std::string& display, const QPoint& button, const std::string& item) {
    const size_t mark = TextMark(log_);
    ClickAt(display, button);
    const auto entry = WaitForControl(pid, display, mark, "", item + ".*", "MenuItem", 10000);
    if (!entry) return false;
    ClickAt(display, *entry);
    return true;
  }

  // "Drucken..." of project editing to the PDF target into `pdf`, the print dialog with the
  // printer list open kept in `dialogShot`: each window acted on once the program reports it
  // ready. What went wrong, or empty.
  std::string PrintToPdfFile(pid_t pid, const std::string& display, const Geometry& window,
                               const EditorSkin& skin, const fs::path& pdf, const fs::path& dialogShot) {
    size_t mark = TextMark(log_);
    if (!ChooseMenuItem(pid, display, QPoint(window.x, window.y) + skin.editFileMenu->rect.center(), "Drucken"))
      return "no item \"Drucken...\" in the file menu";
    // The print dialog takes clicks once its loop runs and the X server has mapped it.
    const std::string dialog = WaitForReport(pid, mark, "idle", "^Drucken\\.\\.\\.$", 60000);
    const auto rect = dialog.empty() || !WaitForReportOf(pid, mark, "exposed", dialog, 60000)
                          ? std::nullopt
                          : WindowRect(display, dialog);
    if (!rect) return "no print dialog\n" + kv::test::ReadFile(log_);
    if (!ChoosePdfTarget(display, rect->topLeft(), dialogShot)) return "the printer list stays open";
    mark = TextMark(log_);
    ClickAt(display, rect->topLeft() + QPoint(652, 540));
    if (WaitForReport(pid, mark, "activated", "^Speichern unter$", 60000).empty())
      return "no save dialog of the PDF target\n" + kv::test::ReadFile(log_);
    AnswerActiveFileDialog(display, pdf);
    // A wait for the printout until the file's size holds.
    WaitForFinishedFile(pdf, 60000);
    // The main window does not become active again after printing (the program reports
    // "idle" with no active window once the save dialog and the progress window went), so
    // there is no report to wait for before the next keys: those go to the window under the
    // pointer.
    return {};
  }
};

}  // namespace kv::apptest
