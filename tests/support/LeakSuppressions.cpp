// Leaks inside system libraries that the program cannot free (font caches, the
// session bus). Built into every test and fuzz program, so they hold however the
// program is started.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
