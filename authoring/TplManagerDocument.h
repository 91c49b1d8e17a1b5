#pragma once
// The document of the authoring managers' frames (templates and occasions): it holds no
// data of its own; the managers show the object manager's catalogue.
#include "platform/ui/FrameWnd.h"

class CTplManagerDocument : public CDocument {
  DECLARE_DYNCREATE(CTplManagerDocument)
};
