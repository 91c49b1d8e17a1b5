#pragma once
// The photo editor's tools: one static instance per tool id in one tool list, one id
// current at a time. The region tool (id 3) holds the selection that effects and crops
// work on: its shape (0 the whole picture, 1 a rectangle, 2 an ellipse) and rectangle.
#include <vector>

#include "platform/GdiTypes.h"

class CEffTool {
 public:
  // Tool ids.
  enum : int { kSelect = 1, kScroll = 2, kRegion = 3, kZoom = 4, kCrop = 10 };

  explicit CEffTool(int id);
  virtual ~CEffTool();
  CEffTool(const CEffTool&) = delete;
  CEffTool& operator=(const CEffTool&) = delete;

  int GetId() const { return m_nId; }

 private:
  int m_nId;
};

class CEffSelectTool : public CEffTool {
 public:
  CEffSelectTool() : CEffTool(kSelect) {}
};

class CSelRgnTool : public CEffTool {
 public:
  CSelRgnTool() : CEffTool(kRegion) {}

  int GetMode() const { return m_nMode; }
  void SetMode(int mode) { m_nMode = mode; }
  // Mode 0: the whole current picture of the photo project ((0, 0, 0, 0) without one);
  // modes 1 and 2: the selection rectangle; any other mode: (0, 0, 0, 0).
  CRect GetSelectionRect() const;
  // Both stored normalised; the tracking rectangle follows the selection.
  void SetSelectionRect(const CRect& rect);
  void SetPictureBounds(const CRect& rect);
  const CRect& GetPictureBounds() const { return m_pictureBounds; }
  // The outline runs while the picture-editing pane shows.
  void SetTimerActive(bool active) { m_bTimerActive = active; }
  bool IsTimerActive() const { return m_bTimerActive; }
  int GetHandleSize() const { return 2; }

 private:
  int m_nMode = 0;
  CRect m_selection{100, 100, 200, 200};
  CRect m_tracking{100, 100, 200, 200};
  CRect m_pictureBounds;
  bool m_bTimerActive = false;
};

// The first tool of the list with the id; null when none has it.
CEffTool* FindEffTool(int id);
int GetCurrentEffTool();
// Makes the id current. Choosing the crop (10) switches the region tool to a rectangle
// and makes a new crop the pending operation; nothing happens for the current id.
void SetCurrentEffTool(int id);
// The region tool of the list.
CSelRgnTool* GetSelRgnTool();
