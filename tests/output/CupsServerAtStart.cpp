// The print library keeps the first scheduler a thread talks to. Tests that list the
// printers before any private scheduler runs would otherwise tie the program to the
// machine's own scheduler, and a later test's private queue would never be found: from the
// start, the program talks to the socket its private schedulers listen on.
#include <cstdlib>

#include "tests/output/PrivateScheduler.h"

namespace {

const bool kCupsServerSet = [] {
  ::setenv("CUPS_SERVER", kv::test::PrivateScheduler::Socket().c_str(), 1);
  return true;
}();

}  // namespace
