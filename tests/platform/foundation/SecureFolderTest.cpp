/*
 * Checks how a folder that only the current user may enter is made, tightened or emptied, and
 * where the work moves when the wanted path cannot be used. Each test builds a Place, puts
 * something at its scratch path and passes the path with the fallback folders to the function
 * under test. The returned string is the folder to use, which may differ from the one asked for,
 * and is empty when no candidate is usable. A ConsoleCapture shows whether a message was written:
 * a plain success is silent, and a planted scratch path gives one line.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/foundation/Console.h"
#include "platform/foundation/SecureFolder.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using fb::PrivateFolderFallback;

namespace {

// lstat reports on a link itself rather than its target, so a link at the path is not mistaken for
// the folder behind it. The mask keeps the permission bits together with the set-id and sticky
// bits, so 0700 means that none of those is set either.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A scratch place with its own fallback folders, so that nothing outside it is touched.
struct Place {
  fbtest::TempDir dir;
  std::string shared = dir.file("tmp");
  std::string runtime = dir.file("run");
  std::string scratch = shared + "/ZelvoraTempImage";
  PrivateFolderFallback fallback;
  std::string uid = std::to_string(geteuid());
  Place() {
    fs::create_directories(shared);
    // World-writable with the sticky bit is the usual mode of a shared temporary folder, where
    // other users can create names but not remove ours.
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fallback.tempDir = shared;
  }
  // Without this call the fallback has no runtime folder and goes straight to tempDir. The mode
  // must be 0700, because a runtime folder open to others is passed over.
  void withRuntimeDir() {
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    fallback.runtimeDir = runtime;
  }
};

TEST(SecureFolder, CreatesAPrivateFolder) {
  Place p;
  fb::ConsoleCapture console;
  // With a umask of 0 nothing is trimmed from the mode the code asks for, so 0700 has to come from
  // the function itself. The mask belongs to the whole process and is restored before the checks.
  mode_t old = umask(0);
  std::string used = fb::ensurePrivateFolder(p.scratch, p.fallback);
  umask(old);
  EXPECT_EQ(used, p.scratch);
  EXPECT_TRUE(fb::isPrivateFolder(p.scratch));
  EXPECT_EQ(modeOf(p.scratch), 0700u);
  EXPECT_TRUE(console.lines().empty());
}

TEST(SecureFolder, ExistingOwnFolderIsTightenedAndKept) {
  Place p;
  fs::create_directories(p.scratch);
  fbtest::writeFile(p.scratch + "/keep.bmp", "x");
  chmod(p.scratch.c_str(), 0777);
  fb::ConsoleCapture console;
  EXPECT_EQ(fb::ensurePrivateFolder(p.scratch, p.fallback), p.scratch);
  EXPECT_EQ(modeOf(p.scratch), 0700u);
  EXPECT_EQ(fbtest::readFile(p.scratch + "/keep.bmp"), "x") << "contents stay";
  EXPECT_TRUE(console.lines().empty());
}

TEST(SecureFolder, PlantedLinkOrFileMeansAFallback) {
  struct {
    const char* name;
    bool withRuntime;
    std::string expected;  // relative to the place: "tmp/..." or "run/..."
  } cases[] = {
      {"link", false, "tmp/ZelvoraTempImage-"},
      {"file", false, "tmp/ZelvoraTempImage-"},
      {"link", true, "run/ZelvoraTempImage"},
  };
  // A new Place for each row keeps what one row planted from affecting the next.
  for (const auto& c : cases) {
    Place p;
    if (c.withRuntime) p.withRuntimeDir();
    std::string target = p.dir.file("elsewhere");
    fs::create_directories(target);
    // 0755 differs from the 0700 given to private folders, so a chmod that followed the link would
    // show up in the check below.
    chmod(target.c_str(), 0755);
    if (std::string(c.name) == "link")
      fs::create_directory_symlink(target, p.scratch);
    else
      fbtest::writeFile(p.scratch, "planted");

    fb::ConsoleCapture console;
    std::string used = fb::ensurePrivateFolder(p.scratch, p.fallback);
    std::string expected = p.dir.file(c.expected);
    // The name in the shared temporary folder carries the user id, for example
    // "ZelvoraTempImage-1000", while the runtime folder uses the plain name.
    if (!c.withRuntime) expected += p.uid;
    EXPECT_EQ(used, expected) << c.name;
    EXPECT_TRUE(fb::isPrivateFolder(used)) << c.name;
    EXPECT_EQ(modeOf(target), 0755u) << "the link's target is not touched";
    EXPECT_TRUE(fs::is_empty(target));
    ASSERT_EQ(console.lines().size(), 1u) << c.name;
    EXPECT_TRUE(console.contains(used)) << console.lines()[0];
  }
}

TEST(SecureFolder, FolderOfAnotherUserMeansAFallback) {
  // Only root may change a folder's owner, so the case cannot be set up otherwise.
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  Place p;
  fs::create_directories(p.scratch);
  ASSERT_EQ(chown(p.scratch.c_str(), 65534, 65534), 0);
  fb::ConsoleCapture console;
  EXPECT_EQ(fb::ensurePrivateFolder(p.scratch, p.fallback), p.scratch + "-" + p.uid);
  EXPECT_EQ(fb::recreatePrivateFolder(p.scratch, p.fallback), p.scratch + "-" + p.uid);
  EXPECT_TRUE(fs::is_directory(p.scratch)) << "another user's folder is not deleted";
}

TEST(SecureFolder, RuntimeDirThatIsNotPrivateIsPassedOver) {
  Place p;
  p.withRuntimeDir();
  // This undoes the 0700 set by withRuntimeDir, so the choice falls to the temporary folder.
  chmod(p.runtime.c_str(), 0755);
  fbtest::writeFile(p.scratch, "planted");
  fb::ConsoleCapture console;
  EXPECT_EQ(fb::ensurePrivateFolder(p.scratch, p.fallback), p.scratch + "-" + p.uid);
}

TEST(SecureFolder, FallbackThatIsPlantedTooGivesNothing) {
  Place p;
  fbtest::writeFile(p.scratch, "planted");
  // The link dangles, since "elsewhere" was not created. The later check that it still does not
  // exist shows that no folder was made through the link.
  fs::create_symlink(p.dir.file("elsewhere"), p.scratch + "-" + p.uid);
  fb::ConsoleCapture console;
  EXPECT_EQ(fb::ensurePrivateFolder(p.scratch, p.fallback), "");
  EXPECT_FALSE(fs::exists(p.dir.file("elsewhere")));
  EXPECT_EQ(console.lines().size(), 1u);
}

TEST(SecureFolder, RecreateEmptiesTheFolderWithoutFollowingLinks) {
  Place p;
  std::string outside = p.dir.file("outside");
  fbtest::writeFile(outside + "/keep.txt", "keep");
  fbtest::writeFile(p.scratch + "/MultiImage/Image_00001.jpg", "x");
  // The link lies inside the tree to be deleted. Removal must unlink it without descending, or
  // keep.txt outside would be lost.
  fs::create_directory_symlink(outside, p.scratch + "/MultiImage/link");
  chmod(p.scratch.c_str(), 0755);
  fb::ConsoleCapture console;
  EXPECT_EQ(fb::recreatePrivateFolder(p.scratch, p.fallback), p.scratch);
  EXPECT_TRUE(fs::is_empty(p.scratch));
  EXPECT_EQ(modeOf(p.scratch), 0700u);
  EXPECT_EQ(fbtest::readFile(outside + "/keep.txt"), "keep");
  EXPECT_TRUE(console.lines().empty());

  // An own link at the path is removed as a link and a real folder made in its place.
  fs::remove(p.scratch);
  // ensurePrivateFolder answers a link here with a fallback, whereas recreatePrivateFolder may
  // delete what the user owns and so keeps the original path.
  fs::create_directory_symlink(outside, p.scratch);
  EXPECT_EQ(fb::recreatePrivateFolder(p.scratch, p.fallback), p.scratch);
  EXPECT_TRUE(fb::isPrivateFolder(p.scratch));
  EXPECT_EQ(fbtest::readFile(outside + "/keep.txt"), "keep");
}

TEST(SecureFolder, FallbackFromEnvironment) {
  auto f = PrivateFolderFallback::fromEnvironment(
      fb::fixedEnvironment({{"XDG_RUNTIME_DIR", "/run/user/1000"}}));
  EXPECT_EQ(f.runtimeDir, "/run/user/1000");
  EXPECT_EQ(f.tempDir, "/tmp");
  EXPECT_EQ(PrivateFolderFallback::fromEnvironment(fb::fixedEnvironment({})).runtimeDir, "");
}

}  // namespace
