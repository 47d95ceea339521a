#pragma once
// Every process-wide value the program keeps beside its objects, put back as the process starts:
// the TWAIN session and the manager, the batch and page-list globals, the alert texts and the
// callback target, the interface factories, the save dispatcher's page-fault seam (and its page
// count), the free-memory and free-disk overrides, the global log, the console sink, the main
// run loop and the screen size. Fixtures call it before and after each test, so that what one
// test changes cannot reach the next.

#include "app/Globals.h"
#include "app/InterfaceResource.h"
#include "log/ZvOutputLog.h"
#include "output/SaveDispatcher.h"
#include "platform/foundation/Console.h"
#include "platform/runloop/RunLoop.h"
#include "platform/sysinfo/SysInfo.h"
#include "platform/twain/DataSourceManager.h"
#include "platform/ui/Window.h"
#include "twain/TWAINHandler.h"

namespace fbtest {

// The screen size the platform layer starts with (a constant-initialised value, so read here
// before any test can have changed it).
inline const auto kStartScreenSize = fb::ui::Window::screenSize();

inline void resetProcessState() {
  delete gTWAINHandler;
  gTWAINHandler = nullptr;
  fb::dsm::reset();

  gEditionCode = 0;
  gStartupAborted = 0;
  gFirstPageOfBatch = false;
  gMemoryLow = false;
  gBatchFilePath.clear();
  gBatchScaledFilePath.clear();
  gHighResolutionPage = 0;
  gHighResolutionPageCount = 0;
  gNoDisplayAlertState = 0;
  iNextImage = 0;
  gAlertLangBundle.reset();
  gCallbackTarget = nullptr;

  InterfaceResource::setFactories({});
  setPageWriteFaultOverride({});
  fb::sysinfo::setFreeMemoryOverride({});
  fb::sysinfo::setFreeDiskOverride({});
  setGlobalOutputLog(nullptr);
  fb::setConsoleSink({});
  fb::setMainRunLoop(nullptr);
  fb::ui::Window::setScreenSize(kStartScreenSize);
}

}  // namespace fbtest
