// Preloaded with DeferredCancel.cpp into programs the tests start: keeps SANE's test backend
// loaded for the life of the process, so that the leak checker can name the buffers its reader
// thread loses when cancelled (and let them through), as the test programs themselves do.

#include <dlfcn.h>

namespace {
#ifdef FB_TEST_SANE_TEST_BACKEND
__attribute__((constructor)) void holdTestBackend() {
  dlopen(FB_TEST_SANE_TEST_BACKEND, RTLD_NOW | RTLD_LOCAL);
}
#endif
}  // namespace
