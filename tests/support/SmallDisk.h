#pragma once
// A small file system for a test: a tmpfs of a few pages mounted on a folder of the test's own
// temporary folder, unmounted afterwards. Mounting needs root; ok() tells whether it worked.

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace fbtest {

class SmallDisk {
 public:
  SmallDisk(const std::string& folder, std::uintmax_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    ok_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (ok_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string folder_;
  bool ok_ = false;
};

}  // namespace fbtest
