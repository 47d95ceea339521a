#pragma once
// The application's side of the writers' services: the free-space check and the low-memory
// alert of the application object, the edition in force, the current output folder and the
// application's fixed paths (whose scratch names sit in the private scratch folder). It holds
// nothing of its own, so one can be made wherever a writer is called.

#include <map>
#include <string>

#include "output/OutputServices.h"

class AppDelegate;

class AppOutputServices final : public OutputServices {
 public:
  explicit AppOutputServices(AppDelegate& app) : app_(app) {}

  int checkFreeDiskSpace(std::int64_t bytes, const std::string& volumePath) override;
  void showMemoryNotEnoughMessage() override;
  int editionCode() const override;
  std::string createFolerprofileFolderName() const override;
  const Paths& paths() const override;
  // Every file outside the private scratch folder is a saved page.
  bool claimsName(const std::string& path) const override;
  // The next numbered name after a taken one (Scan_00007.pdf gives Scan_00008.pdf).
  std::string nameAfterTaken(const std::string& taken) override;
  void fileSaved(const std::string& requested, const std::string& path) override;

  // Where the file meant for `requested` went: another name when that one was taken meanwhile.
  std::string savedPathFor(const std::string& requested) const;
  // Whether a writer called for the low-memory alert through this object.
  bool memoryAlertShown() const { return memoryAlertShown_; }

 private:
  AppDelegate& app_;
  std::map<std::string, std::string> moved_;
  bool memoryAlertShown_ = false;
};
