#pragma once
// Preview of the thumbnail size or spacing in the file browser's settings dialog: one
// sample box that grows with the value (mode 1) or four sample squares whose gaps grow
// with it (mode 2), each showing the 100 x 100 sample picture stretched.
#include <memory>

#include "platform/ui/Static.h"

class CBitmap;
class CDC;

class CStaticThmbSize : public CStatic {
  DECLARE_DYNAMIC(CStaticThmbSize)

 public:
  CStaticThmbSize();
  ~CStaticThmbSize() override;

  // Values below 1 are stored as 0.
  void SetHorzValue(int value);
  void SetHorzMax(int value);
  void SetVertValue(int value);
  void SetVertMax(int value);
  // 1 = one thumbnail (size), 2 = four thumbnails (spacing).
  void SetMode(int mode);
  // Loads the sample picture (bitmap 6008) into a memory context; always TRUE.
  BOOL LoadPattern();

 protected:
  void OnPaint() override;
  void OnDestroy() override;

 private:
  void DrawSample(CDC* dc, int x, int y, int width, int height);
  void FreePattern();

  int m_nMode = 1;
  int m_nHorzValue = 0;
  int m_nHorzMax = 0;
  int m_nVertValue = 0;
  int m_nVertMax = 0;
  CBitmap* m_pOldPatternBitmap = nullptr;
  std::unique_ptr<CBitmap> m_pPatternBitmap;
  std::unique_ptr<CDC> m_pPatternDC;
};
