/*
 * Turns the side's calls into strings in one vector that objects and services share, so a test can
 * compare the order of both kinds of call at once. CLoggedObj writes its name, with a suffix where
 * the call was not Draw, and keeps the last arguments in public fields. LoggingServices recognizes
 * these objects by a cast and takes its answers from their fields or its own, which tests set
 * directly. It has to exist before the side draws, and the vector must still be there for every
 * logged call.
 */
#pragma once
// Helpers of the side drawing tests: a memory bitmap to draw into, page objects that log
// how the side calls them and pass for any object kind, and drawing services that answer
// for those objects as the kinds' own subsystems will.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/XmlSheet.h"
#include "document/XmlSheetDraw.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"

namespace kv::test {

// A COLORREF holds red in its lowest byte, then green, then blue, so 0x0000FF is red and 0x00FFFF,
// red plus green, is yellow.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kYellow = 0x00FFFF;

// A memory bitmap, white at first.
class Canvas {
 public:
  Canvas(int width, int height) {
    dc_.CreateCompatibleDC(nullptr);
    bitmap_.CreateCompatibleBitmap(&dc_, width, height);
    dc_.SelectObject(&bitmap_);
    // Filled after the bitmap is selected, since the fill goes to the selected bitmap. Tests count
    // on white for pixels that were not drawn to.
    const RECT all{0, 0, width, height};
    dc_.FillSolidRect(&all, kWhite);
  }
  CDC* Dc() { return &dc_; }
  // Reads a device pixel whatever mapping is in force: with a window origin of (3, 4), asking for
  // (2, 2) unchanged would look at (-1, -2). Pending output is flushed first, and the caller's
  // mapping is restored so that reading does not disturb later checks of it.
  COLORREF At(int x, int y) {
    dc_.Flush();
    const int saved = dc_.SaveDC();
    dc_.SetMapMode(MM_TEXT);
    dc_.SetWindowOrg(0, 0);
    dc_.SetViewportOrg(0, 0);
    const COLORREF c = dc_.GetPixel(x, y);
    dc_.RestoreDC(saved);
    return c;
  }

 private:
  CDC dc_;
  CBitmap bitmap_;
};

// Fill and line get the same colour, so a pixel on the border cannot show a third one. The kind is
// CDrawRect's own shape constant, not a SideObjectKind.
inline std::unique_ptr<CDrawRect> Shape(int kind, const CRect& rect, COLORREF color) {
  auto shape = std::make_unique<CDrawRect>(rect);
  shape->SetKind(kind);
  shape->SetFillColor(color);
  shape->SetLineColor(color);
  return shape;
}

inline std::unique_ptr<CDrawPoly> Triangle(const CPoint& a, const CPoint& b, const CPoint& c, COLORREF color) {
  auto poly = std::make_unique<CDrawPoly>();
  for (const CPoint& p : {a, b, c}) poly->AddPoint(p, nullptr);
  poly->SetFillColor(color);
  poly->SetLineColor(color);
  return poly;
}

// An object of any kind that writes each call of the side into a shared log and paints
// its frame in its colour when it is drawn.
class CLoggedObj : public CDrawObj {
 public:
  // The kind is whatever the test claims, and the side learns it through LoggingServices. The log
  // is borrowed.
  CLoggedObj(std::string name, kv::SideObjectKind kind, const CRect& rect, std::vector<std::string>* log)
      : CDrawObj(rect), name_(std::move(name)), kind_(kind), log_(log) {}

  // Fills the whole frame, not just the clip, which is recorded for the test instead. A copy is
  // normalized so that reversed frames paint too while the object's own frame stays reversed. With
  // the default colour the call is logged but nothing is painted.
  void Draw(CDC* dc, const CRect& clip, bool) override {
    log_->push_back(name_);
    lastClip = clip;
    if (color != CLR_INVALID) {
      CBrush brush(color);
      CRect r = m_rect;
      r.NormalizeRect();
      dc->FillRect(&r, &brush);
    }
  }
  // Paints nothing; drawSucceeds lets a test play a picture that fails to draw.
  bool DrawInClip(const CRect& clip, CDC* dc) override {
    log_->push_back(name_ + ":inclip");
    lastClip = clip;
    return drawSucceeds;
  }
  void DrawDottedOutline(CDC*) override { log_->push_back(name_ + ":outline"); }
  // Keeps the frame as it is during the call, because the side moves the object for the scaling
  // and back afterwards; GetRect would later give only the restored one.
  void Scale(CDC*, float sx, float sy) override {
    log_->push_back(name_ + ":scale");
    scaledRect = m_rect;
    scaleX = sx;
    scaleY = sy;
  }
  std::unique_ptr<CDrawObj> Clone() const override {
    // The apostrophe tells a copy's log entries from the original's. Name, kind and log go through
    // the constructor and the base state through CopyFrom; the test fields, such as color and
    // members, start at their defaults.
    auto copy = std::make_unique<CLoggedObj>(name_ + "'", kind_, m_rect, log_);
    copy->CopyFrom(this);
    if (m_pSheet) copy->AttachToSheet(m_pSheet);
    return copy;
  }

  const std::string& Name() const { return name_; }
  kv::SideObjectKind Kind() const { return kind_; }

  COLORREF color = CLR_INVALID;
  bool drawSucceeds = true;
  bool ready = true;           // pictures and cliparts
  bool wizard = false;         // cliparts
  bool wizardMark = true;      // cliparts
  bool framed = false;         // sudokus
  COLORREF textColor = 0;      // single-line texts
  std::string face = "Arial";  // single-line texts
  std::vector<CDrawObj*> members;  // groups (not owned)
  CRect lastClip;
  CRect scaledRect;
  float scaleX = 0, scaleY = 0;

 private:
  std::string name_;
  kv::SideObjectKind kind_;
  std::vector<std::string>* log_;
};

// Answers for logged objects; other objects by their class names.
class LoggingServices : public kv::SideDrawServices {
 public:
  // Installs itself globally, and the destructor leaves no services installed rather than the
  // previous ones. Two of them must therefore not overlap; tests use one local object.
  explicit LoggingServices(std::vector<std::string>* log) : log_(log) { kv::SetSideDrawServices(this); }
  ~LoggingServices() override { kv::SetSideDrawServices(nullptr); }

  kv::SideObjectKind GetKind(const CDrawObj& object) override {
    if (const auto* logged = dynamic_cast<const CLoggedObj*>(&object)) return logged->Kind();
    return kv::KindOfByClassName(object);
  }
  // Logged before the failure check, so a refused background still shows up. Success fills the
  // clip, not the page, with yellow; failure leaves the canvas untouched.
  bool DrawBackgroundImage(CDrawObj& background, CDC* dc, const CRect& page, const CRect& clip) override {
    log_->push_back("background");
    backgroundPage = page;
    backgroundClip = clip;
    if (!backgroundDraws) return false;
    CBrush brush(kYellow);
    dc->FillRect(&clip, &brush);
    return true;
  }
  const CTransPicture* GetFramePicture(CObject&) override { return framePicture.get(); }
  bool IsFrameDataLoaded(const CObject&) override { return frameLoaded; }
  void DrawPictureFullResolution(CDrawObj& picture, CDC*, const CRect&) override {
    log_->push_back(Name(picture) + ":full");
  }
  bool IsReady(const CDrawObj& object) override { return Logged(object) ? Logged(object)->ready : true; }
  bool IsWizardObject(const CDrawObj& clipart) override { return Logged(clipart) && Logged(clipart)->wizard; }
  // Returns the former state so that the caller can put it back, and logs even if the state stays
  // the same.
  bool SetShowWizardMark(CDrawObj& clipart, bool show) override {
    auto* logged = Logged(clipart);
    if (!logged) return false;
    const bool previous = logged->wizardMark;
    logged->wizardMark = show;
    log_->push_back(logged->Name() + (show ? ":mark on" : ":mark off"));
    return previous;
  }
  // The item is compared by address. As expectedItem is null at first, a null item counts as the
  // expected one until a test sets it.
  void DrawClipartWithItem(CDrawObj& clipart, CObject* item, CDC*, const CRect&) override {
    log_->push_back(Name(clipart) + (item == expectedItem ? ":with item" : ":with other item"));
  }
  std::vector<CDrawObj*> GetGroupMembers(CDrawObj& group) override {
    return Logged(group) ? Logged(group)->members : std::vector<CDrawObj*>{};
  }
  bool SudokuHasFrameOrBackground(const CDrawObj& sudoku) override { return Logged(sudoku) && Logged(sudoku)->framed; }
  std::unique_ptr<CDrawObj> CloneUserDataForSheet(const CDrawObj& userData, CXmlSheet* sheet) override {
    // Logged under the original's name. The sheet passed in is not used: a cloned CLoggedObj is
    // attached to the original's sheet, if there is one.
    log_->push_back(Name(userData) + ":clone for sheet");
    return userData.Clone();
  }
  // For objects of other classes the outputs are left alone and false is returned.
  bool GetTextColorAndFace(const CDrawObj& object, COLORREF& color, std::string& face) override {
    if (!Logged(object)) return false;
    color = Logged(object)->textColor;
    face = Logged(object)->face;
    return true;
  }
  void SetTextColorAndFace(CDrawObj& object, COLORREF color, const std::string& face) override {
    auto* logged = Logged(object);
    logged->textColor = color;
    logged->face = face;
    logged->SetFillColor(color);  // marks the side modified, as the real setters do
    // The entry holds the new face, so a switch and its reversal read as "user:Courier" and
    // "user:Arial".
    log_->push_back(logged->Name() + ":" + face);
  }

  bool backgroundDraws = true;
  CRect backgroundPage, backgroundClip;
  std::unique_ptr<CTransPicture> framePicture;
  bool frameLoaded = true;
  CObject* expectedItem = nullptr;

 private:
  // The interface often passes const objects, but mark and text have to be changed, hence the
  // cast. Gives null for other classes.
  static CLoggedObj* Logged(const CDrawObj& object) {
    return dynamic_cast<CLoggedObj*>(const_cast<CDrawObj*>(&object));
  }
  static std::string Name(const CDrawObj& object) { return Logged(object) ? Logged(object)->Name() : "?"; }
  std::vector<std::string>* log_;
};

// A frame picture that covers the page in one colour: image in the colour, mask white.
inline std::unique_ptr<CTransPicture> SolidFramePicture(COLORREF color) {
  auto picture = std::make_unique<CTransPicture>();
  // Four by four pixels are enough, as stretching a single colour over the page does not change
  // it.
  picture->m_pImage = CPictureInfo::CreateFilled(CSize(4, 4), color, 24);
  picture->m_pMask = CPictureInfo::CreateFilled(CSize(4, 4), 0xFFFFFF, 24);
  return picture;
}

}  // namespace kv::test
