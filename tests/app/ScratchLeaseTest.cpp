// The scratch folder an instance takes at start: what a dead instance left is handed over before
// the folder is emptied, a running instance's folder is never taken by a second one, and the
// folder is reached through the descriptor verified at start.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ScratchFolder.h"
#include "platform/foundation/FileWrite.h"
#include "platform/foundation/UniqueFd.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// $XDG_RUNTIME_DIR and $TMPDIR on the test's own folder for the fresh folders a second
// instance takes; both put back afterwards.
class ScratchLeaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = tmp_.str() + "/run";
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    runtimeEnv_.emplace("XDG_RUNTIME_DIR", runtime_);
    tmpdirEnv_.emplace("TMPDIR", tmp_.str());
    configured_ = tmp_.str() + "/tmp/ZelvoraTempImage";
    fs::create_directories(tmp_.str() + "/tmp");
  }

  // `saved`: what the handed-over folders answer (whether what was left in them was saved).
  std::unique_ptr<ScratchLease> take(std::vector<std::string>* handedOver = nullptr,
                                     bool saved = true) {
    return takeScratchFolder(configured_, [&](const std::string& folder) {
      if (handedOver) handedOver->push_back(folder);
      return saved;
    });
  }

  fbtest::TempDir tmp_;
  std::string runtime_, configured_;
  std::optional<fbtest::ScopedEnv> runtimeEnv_, tmpdirEnv_;
};

TEST_F(ScratchLeaseTest, WhatADeadInstanceLeftIsHandedOverThenTheFolderStartsEmpty) {
  fbtest::writeFile(configured_ + "/MultiImage/Image_00000.jpg", "page");
  fbtest::writeFile(configured_ + "/Batch.journal", "journal");
  ::chmod(configured_.c_str(), 0700);
  std::vector<std::string> handedOver;
  bool sawPages = false;
  auto lease = takeScratchFolder(configured_, [&](const std::string& folder) {
    handedOver.push_back(folder);
    sawPages = fs::exists(folder + "/MultiImage/Image_00000.jpg");
    return true;
  });
  ASSERT_TRUE(lease);
  EXPECT_EQ(lease->path(), configured_);
  EXPECT_EQ(handedOver, std::vector<std::string>{configured_});
  EXPECT_TRUE(sawPages);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(configured_))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{kScratchLockName, "MultiImage", "MultiImage_Scale"}));
  EXPECT_TRUE(fs::is_empty(configured_ + "/MultiImage"));
}

TEST_F(ScratchLeaseTest, ASecondInstanceTakesAFreshFolderAndLeavesTheFirstAlone) {
  auto first = take();
  ASSERT_TRUE(first);
  fbtest::writeFile(configured_ + "/MultiImage/Image_00000.jpg", "the first instance's page");
  std::vector<std::string> handedOver;
  auto second = take(&handedOver);
  ASSERT_TRUE(second);
  EXPECT_NE(second->path(), configured_);
  EXPECT_EQ(second->path().rfind(runtime_ + "/ZelvoraTempImage-", 0), 0u) << second->path();
  EXPECT_TRUE(handedOver.empty());
  EXPECT_EQ(fbtest::readFile(configured_ + "/MultiImage/Image_00000.jpg"),
            "the first instance's page");
  EXPECT_TRUE(fs::is_directory(second->path() + "/MultiImage"));
  // Once the first has ended, the next start has the folder at its name again.
  first.reset();
  auto third = take(&handedOver);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->path(), configured_);
  EXPECT_EQ(handedOver, std::vector<std::string>{configured_});
}

TEST_F(ScratchLeaseTest, AFreshFolderThatAnEndedInstanceLeftIsHandedOverAndRemoved) {
  const std::string left = runtime_ + "/ZelvoraTempImage-Ab12Cd";
  fbtest::writeFile(left + "/Batch.journal", "journal");
  ::chmod(left.c_str(), 0700);
  // Not one of the names mkdtemp gives a fresh folder.
  const std::string other = runtime_ + "/ZelvoraTempImage-Ab12Cd-notes";
  fs::create_directories(other);
  ::chmod(other.c_str(), 0700);
  std::vector<std::string> handedOver;
  auto lease = take(&handedOver);
  ASSERT_TRUE(lease);
  EXPECT_EQ(handedOver, (std::vector<std::string>{left, configured_}));
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(other));
}

TEST_F(ScratchLeaseTest, WhatCouldNotBeSavedIsKeptForALaterStart) {
  fbtest::writeFile(configured_ + "/MultiImage/Image_00000.jpg", "page");
  ::chmod(configured_.c_str(), 0700);
  const std::string freshLeft = runtime_ + "/ZelvoraTempImage-Ab12Cd";
  fbtest::writeFile(freshLeft + "/MultiImage/Image_00000.jpg", "page");
  ::chmod(freshLeft.c_str(), 0700);
  std::vector<std::string> handedOver;
  {
    auto lease = take(&handedOver, false);
    ASSERT_TRUE(lease);
    // This instance scans through a folder of its own meanwhile.
    EXPECT_NE(lease->path(), configured_);
    EXPECT_NE(lease->path(), freshLeft);
    EXPECT_EQ(handedOver, (std::vector<std::string>{freshLeft, configured_}));
    EXPECT_TRUE(fs::exists(configured_ + "/MultiImage/Image_00000.jpg"));
    EXPECT_TRUE(fs::exists(freshLeft + "/MultiImage/Image_00000.jpg"));
  }
  // The next start has them again.
  handedOver.clear();
  auto lease = take(&handedOver);
  ASSERT_TRUE(lease);
  EXPECT_EQ(lease->path(), configured_);
  EXPECT_EQ(handedOver.size(), 3u);  // the kept fresh folder, the one just used, the fixed one
  EXPECT_EQ(handedOver.back(), configured_);
  EXPECT_FALSE(fs::exists(freshLeft));
  EXPECT_FALSE(fs::exists(configured_ + "/MultiImage/Image_00000.jpg"));
}

// Whether what stood at `path` when `held` was opened there (O_PATH, links not followed)
// still stands there.
bool stillThere(int held, const std::string& path) {
  struct stat then {
  }, now{};
  return ::fstat(held, &then) == 0 && then.st_nlink > 0 && ::lstat(path.c_str(), &now) == 0 &&
         now.st_ino == then.st_ino && now.st_dev == then.st_dev;
}

// A batch folder that already is what making it afresh would give is emptied where it is, the
// same empty private folder at the end; any other one is made afresh, and a link there is never
// followed.
TEST_F(ScratchLeaseTest, EachStartHasBothBatchFoldersEmptyAndPrivate) {
  const std::string full = configured_ + "/MultiImage", scaled = configured_ + "/MultiImage_Scale";
  const std::string victim = tmp_.str() + "/victim";
  struct {
    const char* name;
    std::function<void()> prepare;
    bool kept;  // the batch folder stays (emptied)
  } cases[] = {
      {"private, with pages",
       [&] {
         fbtest::writeFile(full + "/Image_00000.jpg", "page");
         fbtest::writeFile(full + "/nested/page", "page");
       },
       true},
      {"a link to another folder",
       [&] {
         // As private as a batch folder: only the link keeps it from being emptied.
         fbtest::writeFile(victim + "/keep", "keep");
         ::chmod(victim.c_str(), 0700);
         fs::remove_all(full);
         fs::create_directory_symlink(victim, full);
       },
       false},
      {"open to others",
       [&] {
         fbtest::writeFile(full + "/Image_00000.jpg", "page");
         ::chmod(full.c_str(), 0755);
       },
       false},
      {"a file",
       [&] {
         fs::remove_all(full);
         fbtest::writeFile(full, "not a folder");
       },
       false},
  };
  for (const auto& c : cases) {
    {
      auto lease = take();  // the folders as an earlier start left them
      ASSERT_TRUE(lease);
    }
    c.prepare();
    fb::UniqueFd before(::open(full.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    fb::UniqueFd scaledBefore(::open(scaled.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    ASSERT_TRUE(before && scaledBefore) << c.name;
    auto lease = take();
    ASSERT_TRUE(lease) << c.name;
    for (const std::string& folder : {full, scaled}) {
      struct stat st {};
      ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << c.name;
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.name << ": " << folder;
      EXPECT_EQ(st.st_mode & 07777, 0700u) << c.name << ": " << folder;
      EXPECT_TRUE(fs::is_empty(folder)) << c.name << ": " << folder;
    }
    EXPECT_EQ(stillThere(before.get(), full), c.kept) << c.name;
    EXPECT_TRUE(stillThere(scaledBefore.get(), scaled)) << c.name;
    if (fs::exists(victim)) {
      EXPECT_EQ(fbtest::readFile(victim + "/keep"), "keep") << c.name;
    }
  }
}

TEST_F(ScratchLeaseTest, TheFolderIsReachedThroughWhatWasVerifiedAtStart) {
  auto lease = take();
  ASSERT_TRUE(lease);
  const std::string victim = tmp_.str() + "/victim";
  fs::create_directories(victim);
  // The folder is swapped for a link to another folder after the check.
  fs::rename(configured_, tmp_.str() + "/moved");
  fs::create_directory_symlink(victim, configured_);
  ASSERT_TRUE(fb::file::writeFileAtomically(configured_ + "/MultiImage/Image_00000.jpg", "page"));
  EXPECT_TRUE(fs::is_empty(victim));
  EXPECT_EQ(fbtest::readFile(tmp_.str() + "/moved/MultiImage/Image_00000.jpg"), "page");
}

}  // namespace
