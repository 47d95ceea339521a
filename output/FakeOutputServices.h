#pragma once
// The double of OutputServices that tests and benchmarks hand to the writers: a free-space
// answer they control, a count of out-of-memory alerts, an edition code and scratch paths under
// a temporary folder. Header only, so that nothing of it is linked into the program.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "output/OutputServices.h"
#include "product/Paths.h"

namespace fbtest {

class FakeOutputServices : public OutputServices {
 public:
  // Every fixed path under `root`; the scratch folder and its multi-page folder are created.
  explicit FakeOutputServices(const std::string& root)
      : paths_(Paths::under(root, root + "/App.app")) {
    std::filesystem::create_directories(paths_.multiImageFolder());
    outputFolder = root;
  }
  // Given paths, made by the caller; the output folder is their temporary folder.
  explicit FakeOutputServices(Paths paths) : paths_(std::move(paths)) {
    outputFolder = paths_.tempFolder;
  }

  int checkFreeDiskSpace(std::int64_t bytes, const std::string& volumePath) override {
    if (throwFromSpaceCheck) throw std::runtime_error("free space unknown");
    if (recordSpaceRequests) spaceRequests.push_back({bytes, volumePath});
    return freeBytes < bytes ? -1 : 1;
  }
  void showMemoryNotEnoughMessage() override { ++memoryAlerts; }
  int editionCode() const override { return edition; }
  std::string createFolerprofileFolderName() const override { return outputFolder; }
  const Paths& paths() const override {
    if (throwFromPaths) throw std::runtime_error("scratch paths unavailable");
    return paths_;
  }

  struct SpaceRequest {
    std::int64_t bytes;
    std::string volumePath;
  };
  std::int64_t freeBytes = std::numeric_limits<std::int64_t>::max();
  int edition = 2;
  std::string outputFolder;
  int memoryAlerts = 0;
  std::vector<SpaceRequest> spaceRequests;
  // A benchmark's many writes keep no record.
  bool recordSpaceRequests = true;
  // Exceptions raised inside a writer, to drive its exception rule.
  bool throwFromPaths = false;
  bool throwFromSpaceCheck = false;

 private:
  Paths paths_;
};

}  // namespace fbtest
