#pragma once
// A small tmpfs mounted on a test's own folder, for the save-folder cases a plain folder cannot
// show: a read-only file system (root writes through any permission bits) and one too small
// for a page. Mounting needs root; a test that cannot mount skips.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace e2e {

class SmallFileSystem {
 public:
  // `options` as for mount(8): "size=4k", "ro,size=16m".
  SmallFileSystem(const std::string& folder, const std::string& options) : folder_(folder) {
    std::filesystem::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::strerror(errno);
    }
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  // Why the mount failed, for the skip message.
  const std::string& why() const { return why_; }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace e2e
