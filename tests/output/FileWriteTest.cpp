#include "output/FileWrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "output/FakeOutputServices.h"
#include "support/TempDir.h"

namespace {

// The pointer is valid only while the string lives and is unchanged, so it is given named strings
// here, not temporaries.
const std::uint8_t* data(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Does not follow links, so a dangling link still counts as present.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A full disk and an exceeded quota both count as lack of space and give -2; the other errors
// listed give -1, a taken name included.
TEST(FileWrite, WriterResultsTable) {
  const std::pair<int, int> cases[] = {
      {0, 1}, {ENOSPC, -2}, {EDQUOT, -2}, {EIO, -1}, {EACCES, -1}, {ENOENT, -1}, {EEXIST, -1},
  };
  for (auto [error, result] : cases)
    EXPECT_EQ(writerResult(fb::Status::fromErrno(error, "write")), result) << error;
}

TEST(FileWrite, AScratchFileReplacesTheContent) {
  fbtest::TempDir dir;
  std::string path = dir.file("file.bin");
  fbtest::writeFile(path, std::string(5000, 'o'));
  const std::string content = "new content";
  EXPECT_TRUE(writeOutputFile(nullptr, path, data(content), content.size()));
  EXPECT_EQ(fbtest::readFile(path), content);
}

TEST(FileWrite, MissingFolderFails) {
  fbtest::TempDir dir;
  const std::string content = "x";
  fb::Status status = writeOutputFile(nullptr, dir.file("no/file"), data(content), 1);
  EXPECT_EQ(status.code(), fb::StatusCode::NotFound);
  EXPECT_EQ(writerResult(status), -1);
}

// A link at the name (a device, another file) is replaced as a name, never written through.
TEST(FileWrite, ALinkAtTheNameIsNeverWrittenThrough) {
  fbtest::TempDir dir;
  std::string victim = dir.file("victim.txt");
  fbtest::writeFile(victim, "keep me");
  std::string path = dir.file("page.jpg");
  std::filesystem::create_symlink(victim, path);
  const std::string content(1000, 'z');
  EXPECT_TRUE(writeOutputFile(nullptr, path, data(content), content.size()));
  EXPECT_EQ(fbtest::readFile(victim), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(fbtest::readFile(path), content);
}

// A saved page claims its name: one taken meanwhile moves it on to the next number, and what
// stood there is never touched.
TEST(FileWrite, ASavedPageWhoseNameWasTakenGoesToTheNextNumber) {
  fbtest::TempDir dir;
  struct Claims : fbtest::FakeOutputServices {
    using fbtest::FakeOutputServices::FakeOutputServices;
    bool claimsName(const std::string&) const override { return true; }
    std::string nameAfterTaken(const std::string& taken) override {
      const std::string digits = taken.substr(taken.size() - 9, 5);
      char next[16];
      std::snprintf(next, sizeof next, "%05d", std::stoi(digits) + 1);
      return taken.substr(0, taken.size() - 9) + next + ".jpg";
    }
    void fileSaved(const std::string& requested, const std::string& path) override {
      saved = {requested, path};
    }
    std::pair<std::string, std::string> saved;
  } claims(dir.str());
  const std::string first = dir.file("Scan_00007.jpg");
  fbtest::writeFile(first, "another instance's page");
  fbtest::writeFile(dir.file("Scan_00008.jpg"), "and another");
  const std::string content = "ours";
  ASSERT_TRUE(writeOutputFile(&claims, first, data(content), content.size()));
  EXPECT_EQ(claims.saved, std::make_pair(first, dir.file("Scan_00009.jpg")));
  EXPECT_EQ(fbtest::readFile(first), "another instance's page");
  EXPECT_EQ(fbtest::readFile(dir.file("Scan_00009.jpg")), content);
  // Without a next name the write fails and leaves nothing behind.
  struct NoNextName : fbtest::FakeOutputServices {
    using fbtest::FakeOutputServices::FakeOutputServices;
    bool claimsName(const std::string&) const override { return true; }
  } noNext(dir.str());
  EXPECT_EQ(writeOutputFile(&noNext, first, data(content), content.size()).code(),
            fb::StatusCode::Exists);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_FALSE(fb::file::isTemporaryName(entry.path().filename().string())) << entry.path();
}

// A page name needs an underscore followed by at least five digits before the extension. Six
// digits pass; four digits, a missing underscore or a letter among the digits do not.
TEST(FileWrite, SavedPageNamesAreTold) {
  for (const char* name : {"Scan_00001.jpg", "Invoice_100000.pdf", "a_b_00012.tif"})
    EXPECT_TRUE(isSavedPageName(name)) << name;
  for (const char* name : {"notes.txt", "Scan_0001.jpg", "Scan00001.jpg", "x_1a345.png"})
    EXPECT_FALSE(isSavedPageName(name)) << name;
}

// The folder is empty, so a plain remove call would delete it; this shows that the kind of entry
// is checked.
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
