// The output tests open windows (the progress window, settings and page-setup dialogs)
// and draw with fonts and printers: as in the program, the widget application object is
// made first, whichever test of a shard runs first.
#include <gtest/gtest.h>

#include "platform/ui/Wnd.h"

namespace {

class OutputUiApplication : public testing::Environment {
 public:
  void SetUp() override { kv::EnsureUiApplication(); }
};

testing::Environment* const kOutputUiApplication = testing::AddGlobalTestEnvironment(new OutputUiApplication);

}  // namespace
