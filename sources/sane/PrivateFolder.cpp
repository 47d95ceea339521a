/*
 * Picks the first usable place for the private folder from the environment and has
 * ensurePrivateFolder() make it. That call also receives the fallback places, so the folder
 * returned can differ from the one asked for.
 */
#include "sources/sane/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/SecureFolder.h"

namespace fb::sanebridge {

namespace {
bool isFolder(const std::string& path) {
  struct stat st {};
  // The empty test must come before front(), which is undefined on an empty string. Relative paths
  // are refused, as they would depend on the working directory.
  return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}
}  // namespace

std::optional<std::string> privateFolder(const fb::EnvLookup& env, std::string* error) {
  fb::PrivateFolderFallback fallback;
  fallback.runtimeDir = env("XDG_RUNTIME_DIR").value_or("");
  // An unusable TMPDIR leaves the fallback's default in place.
  if (auto tmp = env("TMPDIR"); tmp && isFolder(*tmp)) fallback.tempDir = *tmp;
  const std::string home = env("HOME").value_or("");

  std::string wanted;
  if (isFolder(fallback.runtimeDir) && fb::isPrivateFolder(fallback.runtimeDir)) {
    wanted = fallback.runtimeDir + "/" + kPrivateFolderName;
  } else if (isFolder(home)) {
    const std::string cache = home + "/.cache";
    ::mkdir(cache.c_str(), 0700);  // an existing one is fine as it is
    wanted = cache + "/" + kPrivateFolderName;
  } else {
    // The user id keeps different users' folders apart in the shared temporary folder.
    wanted = fallback.tempDir + "/" + kPrivateFolderName + "-" + std::to_string(::geteuid());
  }
  std::string folder = fb::ensurePrivateFolder(wanted, fallback);
  if (folder.empty()) {
    if (error) *error = "no private folder could be made for " + wanted;
    return std::nullopt;
  }
  return folder;
}

}  // namespace fb::sanebridge
