// A settings write whose bytes are already in the file leaves the file alone (no temporary, no
// sync, no rename: its inode and times stay), but only when a rewrite would change nothing else
// about it either; a changed one is still written safely.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/foundation/FileWrite.h"
#include "platform/foundation/PropertyList.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using fb::file::WritePolicy;

namespace {

struct ScopedUmask {
  explicit ScopedUmask(mode_t mask) : old(static_cast<mode_t>(::syscall(SYS_umask, mask))) {}
  ~ScopedUmask() { ::syscall(SYS_umask, old); }
  mode_t old;
};

// What a rewrite changes even when the bytes stay: the inode and the modification time.
struct Stamp {
  ino_t inode = 0;
  std::int64_t modified = 0;
  mode_t mode = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          st.st_mode & 07777};
}

// Sets the file's times a day back, so that any write since shows in them.
void age(const std::string& path) {
  struct timespec times[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

std::vector<std::string> entries(const fbtest::TempDir& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

constexpr WritePolicy kKeepsMode{.leaveUnchanged = true};
constexpr WritePolicy kPrivate{
    .newFileMode = 0600, .keepReplacedMode = false, .leaveUnchanged = true};

TEST(UnchangedWrite, TheSameBytesAgainLeaveTheFileAsItIsAndNewOnesAreWrittenSafely) {
  ScopedUmask mask(022);
  struct {
    const char* name;
    WritePolicy policy;
    bool leftAlone;  // whether a write of the same bytes leaves the file
    mode_t mode;     // after the changed write
  } cases[] = {
      {"kept mode", kKeepsMode, true, 0640},
      {"own mode", kPrivate, true, 0600},
      {"not asked", {}, false, 0640},
  };
  for (const auto& c : cases) {
    fbtest::TempDir dir;
    const std::string path = dir.file("settings.plist");
    ASSERT_TRUE(fb::file::writeFileAtomically(path, std::string_view("<same/>"), c.policy));
    ASSERT_EQ(::chmod(path.c_str(), c.policy.keepReplacedMode ? 0640 : 0600), 0);
    age(path);
    const Stamp before = stampOf(path);

    ASSERT_TRUE(fb::file::writeFileAtomically(path, std::string_view("<same/>"), c.policy));
    EXPECT_EQ(stampOf(path) == before, c.leftAlone) << c.name;
    EXPECT_EQ(fbtest::readFile(path), "<same/>") << c.name;

    age(path);
    const Stamp unchanged = stampOf(path);
    ASSERT_TRUE(fb::file::writeFileAtomically(path, std::string_view("<changed/>"), c.policy));
    const Stamp after = stampOf(path);
    EXPECT_EQ(fbtest::readFile(path), "<changed/>") << c.name;
    EXPECT_NE(after.inode, unchanged.inode) << c.name << ": not replaced by a new file";
    EXPECT_GT(after.modified, unchanged.modified) << c.name;
    EXPECT_EQ(after.mode, c.mode) << c.name;
    EXPECT_EQ(entries(dir), std::vector<std::string>{"settings.plist"}) << c.name;
  }
}

TEST(UnchangedWrite, APropertyListSavedAgainIsLeftAsItIs) {
  fbtest::TempDir dir;
  const std::string path = dir.file("zvscan.plist");
  const fb::plist::Dictionary settings{{"Default", fb::plist::Dictionary{{"Language", 4}}}};
  ASSERT_TRUE(fb::plist::writeDictionaryFile(path, settings));
  age(path);
  const Stamp before = stampOf(path);
  ASSERT_TRUE(fb::plist::writeDictionaryFile(path, settings));
  EXPECT_EQ(stampOf(path), before);

  ASSERT_TRUE(
      fb::plist::writeDictionaryFile(path, {{"Default", fb::plist::Dictionary{{"Language", 5}}}}));
  EXPECT_NE(stampOf(path).inode, before.inode);
  EXPECT_EQ(
      fb::plist::integerFor(
          *fb::plist::dictionaryFor(*fb::plist::readDictionaryFile(path), "Default"), "Language"),
      5);
}

// The same bytes, in a file that a rewrite would still change: it is rewritten as it always was.
TEST(UnchangedWrite, AFileTheRewriteWouldChangeIsRewrittenThoughItsBytesAreTheSame) {
  ScopedUmask mask(022);
  const std::string bytes = "<same/>";
  struct Case {
    const char* name;
    WritePolicy policy;
    // Prepares the file at `path` in `dir`; false skips the case (not possible here).
    std::function<bool(const fbtest::TempDir& dir, const std::string& path)> prepare;
    std::function<void(const fbtest::TempDir& dir, const std::string& path)> check;
  };
  const Case cases[] = {
      {"a link", kKeepsMode,
       [&](const fbtest::TempDir& dir, const std::string& path) {
         fbtest::writeFile(dir.file("elsewhere"), bytes);
         fs::create_symlink(dir.file("elsewhere"), path);
         return true;
       },
       [&](const fbtest::TempDir& dir, const std::string& path) {
         EXPECT_FALSE(fs::is_symlink(path)) << "a link is replaced by a file";
         EXPECT_EQ(fbtest::readFile(dir.file("elsewhere")), bytes);
       }},
      {"a second name", kKeepsMode,
       [&](const fbtest::TempDir& dir, const std::string& path) {
         fbtest::writeFile(path, bytes);
         return ::link(path.c_str(), dir.file("other name").c_str()) == 0;
       },
       [&](const fbtest::TempDir& dir, const std::string& path) {
         EXPECT_NE(stampOf(path).inode, stampOf(dir.file("other name")).inode);
       }},
      {"a mode the policy changes", kPrivate,
       [&](const fbtest::TempDir&, const std::string& path) {
         fbtest::writeFile(path, bytes);
         return ::chmod(path.c_str(), 0644) == 0;
       },
       [&](const fbtest::TempDir&, const std::string& path) {
         EXPECT_EQ(stampOf(path).mode, 0600u);
       }},
      {"a mode the umask takes bits from",
       {.keepReplacedMode = false, .leaveUnchanged = true},
       [&](const fbtest::TempDir&, const std::string& path) {
         fbtest::writeFile(path, bytes);
         return ::chmod(path.c_str(), 0666) == 0;
       },
       [&](const fbtest::TempDir&, const std::string& path) {
         EXPECT_EQ(stampOf(path).mode, 0644u);
       }},
      {"an extended attribute", kKeepsMode,
       [&](const fbtest::TempDir&, const std::string& path) {
         fbtest::writeFile(path, bytes);
         return ::setxattr(path.c_str(), "user.note", "x", 1, 0) == 0;
       },
       [&](const fbtest::TempDir&, const std::string& path) {
         EXPECT_LT(::getxattr(path.c_str(), "user.note", nullptr, 0), 0);
       }},
      {"another owner", kKeepsMode,
       [&](const fbtest::TempDir&, const std::string& path) {
         fbtest::writeFile(path, bytes);
         return ::geteuid() == 0 && ::chown(path.c_str(), 54321, static_cast<gid_t>(-1)) == 0;
       },
       [&](const fbtest::TempDir&, const std::string& path) {
         struct stat st {};
         ASSERT_EQ(::stat(path.c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, ::geteuid());
       }},
      {"another group", kKeepsMode,
       [&](const fbtest::TempDir&, const std::string& path) {
         fbtest::writeFile(path, bytes);
         return ::geteuid() == 0 && ::chown(path.c_str(), static_cast<uid_t>(-1), 54321) == 0;
       },
       [&](const fbtest::TempDir&, const std::string& path) {
         struct stat st {};
         ASSERT_EQ(::stat(path.c_str(), &st), 0);
         EXPECT_EQ(st.st_gid, ::getegid());
       }},
  };
  for (const Case& c : cases) {
    fbtest::TempDir dir;
    const std::string path = dir.file("settings.plist");
    if (!c.prepare(dir, path)) {
      std::cout << "skipped here: " << c.name << "\n";
      continue;
    }
    age(path);
    const Stamp before = stampOf(path);
    ASSERT_TRUE(fb::file::writeFileAtomically(path, std::string_view(bytes), c.policy)) << c.name;
    EXPECT_NE(stampOf(path).inode, before.inode) << c.name << ": left as it was";
    EXPECT_EQ(fbtest::readFile(path), bytes) << c.name;
    c.check(dir, path);
  }
}

// A write that would fail fails as it always did, though the file already holds its bytes: the
// caller is told the settings could not be written (a data source says so on the console).
TEST(UnchangedWrite, AWriteIntoAFolderThatTakesNoNewFileStillFails) {
  fbtest::TempDir dir;
  const std::string folder = dir.file("bundle"), path = folder + "/zvscan.plist";
  fbtest::writeFile(path, "<same/>");
  // Root may write anywhere: the attempt is then made as another user, whose files these are.
  const bool asOther = ::geteuid() == 0;
  if (asOther) {
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);  // the way in, for the other user
    ASSERT_EQ(::chown(folder.c_str(), 54321, 54321), 0);
    ASSERT_EQ(::chown(path.c_str(), 54321, 54321), 0);
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const auto attempt = [&] {
    return fb::file::writeFileAtomically(path, std::string_view("<same/>"), kKeepsMode).ok();
  };
  bool written = true;
  if (!asOther) {
    written = attempt();
  } else {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setresgid(54321, 54321, 54321) != 0 || ::setresuid(54321, 54321, 54321) != 0)
        ::_exit(3);
      ::_exit(attempt() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "cannot become another user";
    written = WEXITSTATUS(status) != 0;
  }
  ::chmod(folder.c_str(), 0755);
  EXPECT_FALSE(written);
  EXPECT_EQ(fbtest::readFile(path), "<same/>");
}

}  // namespace
