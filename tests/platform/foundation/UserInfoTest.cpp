/*
 * Checks how a user's login name and home folder are chosen from two sources, the password
 * database and the environment. The table tests pass both sources in, so their results don't
 * depend on the account running them. The later tests ask the real system, and the last one
 * changes user in a forked child to leave the test process as it was.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/foundation/UserInfo.h"

namespace {

using fb::fixedEnvironment;
using fb::PasswordEntry;

// A non-empty entry name wins, then LOGNAME, then USER. Empty counts as absent: LOGNAME "" with
// USER "carl" gives "carl".
TEST(UserInfo, LoginName) {
  struct {
    std::optional<PasswordEntry> entry;
    std::map<std::string, std::string> env;
    const char* name;
  } cases[] = {
      {PasswordEntry{"anna", "/home/anna"}, {{"LOGNAME", "other"}, {"USER", "x"}}, "anna"},
      {std::nullopt, {{"LOGNAME", "bob"}, {"USER", "x"}}, "bob"},
      {std::nullopt, {{"LOGNAME", ""}, {"USER", "carl"}}, "carl"},
      {PasswordEntry{"", "/"}, {{"USER", "dora"}}, "dora"},
      {std::nullopt, {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fb::loginNameFrom(c.entry, fixedEnvironment(c.env)), c.name);
}

// The order is reversed here: a non-empty HOME overrides the entry's folder.
TEST(UserInfo, HomeFolder) {
  struct {
    std::optional<PasswordEntry> entry;
    std::map<std::string, std::string> env;
    const char* home;
  } cases[] = {
      {PasswordEntry{"anna", "/home/anna"}, {{"HOME", "/srv/anna"}}, "/srv/anna"},
      {PasswordEntry{"anna", "/home/anna"}, {}, "/home/anna"},
      {PasswordEntry{"anna", "/home/anna"}, {{"HOME", ""}}, "/home/anna"},
      {std::nullopt, {{"HOME", "/h"}}, "/h"},
      {std::nullopt, {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fb::homeFolderFrom(c.entry, fixedEnvironment(c.env)), c.home);
}

TEST(UserInfo, RunningUser) {
  struct passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  auto entry = fb::passwordEntryForUid(geteuid());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, pw->pw_name);
  EXPECT_EQ(entry->home, pw->pw_dir);
  EXPECT_EQ(fb::loginName(), pw->pw_name);
  EXPECT_FALSE(fb::homeFolder().empty());
  EXPECT_FALSE(fb::passwordEntryForUid(static_cast<uid_t>(-2)));  // no such user
}

// The entry is looked up once per user id: a process that becomes another user (a test's
// child, a helper dropping root) is told its new name, not the one it had.
TEST(UserInfo, AnotherEffectiveUserIsLookedUpAgain) {
  if (::geteuid() != 0) GTEST_SKIP() << "becoming another user needs root";
  struct passwd* other = getpwnam("nobody");
  if (!other || other->pw_uid == 0) GTEST_SKIP() << "no user nobody";
  // Copied out because the getpwuid call below may overwrite the static record behind `other`.
  const uid_t uid = other->pw_uid;
  const std::string name = other->pw_name;
  // Looks root up before the fork, so the child inherits whatever that lookup left in memory.
  ASSERT_EQ(fb::loginName(), getpwuid(0)->pw_name);

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit skips the exit handlers and stdio buffers inherited from the parent.
  if (child == 0) {
    if (::setresuid(uid, uid, uid) != 0) ::_exit(3);
    ::_exit(fb::loginName() == name ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3 cannot become " << name << ", 4 the old name";
}

}  // namespace
