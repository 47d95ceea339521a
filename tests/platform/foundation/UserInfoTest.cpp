/*
 * Checks where the user's login name and home folder come from. The two rules are tested with
 * made-up password entries and fixed environments, and the last test compares the real lookups
 * with what getpwuid says about the running user. The order differs between them: the password
 * entry comes first for the name, the environment for the home folder.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/foundation/UserInfo.h"

namespace {

using fb::fixedEnvironment;
using fb::PasswordEntry;

// An empty name counts as absent at every step, so an entry without a name falls through to
// LOGNAME and then USER. With no source left the result is empty.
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

// HOME overrides the password entry unless it is unset or empty.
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
  // The password entry outranks LOGNAME and USER, so this holds whatever the test's environment
  // contains.
  EXPECT_EQ(fb::loginName(), pw->pw_name);
  EXPECT_FALSE(fb::homeFolder().empty());
  EXPECT_FALSE(fb::passwordEntryForUid(static_cast<uid_t>(-2)));  // no such user
}

}  // namespace
