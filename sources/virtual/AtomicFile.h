#pragma once
// Writes a file whole or not at all: the bytes go to a fresh private temporary file beside the
// target (mkstemp, so no name can be planted), which replaces the target only on commit().
// A writer destroyed without commit() removes its temporary file and leaves the target as it was.

#include <cstddef>
#include <string>

namespace fb::virtualfeeder {

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool open(const std::string& path, std::string* error);
  bool write(const void* data, std::size_t length, std::string* error);
  bool commit(std::string* error);

 private:
  void discard();
  std::string path_, temp_;
  int fd_ = -1;
};

}  // namespace fb::virtualfeeder
