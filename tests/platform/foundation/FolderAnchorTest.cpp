// A folder verified once and anchored is reached through its descriptor from then on: a link
// planted in it, or at its own path, after the check is never followed by the file layer or the
// file manager.
#include "platform/foundation/FolderAnchor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileRead.h"
#include "platform/foundation/FileWrite.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class FolderAnchorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = tmp_.str() + "/scratch";
    victim_ = tmp_.str() + "/victim";
    fs::create_directories(folder_ + "/MultiImage");
    fs::create_directories(victim_);
    fd_.reset(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    ASSERT_TRUE(fd_);
    token_ = fb::file::anchorFolder(folder_, fd_.get());
  }
  void TearDown() override { fb::file::releaseFolderAnchor(folder_, token_); }

  fbtest::TempDir tmp_;
  std::string folder_, victim_;
  fb::UniqueFd fd_;
  std::uint64_t token_ = 0;
};

TEST_F(FolderAnchorTest, AFolderSwappedForALinkAfterTheCheckIsNotFollowed) {
  // The verified folder moves away and a link to another folder takes its path.
  const std::string moved = tmp_.str() + "/moved";
  fs::rename(folder_, moved);
  fs::create_directory_symlink(victim_, folder_);

  ASSERT_TRUE(fb::file::writeFileAtomically(folder_ + "/ZFB_image.bmp", "page"));
  ASSERT_TRUE(fb::file::createExclusive(folder_ + "/MultiImage/Image_00000.jpg"));
  EXPECT_TRUE(fb::fm::copyItem(folder_ + "/ZFB_image.bmp", folder_ + "/1.jpg"));
  EXPECT_TRUE(fb::fm::createDirectory(folder_ + "/Recovery", false));
  EXPECT_EQ(fbtest::readFile(moved + "/ZFB_image.bmp"), "page");
  EXPECT_EQ(fbtest::readFile(moved + "/1.jpg"), "page");
  EXPECT_TRUE(fs::exists(moved + "/MultiImage/Image_00000.jpg"));
  EXPECT_TRUE(fs::is_directory(moved + "/Recovery"));
  EXPECT_EQ(*fb::file::readFileText(folder_ + "/ZFB_image.bmp", 100), "page");
  EXPECT_TRUE(fb::fm::fileExists(folder_ + "/1.jpg"));
  EXPECT_TRUE(fb::fm::removeItem(folder_ + "/MultiImage"));
  EXPECT_FALSE(fs::exists(moved + "/MultiImage"));
  EXPECT_TRUE(fs::is_empty(victim_));
}

TEST_F(FolderAnchorTest, ALinkPlantedInsideTheFolderIsNotFollowed) {
  fbtest::writeFile(victim_ + "/own.txt", "the victim's file");
  // A batch folder swapped for a link, and links at the names of scratch files.
  fs::remove(folder_ + "/MultiImage");
  fs::create_directory_symlink(victim_, folder_ + "/MultiImage");
  fs::create_symlink(victim_ + "/own.txt", folder_ + "/1.jpg");

  EXPECT_FALSE(fb::file::writeFileAtomically(folder_ + "/MultiImage/Image_00000.jpg", "page"));
  EXPECT_FALSE(fb::file::createExclusive(folder_ + "/MultiImage/Image_00001.jpg"));
  EXPECT_FALSE(fb::fm::copyItem(folder_ + "/1.jpg", folder_ + "/2.jpg"));
  EXPECT_FALSE(fb::file::readFileText(folder_ + "/1.jpg", 100));
  EXPECT_FALSE(fb::fm::contentsOfDirectory(folder_ + "/MultiImage"));
  EXPECT_FALSE(fb::fm::fileExists(folder_ + "/MultiImage/own.txt"));
  // Replacing the file at a link's name replaces the link, not what it leads to.
  EXPECT_TRUE(fb::file::writeFileAtomically(folder_ + "/1.jpg", "thumbnail"));
  EXPECT_EQ(fbtest::readFile(victim_ + "/own.txt"), "the victim's file");
  EXPECT_EQ(std::distance(fs::directory_iterator(victim_), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(victim_ + "/Image_00000.jpg"));
  EXPECT_FALSE(fb::file::resolvePath(folder_ + "/../victim/own.txt"));
}

TEST_F(FolderAnchorTest, OutsideTheFolderAndAfterItsReleasePathsKeepTheirMeaning) {
  fbtest::writeFile(victim_ + "/own.txt", "text");
  EXPECT_EQ(*fb::file::readFileText(victim_ + "/own.txt", 100), "text");
  // An earlier anchor of the same path released late leaves the later one in force.
  const std::string moved = tmp_.str() + "/moved";
  const std::uint64_t later = fb::file::anchorFolder(folder_, fd_.get());
  fb::file::releaseFolderAnchor(folder_, token_);
  fs::rename(folder_, moved);
  fs::create_directory_symlink(victim_, folder_);
  ASSERT_TRUE(fb::file::writeFileAtomically(folder_ + "/a.txt", "a"));
  EXPECT_TRUE(fs::exists(moved + "/a.txt"));
  fb::file::releaseFolderAnchor(folder_, later);
  ASSERT_TRUE(fb::file::writeFileAtomically(folder_ + "/b.txt", "b"));
  EXPECT_TRUE(fs::exists(victim_ + "/b.txt"));
}

}  // namespace
