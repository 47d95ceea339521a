/*
 * Checks which folder a user gets for private files, given the environment, and that it ends up
 * with mode 0700. The candidates are tried in order: the runtime folder, the cache below the home
 * folder, then a name in the temporary folder that carries the user id. A candidate that is
 * unsuitable is passed over, and the error text is filled when none remains. All paths are built
 * inside a temporary directory and handed over through a fixed environment, so the real home and
 * runtime folders stay out of it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/foundation/SecureFolder.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "feederbench-virtual";

// lstat looks at the entry itself and does not follow a link. A path that cannot be examined gives
// 0, which does not match the modes expected here.
mode_t modeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A private folder at `path`, as a user's runtime folder is.
std::string privateDir(const fs::path& path) {
  // The chmod after this is needed because create_directories leaves the mode to the umask, which
  // often lets others in.
  fs::create_directories(path);
  ::chmod(path.c_str(), 0700);
  return path.string();
}

// The environment with the variables that are set (nullptr: unset).
fb::EnvLookup env(const char* xdg, const char* home, const std::string& tmp) {
  // TMPDIR is set in every case, which keeps the last candidate inside the test's own directory.
  std::map<std::string, std::string> vars{{"TMPDIR", tmp}};
  if (xdg) vars["XDG_RUNTIME_DIR"] = xdg;
  if (home) vars["HOME"] = home;
  return fb::fixedEnvironment(vars);
}

}  // namespace

TEST(UserPrivateFolder, TheRuntimeFolderComesFirstThenTheCacheThenTheTemporaryFolder) {
  fbtest::TempDir dir;
  const std::string run = privateDir(dir.path() / "run");
  const std::string home = privateDir(dir.path() / "home");
  const std::string tmp = privateDir(dir.path() / "tmp");
  fs::create_directories(dir.path() / "open");
  ::chmod(dir.file("open").c_str(), 0755);
  const std::string open = dir.file("open");
  const std::string inRun = run + "/" + kName;
  const std::string inCache = home + "/.cache/" + kName;
  const std::string inTemp = tmp + "/" + kName + "-" + std::to_string(::geteuid());
  const std::string missing = dir.file("nowhere");
  // The pointers refer to the strings declared above, which outlive the loop; nullptr leaves the
  // variable unset. A relative path is treated like an unset one, so "run" leads to the cache
  // although a folder of that name exists in the test directory.
  struct Case {
    const char* name;
    const char* xdg;
    const char* home;
    std::string folder;
  } cases[] = {
      {"runtime folder", run.c_str(), home.c_str(), inRun},
      {"no runtime folder", nullptr, home.c_str(), inCache},
      {"relative runtime folder", "run", home.c_str(), inCache},
      {"runtime folder missing", missing.c_str(), home.c_str(), inCache},
      {"runtime folder others may enter", open.c_str(), home.c_str(), inCache},
      {"neither", nullptr, nullptr, inTemp},
      {"relative home", nullptr, "home", inTemp},
  };
  for (const auto& c : cases) {
    std::string error;
    auto folder = fb::userPrivateFolder(kName, env(c.xdg, c.home, tmp), &error);
    EXPECT_EQ(folder, c.folder) << c.name << ": " << error;
    if (folder) {
      EXPECT_TRUE(fs::is_directory(*folder));
      EXPECT_EQ(modeOf(*folder), 0700u) << c.name;
    }
  }
}

TEST(UserPrivateFolder, LooseRightsOnOurFolderAreTightened) {
  fbtest::TempDir dir;
  std::string folder = dir.file(kName);
  ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
  // mkdir's mode is reduced by the umask, so the loose rights have to be set again explicitly.
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  std::string error;
  EXPECT_EQ(fb::userPrivateFolder(kName, env(dir.str().c_str(), nullptr, dir.str()), &error),
            folder)
      << error;
  EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(UserPrivateFolder, APlantedLinkOrFileIsNotUsed) {
  fbtest::TempDir dir;
  // The parent is private, so a refusal can only come from the link planted inside it and not from
  // the parent's own rights. The same holds for "filed".
  privateDir(dir.path() / "linked");
  fs::create_directories(dir.path() / "linked" / "elsewhere");
  ASSERT_EQ(::chmod(dir.file("linked/elsewhere").c_str(), 0755), 0);
  fs::create_symlink(dir.path() / "linked" / "elsewhere", dir.path() / "linked" / kName);
  privateDir(dir.path() / "filed");
  fbtest::writeFile(dir.file(std::string("filed/") + kName), "x");
  const std::string home = privateDir(dir.path() / "home");
  const std::string uid = std::to_string(::geteuid());
  for (const char* base : {"linked", "filed"}) {
    // Both the cache and the temporary folder are planted the same way, in turn.
    const std::string xdg = dir.file(base);
    std::string why;
    // The runtime folder holds the planted entry, so the choice moves on to the cache, which is
    // still free.
    auto folder = fb::userPrivateFolder(kName, env(xdg.c_str(), home.c_str(), xdg), &why);
    EXPECT_EQ(folder, home + "/.cache/" + kName) << base << ": " << why;
    const std::string plantedTemp = xdg + "/" + kName + "-" + uid;
    // With HOME unset in the next call, the temporary folder is the only candidate after the
    // runtime folder. This link blocks it, so no folder is returned and the error must say
    // something.
    fs::create_symlink(dir.path() / "linked" / "elsewhere", plantedTemp);
    std::string refusedError;
    EXPECT_FALSE(fb::userPrivateFolder(kName, env(xdg.c_str(), nullptr, xdg), &refusedError))
        << base;
    EXPECT_FALSE(refusedError.empty());
  }
  // 0755 was set before the loop; tightening through a link would have turned it into 0700.
  EXPECT_EQ(modeOf(dir.file("linked/elsewhere")), 0755u) << "the link's target is untouched";
}
