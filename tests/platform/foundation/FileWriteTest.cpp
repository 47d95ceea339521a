/*
 * Checks atomic replacement, exclusive creation, renaming without replacement and the names of
 * temporary files. An atomic write goes to a temporary file that takes the final name only on
 * success, so the tests compare exact folder listings to find leftovers and re-read the old files
 * after failures. The program supplies its own umask function to count calls, and its helpers set
 * the mask by a direct system call so that they don't count themselves.
 */
#include "platform/foundation/FileWrite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

#include "platform/foundation/PropertyList.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using fb::StatusCode;
using fb::file::WritePolicy;

// Every call to umask from the code linked into this test lands here, so a writer that changes
// the process's umask (even for a moment, to read it) is caught.
namespace {
// Shared by the whole program, so a test sets it to 0 before it relies on the count.
int gUmaskCalls = 0;
}
// C linkage gives this the library function's symbol name. The mask is still set by the raw system
// call, because calling umask here would recurse.
extern "C" mode_t umask(mode_t mask) noexcept {
  ++gUmaskCalls;
  return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace {

// Keeps the permission, set-id and sticky bits and drops the file type. It follows links and gives
// 0 when the path can't be read.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Doesn't follow links, so a dangling link counts as an entry.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Hidden names are included, so a leftover temporary file, whose name starts with a dot, shows up.
// Sorting makes the list comparable.
std::vector<std::string> entries(const fbtest::TempDir& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets a umask for one test and puts the old one back.
struct ScopedUmask {
  explicit ScopedUmask(mode_t mask) : old(static_cast<mode_t>(::syscall(SYS_umask, mask))) {}
  ~ScopedUmask() { ::syscall(SYS_umask, old); }
  mode_t old;
};

TEST(AtomicWrite, ModesFollowThePolicyAndTheUmaskIsNeverTouched) {
  fbtest::TempDir dir;
  // Under this mask a requested 0666 becomes 0640, and 0600 stays as it is. The kept case expects
  // 0604, a mode the mask would have reduced to 0600, so the replaced file's mode must be set
  // explicitly.
  ScopedUmask mask(027);
  gUmaskCalls = 0;
  struct {
    const char* name;
    mode_t oldMode;  // 0: no file there before
    WritePolicy policy;
    mode_t expected;
  } cases[] = {
      {"new", 0, {}, 0640},
      {"kept", 0604, {}, 0604},
      {"private-new", 0, {.newFileMode = 0600, .keepReplacedMode = false}, 0600},
      {"private-old", 0644, {.newFileMode = 0600, .keepReplacedMode = false}, 0600},
      {"unsynced", 0, {.sync = false}, 0640},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file(c.name);
    if (c.oldMode) {
      // The old content is longer than the new, so a write over it in place without truncation
      // would leave a tail.
      fbtest::writeFile(path, std::string(5000, 'o'));
      // Set after creation, because the umask would have removed bits from a mode given at
      // creation.
      ASSERT_EQ(::chmod(path.c_str(), c.oldMode), 0);
    }
    fb::Status status = fb::file::writeFileAtomically(path, std::string_view("fresh"), c.policy);
    ASSERT_TRUE(status) << c.name << ": " << status.message();
    EXPECT_EQ(fbtest::readFile(path), "fresh") << c.name;
    EXPECT_EQ(modeOf(path), c.expected) << c.name;
  }
  // A property list, the writer that once reset the umask to learn it.
  ASSERT_TRUE(fb::plist::writeDictionaryFile(dir.file("settings.plist"), {{"A", 1}}));
  EXPECT_EQ(modeOf(dir.file("settings.plist")), 0640u);
  EXPECT_EQ(gUmaskCalls, 0);
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"kept", "new", "private-new", "private-old",
                                                    "settings.plist", "unsynced"}))
      << "no temporary file is left";
}

TEST(AtomicWrite, WithoutReplaceATakenNameIsNeverTouched) {
  fbtest::TempDir dir;
  const WritePolicy claim{.replace = false};
  fbtest::writeFile(dir.file("taken"), "old");
  // The link's target doesn't exist, yet the name counts as taken. A check that followed the link
  // would find it free and create "elsewhere".
  fs::create_symlink(dir.file("elsewhere"), dir.file("link"));
  EXPECT_EQ(fb::file::writeFileAtomically(dir.file("taken"), std::string_view("new"), claim).code(),
            StatusCode::Exists);
  EXPECT_EQ(fb::file::writeFileAtomically(dir.file("link"), std::string_view("new"), claim).code(),
            StatusCode::Exists);
  EXPECT_TRUE(fb::file::writeFileAtomically(dir.file("free"), std::string_view("new"), claim));
  EXPECT_EQ(fbtest::readFile(dir.file("taken")), "old");
  EXPECT_EQ(fbtest::readFile(dir.file("free")), "new");
  EXPECT_FALSE(exists(dir.file("elsewhere")));
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"free", "link", "taken"}));
  // Replacing, a link is replaced itself, never written through.
  fbtest::writeFile(dir.file("victim"), "keep");
  ASSERT_EQ(::chmod(dir.file("victim").c_str(), 0600), 0);
  fs::create_symlink(dir.file("victim"), dir.file("planted"));
  ASSERT_TRUE(fb::file::writeFileAtomically(dir.file("planted"), std::string_view("new")));
  EXPECT_EQ(fbtest::readFile(dir.file("victim")), "keep");
  EXPECT_FALSE(fs::is_symlink(dir.file("planted")));
  EXPECT_EQ(fbtest::readFile(dir.file("planted")), "new");
}

TEST(AtomicWrite, FailuresLeaveTheOldFileAndNoTemporary) {
  fbtest::TempDir dir;
  EXPECT_EQ(fb::file::writeFileAtomically(dir.file("no/file"), std::string_view("x")).code(),
            StatusCode::NotFound);
  fbtest::writeFile(dir.file("page.tif"), "old");
  {
    // The inner block ends the file's life without a commit, and the destructor must then remove
    // the temporary and leave page.tif alone.
    fb::file::AtomicFile file;
    ASSERT_TRUE(file.open(dir.file("page.tif")));
    ASSERT_TRUE(file.write("half", 4));
    EXPECT_TRUE(exists(file.temporaryPath()));
    // Ties the name really used to the recogniser, so a change to one without the other is
    // noticed.
    EXPECT_TRUE(fb::file::isTemporaryName(fs::path(file.temporaryPath()).filename().string()));
  }  // never committed
  EXPECT_EQ(fbtest::readFile(dir.file("page.tif")), "old");
  // A folder where the file should go: the rename fails and takes its temporary with it.
  fs::create_directory(dir.file("folder"));
  fbtest::writeFile(dir.file("folder/inside"), "x");
  EXPECT_FALSE(fb::file::writeFileAtomically(dir.file("folder"), std::string_view("x")));
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"folder", "page.tif"}));
}

// Creation and renameNoReplace keep the same rule: a file or even a dangling link holds its name.
TEST(FileWrite, ExclusiveCreateClaimsOnlyAFreeName) {
  fbtest::TempDir dir;
  // Fixes the mask so that the expected mode of 0644 doesn't depend on the environment.
  ScopedUmask mask(022);
  fbtest::writeFile(dir.file("taken"), "old");
  fs::create_symlink(dir.file("victim"), dir.file("planted"));
  auto fd = fb::file::createExclusive(dir.file("fresh"));
  ASSERT_TRUE(fd) << fd.status().message();
  EXPECT_TRUE(fb::file::writeAll(fd->get(), "abc", 3));
  // Closes the descriptor before the file is read back by name.
  fd->reset();
  EXPECT_EQ(fbtest::readFile(dir.file("fresh")), "abc");
  EXPECT_EQ(modeOf(dir.file("fresh")), 0644u);
  EXPECT_EQ(fb::file::createExclusive(dir.file("taken")).status().code(), StatusCode::Exists);
  EXPECT_EQ(fb::file::createExclusive(dir.file("planted")).status().code(), StatusCode::Exists);
  EXPECT_FALSE(exists(dir.file("victim")));
  EXPECT_EQ(fbtest::readFile(dir.file("taken")), "old");

  fbtest::writeFile(dir.file("a"), "a");
  // The refused rename must leave "a" in place, since the next call moves that same file.
  EXPECT_EQ(fb::file::renameNoReplace(dir.file("a"), dir.file("taken")).code(), StatusCode::Exists);
  EXPECT_TRUE(fb::file::renameNoReplace(dir.file("a"), dir.file("b")));
  EXPECT_EQ(fbtest::readFile(dir.file("b")), "a");
  EXPECT_FALSE(exists(dir.file("a")));
}

TEST(FileWrite, AFullDiskIsToldApart) {
  // Opening this device works and writing to it fails with ENOSPC, so a full disk can be tested
  // without filling one. The status must keep that errno beside its own code.
  fb::UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  if (!full) GTEST_SKIP() << "no /dev/full";
  const std::string bytes(100000, 'z');
  fb::Status status = fb::file::writeAll(full.get(), bytes.data(), bytes.size());
  EXPECT_EQ(status.code(), StatusCode::DiskFull);
  EXPECT_EQ(status.systemError(), ENOSPC);
}

// A temporary name is a dot, the final file name, a dot, six letters or digits and .part, in the
// same folder as the target. The rejected names each break one part: five characters, a hyphen
// among the six, no leading dot, an empty file name between the dots, or no ending at all.
TEST(FileWrite, TemporaryNamesAreRecognised) {
  const std::string temp = fb::file::temporaryNameFor("/out/Doc_00001.pdf", "a1B2c3");
  EXPECT_EQ(temp, "/out/.Doc_00001.pdf.a1B2c3.part");
  EXPECT_EQ(fb::file::temporaryNameFor("x", "zzzzzz"), ".x.zzzzzz.part");
  struct {
    const char* name;
    bool temporary;
  } cases[] = {{".Doc_00001.pdf.a1B2c3.part", true},
               {".x.zzzzzz.part", true},
               {"Doc_00001.pdf", false},
               {".Doc_00001.pdf.a1B2c.part", false},
               {".Doc.a1B2-3.part", false},
               {"Image_00005.tif.part", false},
               {"..abcdef.part", false},
               {".profile", false}};
  for (const auto& c : cases) EXPECT_EQ(fb::file::isTemporaryName(c.name), c.temporary) << c.name;
}

}  // namespace
