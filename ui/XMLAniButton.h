#pragma once
// Animated skinned buttons: a picture from the skin archive that, when clicked, plays
// its frames ("<imagebase>00.bmp", "<imagebase>01.bmp", ...) once and only then posts
// WM_COMMAND to its parent. "<imagebase>H.bmp" is the hover look of the idle button; the
// radio variant shows "<imagebase>D.bmp" while it is its group's chosen button. Missing
// pictures draw nothing; a button without frames draws nothing and posts nothing.
// Deletes its own object after its window.
#include <memory>
#include <string>
#include <vector>

#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "platform/ui/BitmapButton.h"
#include "ui/XMLDibWnd.h"

class CXMLAniButton : public CBitmapButton {
  DECLARE_DYNAMIC(CXMLAniButton)

 public:
  static constexpr unsigned kTimerId = 2;
  // Frames read at most: a damaged "imagecount" must not make the button look up
  // billions of pictures.
  static constexpr int kMaxFrames = 1000;

  CXMLAniButton() = default;
  ~CXMLAniButton() override;

  static CXMLAniButton* CreateFromNode(CWnd* parent, const XmlElement& element);

  void SetImageBase(const std::string& base) { imageBase_ = base; }
  void SetImageCount(int count) { imageCount_ = count; }
  void SetTimerInterval(int ms) { interval_ = ms; }
  void SetSkinNode(const XmlElement& node) { node_ = node; }
  const XmlElement& GetSkinNode() const { return node_; }
  virtual bool LoadImages();
  void StartTimer();
  virtual BOOL ApplyLayoutFunction(const CSize& oldParentSize, const CSize& newParentSize);

  void DrawItem(LPDRAWITEMSTRUCT draw) override;

  size_t GetFrameCount() const { return frames_.size(); }
  size_t GetCurrentFrame() const { return current_; }
  bool IsHover() const { return hover_; }

  // Frame `index` of image base `base`: at least two digits.
  static std::string FrameName(const std::string& base, int index);

 protected:
  static std::unique_ptr<CPictureInfo> LoadSkinPicture(const std::string& name);
  static void DrawPicture(CDC* dc, const CRect& item, const CPictureInfo* picture);
  // Common to both factories: reads the element and creates the window.
  static bool Build(CXMLAniButton* button, CWnd* parent, const XmlElement& element);
  // The step of the radio variant when the sequence ends.
  virtual void OnSequenceEnd() {}

  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
  void PostNcDestroy() override;

  std::string imageBase_;
  int imageCount_ = 0;
  int interval_ = 0;
  std::vector<std::unique_ptr<CPictureInfo>> frames_;  // null entries: missing files
  size_t current_ = 0;
  std::unique_ptr<CPictureInfo> hoverPicture_;
  bool painting_ = false;
  bool tracking_ = false;
  bool hover_ = false;
  bool clicked_ = false;
  XmlElement node_;
};

class CXMLAniRadioButton : public CXMLAniButton, public CXMLRadioGroupMember {
  DECLARE_DYNAMIC(CXMLAniRadioButton)

 public:
  static CXMLAniRadioButton* CreateFromNode(CWnd* parent, const XmlElement& element);

  bool LoadImages() override;
  void SetGroup(CXMLRadioGroupWnd* group) { group_ = group; }
  void SetRadioGroup(CXMLRadioGroupWnd* group) override { SetGroup(group); }
  void SetSelected(int selected) { selected_ = selected ? 1 : 0; }
  int GetSelected() const { return selected_; }
  // False when already selected; otherwise the group selects this button.
  bool Select();
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnSequenceEnd() override { selected_ = 1; }

  std::unique_ptr<CPictureInfo> selectedPicture_;
  CXMLRadioGroupWnd* group_ = nullptr;
  int selected_ = 0;
};

namespace kv {
void RegisterAnimatedButtons();
}  // namespace kv
