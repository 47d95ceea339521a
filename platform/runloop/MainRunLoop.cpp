/*
 * Keeps the process-wide pointer to the main run loop without owning it; asking for the loop while
 * none is set aborts the process.
 */
#include <atomic>
#include <cstdlib>

#include "platform/foundation/Console.h"
#include "platform/runloop/RunLoop.h"

namespace fb {

namespace {
std::atomic<RunLoop*> gMainRunLoop{nullptr};
}

RunLoop& mainRunLoop() {
  RunLoop* loop = gMainRunLoop.load();
  if (!loop) {
    console("No main run loop was set before it was used.");
    std::abort();
  }
  return *loop;
}

void setMainRunLoop(RunLoop* loop) {
  gMainRunLoop.store(loop);
}

}  // namespace fb
