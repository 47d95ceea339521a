// The leaks the window tests with the SANE bridge let through: the desktop's libraries (as in
// LeakSuppressions.cpp), the buffers SANE's test backend loses when its reader thread is
// cancelled, and the handle of a device whose start never answered (the bridge leaves such a
// device alone: it no longer closes it).

#include <dlfcn.h>
#include <glob.h>
#include <cstddef>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n"
         "leak:libQt6DBus.so\n"
         "leak:libsane-test.so\n"
         "leak:sane_dll_open\n";
}

namespace {

// SANE unloads its backends at sane_exit. A buffer the test backend lost would then be reported
// from an unknown module, which no suppression can name; kept loaded, its frames keep the
// backend's name.
[[maybe_unused]] const bool kTestBackendKept = [] {
  glob_t found{};
  bool kept = false;
  if (::glob("/usr/lib/*/sane/libsane-test.so.1", 0, nullptr, &found) == 0) {
    for (std::size_t i = 0; i < found.gl_pathc && !kept; ++i)
      kept = ::dlopen(found.gl_pathv[i], RTLD_LAZY | RTLD_NODELETE) != nullptr;
  }
  ::globfree(&found);
  return kept;
}();

}  // namespace
