/*
 * Routes the C entry point DSM_Entry to one shared manager, which is created with default settings
 * on first use. Replacing the manager swaps the pointer under a mutex, while calls already under
 * way keep the old one alive through their own shared_ptr.
 */
#include "platform/twain/DataSourceManager.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/twain/Manager.h"

namespace fb::dsm {

namespace {

TW_HANDLE memAllocate(TW_UINT32 size) {
  // malloc(0) may return null, which a caller could not tell from a failed allocation.
  return std::malloc(size == 0 ? 1 : size);
}
void memFree(TW_HANDLE handle) {
  std::free(handle);
}
// Handles are plain pointers here: locking is the identity.
TW_MEMREF memLock(TW_HANDLE handle) {
  return handle;
}
void memUnlock(TW_HANDLE) {}

// Holds the functions a source calls back into, DSM_Entry among them.
const TW_ENTRYPOINT kEntryPoint{
    sizeof(TW_ENTRYPOINT), DSM_Entry, memAllocate, memFree, memLock, memUnlock};

std::mutex gManagerMutex;
// Never destroyed at process end: plugins may still be running then, and unloading them under
// their feet would crash the exit.
std::shared_ptr<Manager>* gManager = new std::shared_ptr<Manager>();

std::shared_ptr<Manager> current() {
  std::lock_guard lock(gManagerMutex);
  if (!*gManager)
    *gManager = std::make_shared<Manager>(kDefaultSourcesFolder, nullptr, &kEntryPoint);
  return *gManager;
}

std::shared_ptr<Manager> replace(std::shared_ptr<Manager> next) {
  std::lock_guard lock(gManagerMutex);
  std::shared_ptr<Manager> previous = std::move(*gManager);
  *gManager = std::move(next);
  return previous;
}

}  // namespace

void configure(const std::string& sourcesFolder, RunLoop* mainLoop) {
  std::shared_ptr<Manager> previous =
      replace(std::make_shared<Manager>(sourcesFolder, mainLoop, &kEntryPoint));
  // Shut down only after the swap and outside the lock, because a source calling DSM_Entry
  // meanwhile needs the same mutex in current().
  if (previous) previous->shutdown();
}

void reset() {
  std::shared_ptr<Manager> previous = replace(nullptr);
  if (previous) previous->shutdown();
}

int twainState(TW_UINT32 sourceId) {
  return current()->twainState(sourceId);
}

}  // namespace fb::dsm

extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                               TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  return fb::dsm::current()->entry(pOrigin, pDest, DG, DAT, MSG, pData);
}
