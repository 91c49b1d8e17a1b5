// The skin Kolvane ships ("Standard", staged by the build): everything its description
// names is in the archive and decodes, its windows have the sizes the program relies on,
// and the windows, menus and bitmaps built from it lay out, hit-test and draw without a
// single complaint. Its pictures, and the program's icon, are the output of
// tools/draw_default_skin.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/BmpRes.h"
#include "foundation/DrawSurface.h"
#include "foundation/PictureInfo.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/ui/UiTest.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Skin.h"
#include "ui/SkinControls.h"
#include "ui/SkinLayout.h"
#include "ui/SkinMenu.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLDibWnd.h"
#include "ui/XMLAniButton.h"

namespace {

namespace fs = std::filesystem;

// The palette of the drawing program, as the tests see it on screen.
constexpr COLORREF kSelectionBackdrop = RGB(242, 244, 247);
constexpr COLORREF kEditingBackdrop = RGB(221, 226, 232);
constexpr COLORREF kAccent = RGB(30, 155, 215);
constexpr COLORREF kMenuHot = RGB(220, 236, 250);
constexpr COLORREF kMenuLine = RGB(214, 220, 228);

std::string Attr(const XmlElement& e, const char* name) {
  std::string value;
  GetAttribute(e, name, value);
  return value;
}

bool HasAttr(const XmlElement& e, const char* name) {
  std::string value;
  return GetAttribute(e, name, value);
}

int IntAttr(const XmlElement& e, const char* name) {
  int value = -1;
  GetAttributeInt(e, name, value);
  return value;
}

std::vector<XmlElement> Children(const XmlElement& e) {
  std::vector<XmlElement> out;
  XmlCollection children = GetChildren(e);
  for (long i = 0; children && i < GetChildCount(children); ++i) out.push_back(GetChildItem(children, i));
  return out;
}

XmlElement ChildByClass(const XmlElement& parent, const std::string& cls) {
  for (const XmlElement& e : Children(parent))
    if (Attr(e, "class") == cls) return e;
  return {};
}

XmlElement ChildByTag(const XmlElement& parent, const std::string& tag) {
  for (const XmlElement& e : Children(parent))
    if (kv::EqualsNoCase(GetTagName(e), tag)) return e;
  return {};
}

XmlElement ChildById(const XmlElement& parent, int id) {
  for (const XmlElement& e : Children(parent))
    if (IntAttr(e, "id") == id) return e;
  return {};
}

bool IsStretching(const std::string& fn) {
  return fn.find("Stretch") != std::string::npos || fn.find("Center") != std::string::npos;
}

class DefaultSkinTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    kv::RegisterSkinnedControls();
    mgr_.SetSkinDataPath("\\skins");
    mgr_.SetCurrentSkinName("standard");
    ASSERT_TRUE(mgr_.LoadSkins());
    ASSERT_TRUE(mgr_.SelectCurrentSkin());
    skin_ = mgr_.GetCurrentSkin();
    ASSERT_TRUE(skin_->ReadIndexDocument(doc_));
    root_ = GetRootElement(doc_);
    ASSERT_TRUE(root_);
    main_ = ChildByClass(root_, "mainwnd");
    classes_ = ChildByTag(root_, "wndclasses");
    resources_ = ChildByTag(root_, "resources");
    ASSERT_TRUE(main_ && classes_ && resources_);
  }
  void TearDown() override {
    CXMLWndData::SetSkinBitmapFinder(nullptr);
    UiFixture::TearDown();
  }

  // The archive entry as a 24-bit picture; null when it is missing or does not decode.
  std::unique_ptr<CPictureInfo> Picture(const std::string& entry) {
    size_t size = 0;
    kv::GlobalMemory block = skin_->OpenArchiveFile(entry, size);
    if (!block) return nullptr;
    auto picture = std::make_unique<CPictureInfo>();
    if (!picture->SetFromGlobalBmpFile(block, int(size)) || !picture->IsValid() || !picture->Is24Bit()) return nullptr;
    return picture;
  }

  // The skin's named bitmaps, read as the interface manager reads them.
  void LoadBitmaps() {
    for (const XmlElement& e : Children(resources_)) {
      if (!kv::EqualsNoCase(GetTagName(e), "bitmap")) continue;
      auto res = std::make_unique<CBmpRes>(Attr(e, "id"), Attr(e, "base"), Attr(e, "ext"));
      res->Load(skin_->GetResourceSource());
      bitmaps_.push_back(std::move(res));
    }
    CXMLWndData::SetSkinBitmapFinder([this](const std::string& name) -> const CPictureInfo* {
      return FindBmpResPicture(bitmaps_, name);
    });
  }

  CSkinMgr mgr_;
  CSkin* skin_ = nullptr;
  XmlDocument doc_;
  XmlElement root_, main_, classes_, resources_;
  std::vector<std::unique_ptr<CBmpRes>> bitmaps_;
};

// Walks the whole description: every file, resource and layout function it names exists,
// pictures decode at the size they are drawn at, and no picture lies unused in the archive.
TEST_F(DefaultSkinTest, EverythingTheDescriptionNamesIsThere) {
  std::set<std::string> bitmapIds, used;
  for (const XmlElement& e : Children(resources_)) {
    if (!kv::EqualsNoCase(GetTagName(e), "bitmap")) continue;
    const std::string entry = kv::Format("%s.%s", Attr(e, "base").c_str(), Attr(e, "ext").c_str());
    EXPECT_NE(Picture(entry), nullptr) << "bitmap resource " << Attr(e, "id") << ": " << entry;
    bitmapIds.insert(kv::ToLower(Attr(e, "id")));
    used.insert(kv::ToLower(entry));
  }

  int units = 0;
  // `owner` is the nearest element with a size: what a parentsize unit fills.
  std::function<void(const XmlElement&, const XmlElement&, int)> walk = [&](const XmlElement& e,
                                                                            const XmlElement& owner, int zoneIndex) {
    const std::string tag = kv::ToLower(GetTagName(e));
    const bool isUnit = tag == "unit", isSpot = tag == "borderunit";
    if (isUnit || isSpot) {
      ++units;
      const std::string where = tag + " " + Attr(e, "src") + " in " + GetTagName(owner);
      const std::string type = kv::ToLower(Attr(e, "type"));
      const bool parentSize = Attr(e, "parentsize") == "true";
      const int width = IntAttr(e, "width"), height = IntAttr(e, "height");
      if (!parentSize || isSpot) {
        EXPECT_TRUE(HasAttr(e, "left") && HasAttr(e, "top") && width > 0 && height > 0) << where;
        // A name the program does not know leaves the unit where it was drawn.
        EXPECT_NE(kv::FindSkinLayoutFunction(Attr(e, "zonedll"), Attr(e, "zonefn")), nullptr) << where;
      }
      if (isUnit && (type == "" || type == "file" || type == "resource")) {
        std::unique_ptr<CPictureInfo> picture;
        if (type == "resource") {
          EXPECT_TRUE(bitmapIds.count(kv::ToLower(Attr(e, "src")))) << where;
          for (const XmlElement& b : Children(resources_))
            if (kv::EqualsNoCase(Attr(b, "id"), Attr(e, "src")))
              picture = Picture(Attr(b, "base") + "." + Attr(b, "ext"));
        } else {
          picture = Picture(Attr(e, "src"));
          used.insert(kv::ToLower(Attr(e, "src")));
        }
        ASSERT_NE(picture, nullptr) << where;
        // Pictures are drawn stretched with the nearest pixel: one that is not stretched
        // must have the size it is drawn at.
        CSize drawn(width, height);
        if (parentSize) {
          drawn = CSize(IntAttr(owner, "width"), IntAttr(owner, "height"));
          if (kv::EqualsNoCase(GetTagName(owner), "menu") && zoneIndex == CMenuData::kSeparator)
            drawn.cy = IntAttr(owner, "separatorheight");
        }
        if (parentSize || !IsStretching(Attr(e, "zonefn")))
          EXPECT_EQ(CSize(picture->GetWidth(), picture->GetHeight()), drawn) << where;
        else if (Attr(e, "zonefn").find("StretchWidth") == 0)
          EXPECT_EQ(picture->GetHeight(), height) << where;
      }
      if (isUnit && type == "color") EXPECT_FALSE(Attr(e, "src").empty()) << where;
      if (isSpot && !Attr(e, "src").empty()) {
        EXPECT_NE(Picture(Attr(e, "src")), nullptr) << where;
        used.insert(kv::ToLower(Attr(e, "src")));
      }
      return;
    }
    if (HasAttr(e, "layoutfn"))
      EXPECT_NE(kv::FindSkinLayoutFunction(Attr(e, "layoutdll"), Attr(e, "layoutfn")), nullptr)
          << GetTagName(e) << " " << Attr(e, "id");
    // Animated buttons name their frames, hover and selected pictures by a base name.
    if (HasAttr(e, "imagebase")) {
      const std::string base = Attr(e, "imagebase");
      std::vector<std::string> names;
      for (int i = 0; i < IntAttr(e, "imagecount"); ++i) names.push_back(CXMLAniButton::FrameName(base, i));
      names.push_back(base + "H.bmp");
      if (tag == "aniradiobutton") names.push_back(base + "D.bmp");
      for (const std::string& name : names) {
        EXPECT_NE(Picture(name), nullptr) << tag << " " << Attr(e, "id") << ": " << name;
        used.insert(kv::ToLower(name));
      }
    }
    const bool sized = HasAttr(e, "width") && HasAttr(e, "height");
    if (tag == "zones") {
      const std::vector<XmlElement> zones = Children(e);
      for (size_t i = 0; i < zones.size(); ++i) {
        const bool zoneSized = HasAttr(zones[i], "width") && HasAttr(zones[i], "height");
        for (const XmlElement& unit : Children(zones[i])) walk(unit, zoneSized ? zones[i] : owner, int(i));
      }
      return;
    }
    for (const XmlElement& child : Children(e)) walk(child, sized ? e : owner, zoneIndex);
  };
  walk(root_, root_, -1);
  EXPECT_GT(units, 40);

  for (const std::string& name : skin_->GetArchive()->EntryNames()) {
    if (kv::EqualsNoCase(name, "index.xml")) continue;
    EXPECT_TRUE(used.count(kv::ToLower(name))) << name << " is in the archive but named nowhere";
  }
}

// A radio button draws zone 2 when checked and zone 3 when checked under the mouse: the
// button just clicked stays under the mouse, so neither of its checked looks may be one
// of the unchecked looks (zones 0 and 1), or no button of its group shows selected.
TEST_F(DefaultSkinTest, ACheckedRadioButtonUnderTheMouseStillLooksChecked) {
  int radios = 0;
  std::function<void(const XmlElement&)> walk = [&](const XmlElement& e) {
    const std::string tag = kv::ToLower(GetTagName(e));
    if (tag == "radiobutton" || tag == "textradiobutton") {
      std::vector<std::string> looks;
      for (const XmlElement& zone : Children(ChildByTag(e, "ZONES"))) {
        std::string look;
        for (const XmlElement& unit : Children(zone)) look += Attr(unit, "type") + ":" + Attr(unit, "src") + ";";
        looks.push_back(look);
      }
      if (looks.size() >= 4) {
        ++radios;
        for (size_t checked : {2u, 3u})
          for (size_t unchecked : {0u, 1u})
            EXPECT_NE(looks[checked], looks[unchecked])
                << tag << " " << Attr(e, "id") << " \"" << Attr(e, "title") << "\": zone " << checked << " looks like zone "
                << unchecked;
      }
      return;
    }
    for (const XmlElement& child : Children(e)) walk(child);
  };
  walk(root_);
  EXPECT_GT(radios, 8);
}

// The sizes start-up and the main window rely on.
TEST_F(DefaultSkinTest, WindowSizesAndCaptionButtons) {
  EXPECT_EQ(Attr(main_, "class"), "mainwnd");
  EXPECT_GE(IntAttr(main_, "width"), 1024);
  EXPECT_GE(IntAttr(main_, "height"), 768);
  // Every mode is laid out for windows from 800 by 600 up.
  EXPECT_EQ(IntAttr(main_, "minX"), 800);
  EXPECT_EQ(IntAttr(main_, "minY"), 600);
  EXPECT_FALSE(Attr(main_, "title").empty());
  // Two looks: the selection screens and the editors.
  const std::vector<XmlElement> zones = Children(ChildByTag(main_, "ZONES"));
  ASSERT_EQ(zones.size(), 2u);
  for (const XmlElement& zone : zones) {
    EXPECT_EQ(IntAttr(zone, "width"), IntAttr(main_, "width"));
    EXPECT_EQ(IntAttr(zone, "height"), IntAttr(main_, "height"));
  }

  // Minimise, maximise, restore (in maximise's place, hidden at first) and close, in
  // the title bar at the right edge, with a look for each button state.
  const int width = IntAttr(main_, "width");
  struct Expected {
    int id;
    bool visible;
    int rightGap;
  };
  for (const Expected& x : {Expected{1003, true, 92}, Expected{1005, true, 46}, Expected{1002, false, 46},
                            Expected{1001, true, 0}}) {
    XmlElement b = ChildById(main_, x.id);
    ASSERT_TRUE(b) << x.id;
    EXPECT_TRUE(kv::EqualsNoCase(GetTagName(b), "bmpbutton")) << x.id;
    EXPECT_EQ(Attr(b, "visible") != "false", x.visible) << x.id;
    EXPECT_EQ(IntAttr(b, "top"), 0) << x.id;
    EXPECT_EQ(IntAttr(b, "left") + IntAttr(b, "width") + x.rightGap, width) << x.id;
    EXPECT_EQ(Attr(b, "layoutfn"), "AnchorRight") << x.id;
    EXPECT_EQ(Children(ChildByTag(b, "ZONES")).size(), 4u) << x.id;
    EXPECT_FALSE(Attr(b, "tooltip").empty()) << x.id;
  }

  // The splash: a custom class the interface manager knows, smaller than the screen the
  // program requires.
  XmlElement splash = ChildByClass(classes_, "splashwnd");
  ASSERT_TRUE(splash);
  EXPECT_TRUE(kv::EqualsNoCase(Attr(splash, "type"), "custom"));
  EXPECT_EQ(IntAttr(splash, "width"), 560);
  EXPECT_EQ(IntAttr(splash, "height"), 340);

  // The menu look the skinned menu buttons name.
  bool menu = false;
  for (const XmlElement& e : Children(resources_))
    if (kv::EqualsNoCase(GetTagName(e), "menu") && kv::EqualsNoCase(Attr(e, "id"), "standard")) menu = true;
  EXPECT_TRUE(menu);
}

TEST_F(DefaultSkinTest, MainWindowLaysOutHitTestsAndDraws) {
  kv::MessageRecorder messages;
  LoadBitmaps();
  auto* wnd = new CXMLDibWnd;
  wnd->SetSkinNode(main_);
  wnd->SetSize(IntAttr(main_, "width"), IntAttr(main_, "height"));
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "Kolvane", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0));
  ASSERT_EQ(wnd->GetZoneCount(), 2u);
  for (int id : {1001, 1002, 1003, 1005}) ASSERT_NE(wnd->FindChildById(id), nullptr) << id;
  EXPECT_FALSE(wnd->FindChildById(1002)->IsWindowVisible());
  EXPECT_TRUE(wnd->FindChildById(1005)->IsWindowVisible());

  // A larger window: the caption buttons stay at the right edge, the grip in the corner.
  wnd->MoveWindow(0, 0, 1280, 800, TRUE);
  kv::uitest::Pump();
  auto childRect = [&](int id) {
    CRect r;
    wnd->FindChildById(id)->GetWindowRect(&r);
    wnd->ScreenToClient(&r);
    return r;
  };
  EXPECT_EQ(childRect(1001), CRect(1234, 0, 1280, 40));
  EXPECT_EQ(childRect(1005), CRect(1188, 0, 1234, 40));
  EXPECT_EQ(childRect(1003), CRect(1142, 0, 1188, 40));
  EXPECT_FALSE(wnd->FindChildById(1002)->IsWindowVisible());

  auto hit = [&](CPoint client) {
    CPoint s = kv::uitest::ToScreen(wnd, client);
    return int(wnd->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y)));
  };
  EXPECT_EQ(hit(CPoint(600, 20)), HTCAPTION);  // the title bar moves the window
  EXPECT_EQ(hit(CPoint(1275, 795)), HTBOTTOMRIGHT);
  EXPECT_EQ(hit(CPoint(640, 798)), HTBOTTOM);
  EXPECT_EQ(hit(CPoint(640, 400)), HTERROR);  // the work area does not
  EXPECT_EQ(hit(CPoint(640, 780)), HTERROR);

  wnd->Invalidate(FALSE);
  kv::uitest::Pump();
  kv::uitest::Picture picture = kv::uitest::Grab(wnd);
  ASSERT_TRUE(picture.Valid());
  SavePicture(wnd, "DefaultSkinMainWindow");
  EXPECT_EQ(picture.At(640, 400), kSelectionBackdrop);
  EXPECT_EQ(picture.At(1100, 41), kAccent);  // the line under the title bar, stretched
  EXPECT_LT(GetRValue(picture.At(700, 20)), 60);  // a dark title bar
  EXPECT_NE(picture.At(1270, 790), kSelectionBackdrop);  // status bar and grip at the bottom
  // Maximise, not restore, shows beside close: the corner of its square is drawn.
  EXPECT_GT(GetRValue(picture.At(1188 + 18, 15)), 150);
  EXPECT_LT(GetRValue(picture.At(1188 + 18, 15 + 10)), 150);  // below the square
  // The title bar's logo is the skin's named bitmap.
  const COLORREF logo = picture.At(12, 20);
  EXPECT_GT(GetRValue(logo) + GetGValue(logo) + GetBValue(logo), 200) << std::hex << logo;

  // The editors' look.
  wnd->SelectZone(1, false);
  wnd->ResizeZones(1280, 800);
  wnd->Invalidate(FALSE);
  kv::uitest::Pump();
  picture = kv::uitest::Grab(wnd);
  EXPECT_EQ(picture.At(640, 400), kEditingBackdrop);
  EXPECT_EQ(picture.At(1100, 41), kAccent);

  wnd->DestroyWindow();
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

TEST_F(DefaultSkinTest, SplashHasRoundedCornersAndDraws) {
  kv::MessageRecorder messages;
  XmlElement node = ChildByClass(classes_, "splashwnd");
  auto* wnd = new CXMLDibWnd;
  wnd->SetSkinNode(node);
  wnd->SetSize(IntAttr(node, "width"), IntAttr(node, "height"));
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(100, 100, 660, 440), nullptr, 0));
  kv::uitest::Pump();
  ASSERT_NE(wnd->GetZoneRegion(), nullptr);
  for (CPoint outside : {CPoint(0, 0), CPoint(559, 0), CPoint(0, 339), CPoint(559, 339)})
    EXPECT_FALSE(wnd->GetZoneRegion()->PtInRegion(outside.x, outside.y)) << outside.x << "," << outside.y;
  for (CPoint inside : {CPoint(280, 170), CPoint(14, 0), CPoint(0, 170), CPoint(545, 339)})
    EXPECT_TRUE(wnd->GetZoneRegion()->PtInRegion(inside.x, inside.y)) << inside.x << "," << inside.y;
  wnd->Invalidate(FALSE);
  kv::uitest::Pump();
  const kv::uitest::Picture picture = kv::uitest::Grab(wnd);
  ASSERT_TRUE(picture.Valid());
  SavePicture(wnd, "DefaultSkinSplash");
  // No magenta inside the window.
  for (int y = 0; y < picture.height; y += 7)
    for (int x = 0; x < picture.width; x += 7)
      if (wnd->GetZoneRegion()->PtInRegion(x, y)) ASSERT_NE(picture.At(x, y), RGB(255, 0, 255)) << x << "," << y;
  wnd->DestroyWindow();
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

TEST_F(DefaultSkinTest, MenuLookDrawsEachItemState) {
  XmlElement node;
  for (const XmlElement& e : Children(resources_))
    if (kv::EqualsNoCase(GetTagName(e), "menu")) node = e;
  ASSERT_TRUE(node);
  CMenuData look;
  look.SetSkinNode(node);
  look.Load();
  ASSERT_EQ(look.GetZoneCount(), 5u);
  ASSERT_EQ(look.width, 220);
  ASSERT_EQ(look.ItemHeight(false), 26);
  ASSERT_EQ(look.ItemHeight(true), 9);

  // Items as wide as a long menu text: the looks stretch along.
  struct Item {
    bool separator, checked, hot;
    int top, height;
  };
  const Item items[] = {{false, false, false, 0, 26}, {false, false, true, 26, 26}, {true, false, false, 52, 9},
                        {false, true, false, 61, 26}, {false, true, true, 87, 26}};
  kv::pic::DrawSurface s;
  ASSERT_TRUE(s.Create(260, 113));
  s.Fill(RGB(0, 0, 0));
  for (const Item& i : items)
    look.DrawItemBackground(&s.Dc(), CRect(0, i.top, 260, i.top + i.height), i.separator, i.checked, i.hot);
  CDC& dc = s.Dc();
  EXPECT_EQ(dc.GetPixel(150, 13), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(259, 13), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(150, 39), kMenuHot);
  EXPECT_EQ(dc.GetPixel(1, 39), kAccent);  // the highlighted item's bar
  EXPECT_EQ(dc.GetPixel(150, 56), kMenuLine);
  EXPECT_EQ(dc.GetPixel(2, 56), RGB(255, 255, 255));  // the line keeps its margin
  EXPECT_EQ(dc.GetPixel(150, 74), RGB(255, 255, 255));
  // The check mark sits before the text, which starts 15 pixels in.
  int tick = 0;
  for (int y = 61; y < 87; ++y)
    for (int x = 0; x < 15; ++x) tick += dc.GetPixel(x, y) != RGB(255, 255, 255);
  EXPECT_GT(tick, 10);
  EXPECT_EQ(dc.GetPixel(150, 100), kMenuHot);
}

// A fresh user's first start finds this skin through the shipped default settings.
TEST_F(DefaultSkinTest, ShippedDefaultSettingsSelectIt) {
  const fs::path ini = kv::test::BinDir() / "DefaultSettings.ini";
  ASSERT_TRUE(fs::exists(ini));
  std::map<std::string, std::string> values;
  std::string section;
  std::string text = kv::test::ReadFile(ini);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') section = line;
    const size_t eq = line.find('=');
    if (section == "[Settings]" && eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  ASSERT_TRUE(values.count("SkinDataPath") && values.count("CurrentSkin"));
  CSkinMgr mgr;
  mgr.SetSkinDataPath(kv::ToLower(values["SkinDataPath"]));
  mgr.SetCurrentSkinName(kv::ToLower(values["CurrentSkin"]));
  ASSERT_TRUE(mgr.LoadSkins());
  ASSERT_TRUE(mgr.SelectCurrentSkin());
  EXPECT_EQ(mgr.GetCurrentSkin()->GetPath(), skin_->GetPath());
}

// The committed pictures are what the drawing program makes of the committed program.
TEST_F(DefaultSkinTest, PicturesAreTheDrawingProgramsOutput) {
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  int status = -1;
  kv::test::RunCommand(python + " -c 'import PIL' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "Python with PIL is missing (tools/setup.sh installs it)";
  if (!fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    GTEST_SKIP() << "the DejaVu typeface is missing (tools/setup.sh installs it)";
  kv::test::TempDir out;
  const std::string script = (kv::test::SourceDir() / "tools" / "draw_default_skin.py").string();
  kv::test::RunCommand(kv::test::FillInPaths(python + " 'SRC' 'DST/skin' 'DST/res' 2>&1", script, out.Path().string()),
                       &status);
  ASSERT_EQ(status, 0);

  // The program's icon, with its transparency: the same tolerance as below, per channel.
  const char* const compareIcons = R"(import sys
from PIL import Image
a, b = (Image.open(f).convert("RGBA") for f in sys.argv[1:3])
if a.size != b.size:
    sys.exit("size %s, committed %s" % (a.size, b.size))
differ = sum(abs(x - y) > 24 for p, q in zip(a.getdata(), b.getdata()) for x, y in zip(p, q))
sys.exit(0 if differ * 100 <= a.width * a.height * 4 else "%d channel values differ" % differ))";
  kv::test::WriteFile(out / "compare.py", compareIcons);
  fs::copy_file(kv::test::SourceDir() / "data" / "res" / "ICON_APP.png", out / "committed.png");
  const std::string said = kv::test::RunCommand(
      kv::test::FillInPaths(python + " 'SRC' 'DST/res/ICON_APP.png' 'DST/committed.png' 2>&1",
                            (out / "compare.py").string(), out.Path().string()),
      &status);
  EXPECT_EQ(status, 0) << "ICON_APP.png: the committed picture is not the program's output: " << said;

  const fs::path committed = kv::test::SourceDir() / "data" / "Skins" / "Standard.zip";
  std::set<std::string> made, kept;
  for (const auto& e : fs::directory_iterator(out / "skin")) made.insert(e.path().filename().string());
  for (const auto& e : fs::directory_iterator(committed))
    if (e.path().extension() == ".bmp") kept.insert(e.path().filename().string());
  EXPECT_EQ(made, kept);
  for (const std::string& name : made) {
    if (!kept.count(name)) continue;
    CPictureInfo a, b;
    const std::string fa = kv::test::ReadFile(out / "skin" / name), fb = kv::test::ReadFile(committed / name);
    ASSERT_TRUE(a.SetFromGlobalBmpFile(kv::GlobalMemory::CopyOf(fa), int(fa.size()))) << name;
    ASSERT_TRUE(b.SetFromGlobalBmpFile(kv::GlobalMemory::CopyOf(fb), int(fb.size()))) << name;
    ASSERT_EQ(CSize(a.GetWidth(), a.GetHeight()), CSize(b.GetWidth(), b.GetHeight())) << name;
    // Text may be rendered a shade differently by another typeface build; shapes may not.
    const uint8_t* pa = a.GetBits();
    const uint8_t* pb = b.GetBits();
    const size_t bytes = size_t(a.GetBytesPerLine()) * size_t(a.GetHeight());
    size_t differ = 0;
    for (size_t i = 0; i < bytes; ++i) differ += std::abs(int(pa[i]) - int(pb[i])) > 24;
    EXPECT_LE(differ * 100, bytes) << name << ": the committed picture is not the program's output";
  }
}

}  // namespace
