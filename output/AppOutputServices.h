#pragma once
// The application's side of the writers' services: the free-space check and the low-memory
// alert of the application object, the edition in force, the current output folder and the
// application's fixed paths (whose scratch names sit in the private scratch folder). It holds
// nothing of its own, so one can be made wherever a writer is called.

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

 private:
  AppDelegate& app_;
};
