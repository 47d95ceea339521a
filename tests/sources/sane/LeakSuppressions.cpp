// Leaks of system libraries that the leak checker lets through in the bridge's tests; a leak of
// our own code is still reported.
// - SANE's test backend: its reader thread's buffer, lost when the thread is cancelled in the
//   middle of a write (SaneTestDevice.cpp keeps the backend loaded so that it can be named).
// - fontconfig: the caches it keeps for the life of a Qt process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libsane-test.so\n"
         "leak:libfontconfig.so\n";
}
