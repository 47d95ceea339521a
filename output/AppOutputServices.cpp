/*
 * Answers the writers by reading the application object or the edition global afresh on each call,
 * so a later change shows in the next answer.
 */
#include "output/AppOutputServices.h"

#include "app/AppDelegate.h"
#include "app/Globals.h"

int AppOutputServices::checkFreeDiskSpace(std::int64_t bytes, const std::string& volumePath) {
  return app_.checkFreeDiskSpace(bytes, volumePath);
}

void AppOutputServices::showMemoryNotEnoughMessage() {
  app_.showMemoryNotEnoughMessage();
}

int AppOutputServices::editionCode() const {
  return gEditionCode;
}

// Creates no folder: it returns a copy of the application's string, which later changes there
// leave untouched.
std::string AppOutputServices::createFolerprofileFolderName() const {
  return app_.createFolerprofileFolderName;
}

const Paths& AppOutputServices::paths() const {
  return app_.paths();
}
