// Memory that the desktop's system libraries keep for the life of the process (the D-Bus
// library's connection cache, fontconfig's caches) is not this program's leak.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n"
         "leak:libQt6DBus.so\n";
}
