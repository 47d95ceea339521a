#pragma once
// The running user: the login (short) name and the home folder.
// The login name is the password entry's name of the effective user, else $LOGNAME, else $USER.
// The home folder is $HOME, else the password entry's folder. Either is "" when nothing
// tells it.

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/foundation/Environment.h"

namespace fb {

struct PasswordEntry {
  std::string name;
  std::string home;
};

// The password entry of a user id (getpwuid_r); nullopt when there is none.
std::optional<PasswordEntry> passwordEntryForUid(uid_t uid);

// Pure forms over a password entry and an environment.
std::string loginNameFrom(const std::optional<PasswordEntry>& entry, const EnvLookup& env);
std::string homeFolderFrom(const std::optional<PasswordEntry>& entry, const EnvLookup& env);

// For the running process (effective user, process environment); the password entry is looked
// up once per user id.
std::string loginName();
std::string homeFolder();

}  // namespace fb
