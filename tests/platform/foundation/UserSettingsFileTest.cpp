// The per-user settings rule: where the configuration folder is, what a data source's copy is
// called, and which file is read and written for a shipped file the user may or may not
// replace. The "may not" cases run in a child process as uid 65534 when the test runs as root
// (root may replace anything), or on a folder without write permission otherwise.

#include "platform/foundation/UserSettingsFile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace fb::usersettings;

namespace {

struct ConfigCase {
  std::map<std::string, std::string> env;
  std::string home;
  std::string expected;
};

TEST(UserSettingsFile, TheConfigurationFolderFollowsXdgConfigHome) {
  const ConfigCase cases[] = {
      {{{"XDG_CONFIG_HOME", "/x/conf"}}, "/home/a", "/x/conf/feederbench"},
      {{}, "/home/a", "/home/a/.config/feederbench"},
      // A relative or empty value is not a configuration home.
      {{{"XDG_CONFIG_HOME", "conf"}}, "/home/a", "/home/a/.config/feederbench"},
      {{{"XDG_CONFIG_HOME", ""}}, "/home/a", "/home/a/.config/feederbench"},
      {{}, "", ""},
  };
  for (const ConfigCase& c : cases)
    EXPECT_EQ(configFolderFrom(fb::fixedEnvironment(c.env), c.home), c.expected) << c.expected;
}

TEST(UserSettingsFile, ADataSourcesCopyIsNamedAfterItsBundle) {
  EXPECT_EQ(dataSourceCopyName("/L/Sources/Zelvora Virtual Feeder.ds/Versions/A/zvscan.plist"),
            "sources/Zelvora Virtual Feeder/zvscan.plist");
  EXPECT_EQ(dataSourceCopyName("/opt/Other.ds/zvscan.plist"), "sources/Other/zvscan.plist");
  // Not inside a bundle: the file's folder names it.
  EXPECT_EQ(dataSourceCopyName("/opt/plain/zvscan.plist"), "sources/plain/zvscan.plist");
}

class RuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shippedFolder_ = tmp_.str() + "/install/Feeder.ds/Versions/A";
    fs::create_directories(shippedFolder_);
    shipped_ = shippedFolder_ + "/zvscan.plist";
    fbtest::writeFile(shipped_, "shipped bytes");
    config_ = tmp_.str() + "/home/.config/feederbench";
    where_ = locationIn(config_, shipped_, dataSourceCopyName(shipped_));
  }

  // Runs `body` where the shipped folder and file cannot be replaced; returns its exit code.
  int withoutWriteAccess(const std::function<bool()>& body) {
    if (::geteuid() != 0) {
      fs::permissions(shippedFolder_, fs::perms(0555), fs::perm_options::replace);
      if (fs::exists(shipped_))
        fs::permissions(shipped_, fs::perms(0444), fs::perm_options::replace);
      bool ok = body();
      fs::permissions(shippedFolder_, fs::perms(0755), fs::perm_options::replace);
      return ok ? 0 : 1;
    }
    fs::create_directories(tmp_.str() + "/home");
    if (::chown((tmp_.str() + "/home").c_str(), 65534, 65534) != 0) return 4;
    fs::permissions(tmp_.path(), fs::perms(0755), fs::perm_options::replace);
    if (fs::exists(shipped_)) fs::permissions(shipped_, fs::perms(0644), fs::perm_options::replace);
    pid_t pid = fork();
    if (pid == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
  }

  fbtest::TempDir tmp_;
  std::string shippedFolder_, shipped_, config_;
  SettingsLocation where_;
};

TEST_F(RuleTest, AWritableShippedFileIsUsedInPlace) {
  EXPECT_EQ(pathForReading(where_), shipped_);
  EXPECT_EQ(pathForWriting(where_), shipped_);
  EXPECT_FALSE(fs::exists(config_)) << "nothing is made in the user's folder";
}

TEST_F(RuleTest, TheUsersCopyIsPreferredOnceItExists) {
  fbtest::writeFile(where_.copy, "user bytes");
  EXPECT_EQ(pathForReading(where_), where_.copy);
  EXPECT_EQ(pathForWriting(where_), where_.copy);
  EXPECT_EQ(fbtest::readFile(where_.copy), "user bytes");
}

TEST_F(RuleTest, AShippedFileTheUserMayNotReplaceIsCopiedForTheFirstWrite) {
  const std::string copy = where_.copy;
  int rc = withoutWriteAccess([&] {
    // Reading alone makes no copy.
    if (pathForReading(where_) != shipped_ || fs::exists(copy)) return false;
    if (pathForWriting(where_) != copy) return false;
    struct stat st {};
    if (::stat(copy.c_str(), &st) != 0 || (st.st_mode & 077) != 0) return false;
    if (::stat(fs::path(copy).parent_path().c_str(), &st) != 0 || (st.st_mode & 077) != 0)
      return false;
    return fbtest::readFile(copy) == "shipped bytes" && pathForReading(where_) == copy;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(fbtest::readFile(shipped_), "shipped bytes");
}

TEST_F(RuleTest, AMissingShippedFileTheUserMayNotCreateGetsAnEmptyCopyFolder) {
  fs::remove(shipped_);
  const std::string copy = where_.copy;
  int rc = withoutWriteAccess([&] {
    // The writer creates the copy itself; the rule only prepares its folder.
    return pathForWriting(where_) == copy && !fs::exists(copy) &&
           fs::is_directory(fs::path(copy).parent_path());
  });
  EXPECT_EQ(rc, 0);
}

TEST_F(RuleTest, AFolderThatDoesNotExistIsNoInstallationToCopy) {
  const std::string nowhere = tmp_.str() + "/no/such/Feeder.ds/zvscan.plist";
  SettingsLocation where = locationIn(config_, nowhere, dataSourceCopyName(nowhere));
  EXPECT_EQ(pathForWriting(where), nowhere);
  EXPECT_FALSE(fs::exists(config_));
}

TEST_F(RuleTest, WithoutAConfigurationFolderTheShippedFileIsAllThereIs) {
  SettingsLocation none = locationIn("", shipped_, "x/zvscan.plist");
  EXPECT_EQ(none.copy, "");
  EXPECT_EQ(pathForReading(none), shipped_);
  EXPECT_EQ(pathForWriting(none), shipped_);
}

}  // namespace
