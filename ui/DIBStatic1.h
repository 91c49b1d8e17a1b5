#pragma once
// The file browser's picture preview: shows the picture of a file scaled to fit inside
// a one-pixel frame, or a cross when there is none. It keeps the picture no larger than
// its area.
#include <atomic>
#include <memory>
#include <string>

#include "platform/ui/Static.h"

class CDC;
class CPictureInfo;

class CDIBStatic1 : public CStatic {
  DECLARE_DYNAMIC(CDIBStatic1)

 public:
  CDIBStatic1();
  ~CDIBStatic1() override;

  // Loads the file through the picture plug-ins and shows it; a file no plug-in reads
  // leaves no picture. True when a picture was loaded.
  bool LoadPicture(const std::string& path);
  // The picture of a file as the preview keeps it: made only as large as `area` (inside
  // the frame) needs, never larger than the file's own. May run on any thread; `stop`,
  // raised, ends it with nothing.
  static std::unique_ptr<CPictureInfo> PictureFor(const std::string& path, const CSize& area,
                                                  const std::atomic<bool>* stop = nullptr);
  // Shows a picture made by PictureFor (none: the cross).
  void ShowPicture(std::unique_ptr<CPictureInfo> picture);
  // The area inside the frame.
  CSize Area() const;
  // Draws the picture, or the empty mark, into the control now.
  void Redraw();
  const CPictureInfo* GetPicture() const { return m_pPicture.get(); }
  // Where the picture goes in an area of `area` (inside the frame).
  static CRect PictureRect(const CRect& area, int width, int height);

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void DrawInto(CDC* dc);

  std::unique_ptr<CPictureInfo> m_pPicture;
};
