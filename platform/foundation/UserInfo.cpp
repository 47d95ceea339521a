/*
 * Finds the running user's name and home folder from the password database and the environment.
 * loginName and homeFolder fetch both sources and hand them to the pure forms, which treat an
 * empty value like a missing one. The order differs: the entry comes first for the name, the
 * environment first for the folder.
 */
#include "platform/foundation/UserInfo.h"

#include <errno.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace fb {

namespace {
std::optional<std::string> nonEmpty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}
}  // namespace

std::optional<PasswordEntry> passwordEntryForUid(uid_t uid) {
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 4096);
  for (;;) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    int rc = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the buffer was too small, so it doubles and retries; from 1 MiB on, the lookup
    // gives up with nullopt.
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || !found) return std::nullopt;
    // The strings are copied because found's pointers lead into buffer, which ends with this call.
    return PasswordEntry{found->pw_name ? found->pw_name : "", found->pw_dir ? found->pw_dir : ""};
  }
}

std::string loginNameFrom(const std::optional<PasswordEntry>& entry, const EnvLookup& env) {
  if (entry && !entry->name.empty()) return entry->name;
  if (auto v = nonEmpty(env("LOGNAME"))) return *v;
  if (auto v = nonEmpty(env("USER"))) return *v;
  return "";
}

std::string homeFolderFrom(const std::optional<PasswordEntry>& entry, const EnvLookup& env) {
  if (auto v = nonEmpty(env("HOME"))) return *v;
  if (entry && !entry->home.empty()) return entry->home;
  return "";
}

std::string loginName() {
  return loginNameFrom(passwordEntryForUid(::geteuid()), processEnvironment());
}

std::string homeFolder() {
  return homeFolderFrom(passwordEntryForUid(::geteuid()), processEnvironment());
}

}  // namespace fb
