#pragma once
// The thumb of the plain slider window: a button that travels horizontally along its host
// and draws itself with a drop shadow over the host's background. Its picture is the
// bitmap resource base name + "U", twice as wide as the thumb: the left half is the shape
// mask (blue channel 0: the thumb's own colour, 128 or 132: shadow, anything else: the
// background shows), the right half the colours (black where the thumb is transparent or
// in shadow).
//
// While dragged it posts WM_VSCROLL (value, thumb window) to the host's parent.
#include <cstdint>
#include <vector>

#include "platform/ui/BitmapButton.h"
#include "ui/SliderThumbRange.h"

// What the thumb needs of its host: the picture it draws over.
class CSliderButtonHost {
 public:
  virtual ~CSliderButtonHost() = default;
  // The host's background in its client coordinates; null when it has none.
  virtual CDC* GetBackgroundDC() = 0;
};

class CSliderButton : public CBitmapButton {
  DECLARE_DYNAMIC(CSliderButton)

 public:
  // The shadow takes this much off each channel of the background.
  static constexpr int kShadowDepth = 30;

  // Loads base name + "U" and prepares the drawing; true also when the picture is missing
  // (the thumb then shows the background alone).
  bool LoadFromName(const std::string& baseName);
  void SetPixelRange(int minimum, int maximum) {
    range_.pixelMin = minimum;
    range_.pixelMax = maximum;
  }
  void SetRange(int minimum, int maximum);
  void SetPos(int value);
  int GetPos() const { return pos_; }
  int GetLeadingEdge() const;
  // The thumb over a background: shape mask and colour half applied (pixels 0x00BBGGRR,
  // rows top-down, the thumb's client size).
  void Compose(std::vector<uint32_t>& pixels, int width, int height) const;

  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnDestroy() override;

 private:
  bool MoveEdgeTo(int edge);
  void Notify();

  kv::SliderThumbRange range_;
  int pos_ = 0;
  CPoint dragStart_;
  bool dragging_ = false;
  // The picture as read at loading: mask blue values and colours, both thumb-sized.
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  std::vector<uint8_t> mask_;
  std::vector<uint32_t> colors_;
};
