/*
 * Runs the file manager's listing, existence, create, remove, copy, move and free-space functions
 * on real files in temporary folders. The tests pin down rules shared by several of them: an
 * existing destination is never replaced, links are not followed when removing or writing, and a
 * refused call leaves its source and destination as they were. Moves are tested both within one
 * file system and across two, where renaming is impossible.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/sysinfo/SysInfo.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace fb;

namespace {

// Gives the raw order of the system's directory stream, without the two dot entries, as the
// yardstick for contentsOfDirectory.
std::vector<std::string> readdirOrder(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  while (auto* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  closedir(d);
  return names;
}

TEST(FileManager, ContentsInTheSystemsOrderWithoutRecursion) {
  fbtest::TempDir dir;
  for (const char* name : {"b.tif", "a.tif", "Image_00010.jpg", "Image_00002.jpg"})
    fbtest::writeFile(dir.file(name), "x");
  fs::create_directories(dir.file("sub/deeper"));
  fbtest::writeFile(dir.file("sub/inner.txt"), "x");
  auto names = fm::contentsOfDirectory(dir.str());
  ASSERT_TRUE(names);
  // The listing must not sort: callers get the directory's own order. The sorted copy below only
  // makes the set of names comparable.
  EXPECT_EQ(*names, readdirOrder(dir.str()));
  std::vector<std::string> sorted = *names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"Image_00002.jpg", "Image_00010.jpg", "a.tif",
                                              "b.tif", "sub"}));
  EXPECT_FALSE(fm::contentsOfDirectory(dir.file("missing")));
  // A regular file gives no value, like a missing folder, rather than an empty list.
  EXPECT_FALSE(fm::contentsOfDirectory(dir.file("a.tif")));
}

// Links are followed: one to a file counts as that file, and a dangling one as absent.
TEST(FileManager, Exists) {
  fbtest::TempDir dir;
  fbtest::writeFile(dir.file("f"), "x");
  fs::create_symlink(dir.file("f"), dir.file("link"));
  fs::create_symlink(dir.file("gone"), dir.file("dangling"));
  struct {
    std::string path;
    bool exists, isDirectory;
  } cases[] = {{dir.str(), true, true},
               {dir.file("f"), true, false},
               {dir.file("link"), true, false},
               {dir.file("dangling"), false, false},
               {dir.file("missing"), false, false},
               {"", false, false}};
  for (const auto& c : cases) {
    // Starts as true so that a call which leaves the flag alone for a missing path is caught.
    bool isDirectory = true;
    EXPECT_EQ(fm::fileExists(c.path, isDirectory), c.exists) << c.path;
    EXPECT_EQ(isDirectory, c.isDirectory) << c.path;
    EXPECT_EQ(fm::fileExists(c.path), c.exists) << c.path;
  }
}

// The second argument asks for missing parents. It also decides about a folder that is already
// there: an error without it, a success with it.
TEST(FileManager, CreateDirectory) {
  fbtest::TempDir dir;
  std::string error;
  EXPECT_TRUE(fm::createDirectory(dir.file("one"), false));
  EXPECT_TRUE(fs::is_directory(dir.file("one")));
  EXPECT_FALSE(fm::createDirectory(dir.file("one"), false, &error)) << "exists already";
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fm::createDirectory(dir.file("a/b/c"), false)) << "no parents made";
  // The refused call must not leave the first part of the path behind.
  EXPECT_FALSE(fs::exists(dir.file("a")));
  EXPECT_TRUE(fm::createDirectory(dir.file("a/b/c"), true));
  EXPECT_TRUE(fs::is_directory(dir.file("a/b/c")));
  EXPECT_TRUE(fm::createDirectory(dir.file("a/b/c"), true)) << "an existing folder is fine";
  // Doubled and trailing slashes don't count as empty path parts.
  EXPECT_TRUE(fm::createDirectory(dir.file("x//y/"), true));
  EXPECT_TRUE(fs::is_directory(dir.file("x/y")));
  fbtest::writeFile(dir.file("file"), "x");
  // A regular file is in the way in both calls, first as the target itself and then as a parent,
  // and asking for parents doesn't get past it.
  EXPECT_FALSE(fm::createDirectory(dir.file("file"), true, &error));
  EXPECT_FALSE(fm::createDirectory(dir.file("file/sub"), true, &error));
}

TEST(FileManager, RemoveNeverFollowsLinks) {
  fbtest::TempDir dir;
  std::string outside = dir.file("outside");
  fbtest::writeFile(outside + "/keep.txt", "keep");
  std::string tree = dir.file("tree");
  fbtest::writeFile(tree + "/a.txt", "a");
  fbtest::writeFile(tree + "/sub/b.txt", "b");
  // A recursive removal that entered this link would delete keep.txt outside the tree.
  fs::create_directory_symlink(outside, tree + "/sub/link-to-outside");
  fs::create_symlink(outside + "/keep.txt", tree + "/file-link");

  EXPECT_TRUE(fm::removeItem(tree));
  // symlink_status looks at the entry itself, so a link left behind would count as existing
  // whatever its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_EQ(fbtest::readFile(outside + "/keep.txt"), "keep");

  // A link given directly goes, its target stays.
  fs::create_directory_symlink(outside, dir.file("top-link"));
  EXPECT_TRUE(fm::removeItem(dir.file("top-link")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("top-link"))));
  EXPECT_EQ(fbtest::readFile(outside + "/keep.txt"), "keep");

  std::string error;
  // Removing something that isn't there is an error with a message, not a silent success.
  EXPECT_FALSE(fm::removeItem(dir.file("missing"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fm::removeItem(outside + "/keep.txt"));
  EXPECT_FALSE(fs::exists(outside + "/keep.txt"));
}

TEST(FileManager, CopyFile) {
  fbtest::TempDir dir;
  std::string big(300000, '\0');
  // The bytes vary with their position, so chunks that are lost or swapped are likely to show in
  // the comparison. A file of one repeated byte would hide them.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  fbtest::writeFile(dir.file("src.bin"), big);
  // A mode that differs from the usual default shows that the copy takes its permissions from the
  // source.
  chmod(dir.file("src.bin").c_str(), 0640);
  EXPECT_TRUE(fm::copyItem(dir.file("src.bin"), dir.file("dst.bin")));
  EXPECT_EQ(fbtest::readFile(dir.file("dst.bin")), big);
  EXPECT_EQ(fs::status(dir.file("dst.bin")).permissions(),
            fs::status(dir.file("src.bin")).permissions());

  std::string error;
  fbtest::writeFile(dir.file("taken"), "old");
  EXPECT_FALSE(fm::copyItem(dir.file("src.bin"), dir.file("taken"), &error));
  EXPECT_EQ(fbtest::readFile(dir.file("taken")), "old") << "never replaced";
  EXPECT_FALSE(fm::copyItem(dir.file("missing"), dir.file("x"), &error));
  // A copy that fails on its source must not leave an empty destination.
  EXPECT_FALSE(fs::exists(dir.file("x")));
  EXPECT_FALSE(fm::copyItem(dir.str(), dir.file("y"), &error)) << "a folder is not copied";
  EXPECT_FALSE(fs::exists(dir.file("y")));
  EXPECT_FALSE(fm::copyItem(dir.file("src.bin"), dir.file("no/folder/z"), &error));

  // A destination link is not followed.
  fs::create_symlink(dir.file("victim"), dir.file("dst-link"));
  // The link dangles, so a create that followed it would succeed and make "victim".
  EXPECT_FALSE(fm::copyItem(dir.file("src.bin"), dir.file("dst-link")));
  EXPECT_FALSE(fs::exists(dir.file("victim")));
}

TEST(FileManager, CopyToAFullDeviceLeavesNoPartialFile) {
  // The device is missing or not writable on some hosts, and then there is nothing to test.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  fbtest::TempDir dir;
  fbtest::writeFile(dir.file("src"), std::string(1000, 'x'));
  // /dev/full exists, so the exclusive create refuses it: nothing is written to a device.
  std::string error;
  EXPECT_FALSE(fm::copyItem(dir.file("src"), "/dev/full", &error));
  EXPECT_FALSE(error.empty());
}

TEST(FileManager, MoveFile) {
  fbtest::TempDir dir;
  fbtest::writeFile(dir.file("TmpImage.pdf"), "pdf");
  EXPECT_TRUE(fm::moveItem(dir.file("TmpImage.pdf"), dir.file("Scan_00001.pdf")));
  EXPECT_FALSE(fs::exists(dir.file("TmpImage.pdf")));
  EXPECT_EQ(fbtest::readFile(dir.file("Scan_00001.pdf")), "pdf");

  std::string error;
  fbtest::writeFile(dir.file("new"), "new");
  // A plain POSIX rename would silently replace the target, so the move has to refuse a taken
  // name. Both files keep their contents.
  EXPECT_FALSE(fm::moveItem(dir.file("new"), dir.file("Scan_00001.pdf"), &error));
  EXPECT_EQ(fbtest::readFile(dir.file("Scan_00001.pdf")), "pdf") << "never replaced";
  EXPECT_EQ(fbtest::readFile(dir.file("new")), "new");
  EXPECT_FALSE(fm::moveItem(dir.file("missing"), dir.file("m2"), &error));
  EXPECT_FALSE(error.empty());

  // Within one file system a folder moves with its contents, unlike in the test across file
  // systems below.
  fs::create_directories(dir.file("folder/inner"));
  EXPECT_TRUE(fm::moveItem(dir.file("folder"), dir.file("moved")));
  EXPECT_TRUE(fs::is_directory(dir.file("moved/inner")));
}

// A temporary folder on the memory file system, which is another file system than the
// ordinary temporary folder on most hosts.
struct ShmDir {
  std::string path;
  ShmDir() {
    // mkdtemp fills in the X characters in place, so this must be a writable array and not a
    // pointer to a literal. On failure path stays empty, which the test takes as a reason to skip.
    char tmpl[] = "/dev/shm/fbtest-XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
  }
  ~ShmDir() {
    // The overload with an error code keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

TEST(FileManager, MoveAcrossFileSystemsCopiesThenRemoves) {
  fbtest::TempDir here;
  ShmDir shm;
  if (shm.path.empty()) GTEST_SKIP() << "no memory file system";
  std::string there = shm.path;
  struct stat a {
  }, b{};
  stat(here.str().c_str(), &a);
  stat(there.c_str(), &b);
  // Equal device numbers mean a rename would work and the copying path wouldn't be reached.
  if (a.st_dev == b.st_dev) GTEST_SKIP() << "same file system";

  fbtest::writeFile(here.file("page.tif"), "tiff bytes");
  EXPECT_TRUE(fm::moveItem(here.file("page.tif"), there + "/page.tif"));
  EXPECT_FALSE(fs::exists(here.file("page.tif")));
  EXPECT_EQ(fbtest::readFile(there + "/page.tif"), "tiff bytes");

  fbtest::writeFile(here.file("again.tif"), "new");
  // The rule against replacing also holds on the copying path, and the source must survive the
  // refusal.
  EXPECT_FALSE(fm::moveItem(here.file("again.tif"), there + "/page.tif"));
  EXPECT_EQ(fbtest::readFile(there + "/page.tif"), "tiff bytes");
  EXPECT_TRUE(fs::exists(here.file("again.tif")));

  fs::create_directories(here.file("folder"));
  std::string error;
  // A folder can't be renamed across file systems, and copyItem refuses folders too, so this move
  // fails and leaves the folder in place.
  EXPECT_FALSE(fm::moveItem(here.file("folder"), there + "/folder", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(here.file("folder")));
}

TEST(FileManager, FreeSpaceComesFromTheHostStatistics) {
  // Replaces the free-space source while this object lives, so the result doesn't depend on the
  // host and the path needn't exist. The object needs a name: an unnamed one would end with this
  // statement.
  fb::sysinfo::ScopedFreeDisk full([](const std::string&) { return std::int64_t{1234}; });
  EXPECT_EQ(fm::freeSpace("/anywhere"), 1234);
}

}  // namespace
