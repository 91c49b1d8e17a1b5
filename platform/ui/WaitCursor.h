#pragma once
// The wait cursor for the length of a piece of work the user waits for (the class
// library's CWaitCursor): shown at once, before the work begins, and the cursor from
// before put back when the object goes.
#include "platform/ui/Wnd.h"

class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  HCURSOR previous_;
};
