/*
 * Gives the output code fixed answers, so a benchmark spends no time measuring free space or
 * showing messages. The space check returns 1 whatever is asked, and the paths are derived from
 * the root passed at construction.
 */
#pragma once
// Services for the benchmarks: always enough room, scratch paths under a private folder.

#include <filesystem>
#include <string>

#include "output/OutputServices.h"
#include "product/Paths.h"

namespace fbbench {

class BenchServices : public OutputServices {
 public:
  explicit BenchServices(const std::string& root) : paths_(Paths::under(root, root + "/App.app")) {
    // Throws when the folder cannot be made; one that already exists is accepted.
    std::filesystem::create_directories(paths_.multiImageFolder());
    folder_ = root;
  }
  int checkFreeDiskSpace(std::int64_t, const std::string&) override { return 1; }
  void showMemoryNotEnoughMessage() override {}
  int editionCode() const override { return 2; }
  std::string createFolerprofileFolderName() const override { return folder_; }
  const Paths& paths() const override { return paths_; }

 private:
  Paths paths_;
  std::string folder_;
};

}  // namespace fbbench
