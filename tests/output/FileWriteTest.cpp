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

TEST(FileWrite, ErrnoTable) {
  const std::pair<int, WriteStatus> cases[] = {
      {0, WriteStatus::Written},  {ENOSPC, WriteStatus::DiskFull}, {EDQUOT, WriteStatus::DiskFull},
      {EIO, WriteStatus::Failed}, {EACCES, WriteStatus::Failed},   {ENOENT, WriteStatus::Failed},
  };
  for (auto [error, status] : cases) EXPECT_EQ(writeStatusForErrno(error), status) << error;
}

TEST(FileWrite, ReplacingAndAtomicWritesReplaceTheContent) {
  fbtest::TempDir dir;
  for (auto write : {&writeFileReplacing, &writeFileAtomically}) {
    std::string path = dir.file("file.bin");
    fbtest::writeFile(path, std::string(5000, 'o'));
    const std::string content = "new content";
    EXPECT_EQ(write(path, data(content), content.size()), WriteStatus::Written);
    EXPECT_EQ(fbtest::readFile(path), content);
  }
  // No temporary file is left beside the target.
  std::size_t entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += !e.path().empty();
  EXPECT_EQ(entries, 1u);
}

TEST(FileWrite, AtomicWriteKeepsThePermissionsOfTheReplacedFile) {
  fbtest::TempDir dir;
  std::string path = dir.file("kept.pdf");
  fbtest::writeFile(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const std::string content = "new";
  ASSERT_EQ(writeFileAtomically(path, data(content), content.size()), WriteStatus::Written);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FileWrite, MissingFolderFails) {
  fbtest::TempDir dir;
  const std::string content = "x";
  EXPECT_EQ(writeFileReplacing(dir.file("no/file"), data(content), 1), WriteStatus::Failed);
  EXPECT_EQ(writeFileAtomically(dir.file("no/file"), data(content), 1), WriteStatus::Failed);
}

TEST(FileWrite, AFullDiskIsToldApartAndLeavesNoFile) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full not writable";
  fbtest::TempDir dir;
  std::string path = dir.file("full.jpg");
  std::filesystem::create_symlink("/dev/full", path);
  const std::string content(100000, 'z');
  EXPECT_EQ(writeFileReplacing(path, data(content), content.size()), WriteStatus::DiskFull);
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

TEST(FileWrite, ReadWholeFileTable) {
  fbtest::TempDir dir;
  const std::string binary("a\0b\xff", 4);
  fbtest::writeFile(dir.file("bin"), binary);
  fbtest::writeFile(dir.file("empty"), "");
  auto bin = readWholeFile(dir.file("bin"));
  ASSERT_TRUE(bin);
  EXPECT_EQ(std::string(bin->begin(), bin->end()), binary);
  auto empty = readWholeFile(dir.file("empty"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(readWholeFile(dir.file("missing")));
  EXPECT_FALSE(readWholeFile(dir.str()));  // a folder is not a file
}

}  // namespace
