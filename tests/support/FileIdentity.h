#pragma once
// Whether a file was rewritten: its inode and modification time (a rewrite by replace changes
// both), and a way to age a file so that a rewrite within the same second still shows.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

namespace fbtest {

inline std::pair<ino_t, std::int64_t> identityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino,
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Sets the file's times a day back.
inline void ageFile(const std::string& path) {
  struct timespec dayAgo[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), dayAgo, 0), 0);
}

}  // namespace fbtest
