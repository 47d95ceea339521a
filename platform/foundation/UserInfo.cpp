#include "platform/foundation/UserInfo.h"

#include <errno.h>
#include <pwd.h>
#include <unistd.h>

#include <mutex>
#include <utility>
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

namespace {

// The effective user's entry, looked up once for each user id the process runs as (every
// settings read and write asks for the login name or the home folder). A failed look-up is
// tried again the next time.
std::optional<PasswordEntry> runningUsersEntry() {
  static std::mutex mutex;
  static std::optional<std::pair<uid_t, PasswordEntry>> known;
  const uid_t uid = ::geteuid();
  {
    std::lock_guard lock(mutex);
    if (known && known->first == uid) return known->second;
  }
  std::optional<PasswordEntry> entry = passwordEntryForUid(uid);
  if (entry) {
    std::lock_guard lock(mutex);
    known.emplace(uid, *entry);
  }
  return entry;
}

}  // namespace

std::string loginName() {
  return loginNameFrom(runningUsersEntry(), processEnvironment());
}

std::string homeFolder() {
  const EnvLookup env = processEnvironment();
  // $HOME comes first: then the password entry is not needed at all.
  std::string home = homeFolderFrom(std::nullopt, env);
  return home.empty() ? homeFolderFrom(runningUsersEntry(), env) : home;
}

}  // namespace fb
