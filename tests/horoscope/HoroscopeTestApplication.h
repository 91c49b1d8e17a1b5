#pragma once
// The application object the drawing tests of the horoscope program need for fonts; made
// once and kept for the whole run.
#include <QApplication>

namespace kv::test {

inline void EnsureHoroscopeApplication() {
  static int argc = 1;
  static char name[] = "test_horoscope";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

}  // namespace kv::test
