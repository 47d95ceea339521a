// The leaks the window tests with the SANE bridge let through: the desktop's libraries (as in
// LeakSuppressions.cpp) and the buffers SANE's test backend loses when its reader thread is
// cancelled.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n"
         "leak:libQt6DBus.so\n"
         "leak:libsane-test.so\n";
}
