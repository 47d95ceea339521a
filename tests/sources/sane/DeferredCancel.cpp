// For the tests against SANE's test device only. Its reader thread asks for asynchronous
// cancellation and is cancelled the moment the last bytes of a frame are read, which can kill
// it inside the allocator or the dynamic loader with their locks held: the next page's
// sane_start then waits for ever, and scanimage hangs now and then. Defined in the process
// (the test program exports it, or it is preloaded into scanimage), this keeps every
// cancellation deferred to the thread's next cancellation point (its write or its sleep), where
// no lock is held. No code of the bridge relies on it.

#include <pthread.h>

extern "C" __attribute__((visibility("default"))) int pthread_setcanceltype(int type,
                                                                            int* oldType) {
  (void)type;
  if (oldType) *oldType = PTHREAD_CANCEL_DEFERRED;
  return 0;
}
