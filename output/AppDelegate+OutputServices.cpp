/*
 * Answers the writers' questions from the application object and remembers which files were saved
 * under another name. The moved names and the alert flag live in this object, so a caller that
 * asks for them must use the one it gave to the writer.
 */
#include "output/AppDelegate+OutputServices.h"

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "output/SaveDispatcher.h"

int AppOutputServices::checkFreeDiskSpace(std::int64_t bytes, const std::string& volumePath) {
  return app_.checkFreeDiskSpace(bytes, volumePath);
}

void AppOutputServices::showMemoryNotEnoughMessage() {
  memoryAlertShown_ = true;
  app_.showMemoryNotEnoughMessage();
}

int AppOutputServices::editionCode() const {
  return gEditionCode;
}

std::string AppOutputServices::createFolerprofileFolderName() const {
  return app_.output.createFolerprofileFolderName;
}

const Paths& AppOutputServices::paths() const {
  return app_.paths();
}

bool AppOutputServices::claimsName(const std::string& path) const {
  const std::string& scratch = app_.paths().scratchFolder;
  // The slash test keeps siblings out: with scratch folder "/tmp/a", "/tmp/a/x" is inside but
  // "/tmp/ab/x" is not.
  const bool inScratch = !scratch.empty() && path.size() > scratch.size() &&
                         path.compare(0, scratch.size(), scratch) == 0 &&
                         path[scratch.size()] == '/';
  return !inScratch;
}

std::string AppOutputServices::nameAfterTaken(const std::string& taken) {
  // An empty string means that no next name could be formed.
  return nextNumberedName(taken).value_or("");
}

void AppOutputServices::fileSaved(const std::string& requested, const std::string& path) {
  if (path != requested) moved_[requested] = path;
}

std::string AppOutputServices::savedPathFor(const std::string& requested) const {
  auto it = moved_.find(requested);
  return it == moved_.end() ? requested : it->second;
}
