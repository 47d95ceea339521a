/*
 * Checks where privateFolder() places the feeder's folder and that only its owner can enter it. It
 * tries the runtime folder first, then .cache under the home folder, and otherwise returns nothing
 * and fills in the error text. Both base paths are arguments, so the tests build them in a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>

#include "sources/virtual/PrivateFolder.h"
#include "support/TempDir.h"

using namespace fb::virtualfeeder;
namespace fs = std::filesystem;

namespace {
mode_t modeOf(const std::string& path) {
  // lstat() does not follow a symbolic link, so a link in place of the folder would show its own
  // mode. A path that cannot be read gives 0, which matches none of the expected modes.
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}
}  // namespace

TEST(PrivateFolder, TheRuntimeFolderComesFirstThenTheCache) {
  fbtest::TempDir dir;
  fs::create_directories(dir.path() / "run");
  fs::create_directories(dir.path() / "home");
  // The table below keeps pointers into these strings, so they have to outlive it.
  const std::string run = dir.file("run"), home = dir.file("home");
  const std::string inRun = run + "/feederbench-virtual";
  const std::string inCache = home + "/.cache/feederbench-virtual";
  // An absolute path that is never created: the runtime folder itself must exist, whereas .cache
  // under the home folder is made when needed.
  const std::string missing = dir.file("nowhere");
  struct Case {
    const char* name;
    const char* xdg;
    const char* home;
    std::optional<std::string> folder;
  } cases[] = {
      {"runtime folder", run.c_str(), home.c_str(), inRun},
      {"no runtime folder", nullptr, home.c_str(), inCache},
      {"relative runtime folder", "run", home.c_str(), inCache},
      {"runtime folder missing", missing.c_str(), home.c_str(), inCache},
      {"neither", nullptr, nullptr, std::nullopt},
      {"relative home", nullptr, "home", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string error;
    auto folder = privateFolder(c.xdg, c.home, &error);
    EXPECT_EQ(folder, c.folder) << c.name << ": " << error;
    if (folder) {
      EXPECT_TRUE(fs::is_directory(*folder));
      EXPECT_EQ(modeOf(*folder), 0700u) << c.name;
    } else {
      EXPECT_FALSE(error.empty()) << c.name;
    }
  }
}

TEST(PrivateFolder, LooseRightsOnOurFolderAreTightened) {
  fbtest::TempDir dir;
  std::string folder = dir.file("feederbench-virtual");
  ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
  // The umask trims the mode given to mkdir(), so the wide rights are set again explicitly.
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  std::string error;
  EXPECT_EQ(privateFolder(dir.str().c_str(), nullptr, &error), folder) << error;
  EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(PrivateFolder, APlantedLinkOrFileIsNotUsed) {
  fbtest::TempDir dir;
  // Two bases have the name already taken, one by a link to a real folder, the other by a plain
  // file.
  fs::create_directories(dir.path() / "linked" / "elsewhere");
  ASSERT_EQ(::chmod(dir.file("linked/elsewhere").c_str(), 0755), 0);
  fs::create_symlink(dir.path() / "linked" / "elsewhere",
                     dir.path() / "linked" / kPrivateFolderName);
  fs::create_directories(dir.path() / "filed");
  fbtest::writeFile(dir.file(std::string("filed/") + kPrivateFolderName), "x");
  fs::create_directories(dir.path() / "home");
  for (const char* base : {"linked", "filed"}) {
    std::string xdg = dir.file(base), error;
    auto folder = privateFolder(xdg.c_str(), dir.file("home").c_str(), &error);
    EXPECT_EQ(folder, dir.file("home") + "/.cache/feederbench-virtual") << base << ": " << error;
    std::string refusedError;
    // Without a home folder there is nothing to fall back on, so the same base now gives no folder
    // at all.
    EXPECT_FALSE(privateFolder(xdg.c_str(), nullptr, &refusedError)) << base;
    EXPECT_FALSE(refusedError.empty());
  }
  EXPECT_EQ(modeOf(dir.file("linked/elsewhere")), 0755u) << "the link's target is untouched";
}
