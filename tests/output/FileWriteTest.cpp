#include "output/FileWrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/TempDir.h"

namespace {

const std::uint8_t* data(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(FileWrite, WriterResultsTable) {
  const std::pair<int, int> cases[] = {
      {0, 1}, {ENOSPC, -2}, {EDQUOT, -2}, {EIO, -1}, {EACCES, -1}, {ENOENT, -1}, {EEXIST, -1},
  };
  for (auto [error, result] : cases)
    EXPECT_EQ(writerResult(fb::Status::fromErrno(error, "write")), result) << error;
}

TEST(FileWrite, ReplacingWriteReplacesTheContent) {
  fbtest::TempDir dir;
  std::string path = dir.file("file.bin");
  fbtest::writeFile(path, std::string(5000, 'o'));
  const std::string content = "new content";
  EXPECT_TRUE(writeFileReplacing(path, data(content), content.size()));
  EXPECT_EQ(fbtest::readFile(path), content);
}

TEST(FileWrite, MissingFolderFails) {
  fbtest::TempDir dir;
  const std::string content = "x";
  fb::Status status = writeFileReplacing(dir.file("no/file"), data(content), 1);
  EXPECT_EQ(status.code(), fb::StatusCode::NotFound);
  EXPECT_EQ(writerResult(status), -1);
}

TEST(FileWrite, AFullDiskIsToldApartAndLeavesNoFile) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full not writable";
  fbtest::TempDir dir;
  std::string path = dir.file("full.jpg");
  std::filesystem::create_symlink("/dev/full", path);
  const std::string content(100000, 'z');
  fb::Status status = writeFileReplacing(path, data(content), content.size());
  EXPECT_EQ(status.code(), fb::StatusCode::DiskFull);
  EXPECT_EQ(writerResult(status), -2);
  EXPECT_FALSE(exists(path));
  EXPECT_TRUE(exists("/dev/full"));
}

TEST(FileWrite, RemovePartialFileNeverRemovesAFolder) {
  fbtest::TempDir dir;
  std::filesystem::create_directory(dir.file("folder"));
  removePartialFile(dir.file("folder"));
  EXPECT_TRUE(exists(dir.file("folder")));
  fbtest::writeFile(dir.file("plain"), "p");
  removePartialFile(dir.file("plain"));
  EXPECT_FALSE(exists(dir.file("plain")));
}

}  // namespace
