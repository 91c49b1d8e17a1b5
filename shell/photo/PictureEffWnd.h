#pragma once
// The effect strip of picture editing (skin class "pictureefflistwnd"): the effect chosen
// in the effect list shown on a small copy of the photo at ten strengths, one tile each
// (skin class "pictureeffwnd"), or the five eye colours of the red-eye effect. Clicking a
// tile previews the effect at that strength or colour on the photo and moves the strength
// slider there. Four buttons page through the tiles.
#include <memory>
#include <vector>

#include "ui/XMLDibWnd.h"

class CEffect;
class CPictureInfo;
class CPictureEffContainerWnd;

// One tile: the skin, the preview picture in the inner rectangle, a red frame when chosen.
class CPictureEffectWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CPictureEffectWnd)

 public:
  CPictureEffectWnd();
  ~CPictureEffectWnd() override;

  // The strength, or for the red-eye effect the eye colour as its RGB value.
  void SetValue(float value) { value_ = value; }
  float GetValue() const { return value_; }
  // Takes the picture over; the previous one is deleted.
  void SetPicture(std::unique_ptr<CPictureInfo> picture);
  CPictureInfo* GetPicture() const { return picture_.get(); }
  void SetSelected(bool selected) { selected_ = selected; }
  bool IsSelected() const { return selected_; }
  const CRect& GetInnerRect() const { return inner_; }
  bool IsHovered() const { return hover_; }
  // Draws the whole tile into a context (what painting does).
  void DrawTile(CDC* dc);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;

 private:
  float value_ = 0.0f;
  bool selected_ = false;
  std::unique_ptr<CPictureInfo> picture_;
  CRect inner_;
  bool tracking_ = false;
  bool hover_ = false;
};

// The tiles in one row, paged.
class CPictureEffContainerWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CPictureEffContainerWnd)

 public:
  static constexpr int kTileGap = 5;
  static constexpr int kPreviewSide = 100;
  static constexpr int kTileIdBase = 1000;
  // Bits of the paging mask: first, previous, next, last.
  enum : unsigned { kFirst = 1, kPrev = 2, kNext = 4, kLast = 8 };

  // Replaces the tiles by those of the effect on the picture; none without a picture or
  // for an effect without a strength range. The effect itself is left as it was: the
  // previews are made with a copy of it.
  void Fill(CEffect* effect, const CPictureInfo* picture);
  // Chooses the tile and previews its strength or colour on the photo.
  void SelectTile(CPictureEffectWnd* tile);
  // Places the tiles of the current page; the paging mask.
  unsigned Layout();
  unsigned FirstPage();
  unsigned PreviousPage();
  unsigned NextPage();
  unsigned LastPage();

  const std::vector<CPictureEffectWnd*>& GetTiles() const { return tiles_; }
  CPictureEffectWnd* GetSelectedTile() const { return selected_; }
  int GetTilesPerPage() const { return perPage_; }
  int GetLeftOffset() const { return leftOffset_; }
  int GetFirstVisible() const { return firstVisible_; }

  // The ten strengths of a range: min + (max - min) * i / 9 in whole numbers.
  static std::vector<int> StrengthSteps(int minimum, int maximum);
  // The eye colours offered for the red-eye effect, in tile order.
  static const std::vector<COLORREF>& EyeColors();

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;

 private:
  // A new tile as a child with that control id; null when the skin lacks the class or the
  // window cannot be made.
  CPictureEffectWnd* MakeTile(float value, std::unique_ptr<CPictureInfo> picture, const char* name, int id);
  void DestroyTiles();
  int TileSpan() const { return tileSize_.cx + kTileGap; }
  int Columns() const;

  std::vector<CPictureEffectWnd*> tiles_;  // the windows delete themselves
  CSize tileSize_{63, 63};
  int perPage_ = 1;
  int leftOffset_ = 0;
  int topOffset_ = 5;
  int firstVisible_ = 1;
  CPictureEffectWnd* selected_ = nullptr;
};

// The strip: the tile row and its page buttons.
class CPictureEffFrameWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CPictureEffFrameWnd)

 public:
  enum : int { kBtnFirst = 3001, kBtnPrev = 3002, kBtnNext = 3003, kBtnLast = 3004 };

  // The effect whose tiles are shown (not owned: the pending effect of picture editing)
  // and the photo they are made from; null for both empties the strip.
  void SetEffect(CEffect* effect, const CPictureInfo* picture);
  CEffect* GetEffect() const { return effect_; }
  CPictureEffContainerWnd* GetContainer() const;
  void UpdatePageButtons(unsigned mask);
  CWnd* CreateWindowFromNode(const XmlElement& element) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;

 private:
  CEffect* effect_ = nullptr;
};
