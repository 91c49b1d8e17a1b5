#pragma once
// The file browser's picture preview: shows the picture of a file scaled to fit inside
// a one-pixel frame, or a cross when there is none.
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
