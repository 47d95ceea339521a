#include "platform/foundation/UserSettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/foundation/Console.h"
#include "platform/foundation/UserInfo.h"

namespace fb::usersettings {

namespace fs = std::filesystem;

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The atomic writer replaces a file by renaming a new one beside it, so the folder must take a
// new entry; an existing file must be writable as well, or the user was not meant to change it.
bool replaceable(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0) return false;
  return !exists(path) || ::access(path.c_str(), W_OK) == 0;
}

// Creates each missing folder of `folder` with mode 0700 (the configuration home included, as
// the desktop's own tools would).
bool makeFolders(const fs::path& folder) {
  fs::path built;
  for (const fs::path& part : folder) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies the shipped bytes into a new file that only its owner may read; never follows a link
// at the copy's name and never replaces an existing file. A shipped file this user cannot read
// gives no copy: the first write then starts it afresh, as reading found nothing either.
bool seed(const std::string& shipped, const std::string& copy) {
  int in = ::open(shipped.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return true;
  int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[8192];
  while (ok) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0)
        ok = false;
      else
        done += w;
    }
  }
  ::close(in);
  // On the disk before anything relies on it: a write of bytes the copy already holds leaves
  // the copy as it is (FileWrite.h), so this may be the only time they are written.
  if (ok && ::fsync(out) != 0) ok = false;
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(copy.c_str());
  return ok;
}

}  // namespace

std::string configFolderFrom(const EnvLookup& env, const std::string& homeFolder) {
  // A relative $XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
  if (auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/')
    return *xdg + "/feederbench";
  if (homeFolder.empty()) return "";
  return homeFolder + "/.config/feederbench";
}

std::string configFolder() {
  return configFolderFrom(processEnvironment(), homeFolder());
}

std::string dataSourceCopyName(const std::string& shippedPath) {
  const fs::path path(shippedPath);
  for (fs::path folder = path.parent_path(); folder.has_relative_path();
       folder = folder.parent_path()) {
    const std::string name = folder.filename().string();
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".ds") == 0)
      return "sources/" + name.substr(0, name.size() - 3) + "/" + path.filename().string();
  }
  return "sources/" + path.parent_path().filename().string() + "/" + path.filename().string();
}

SettingsLocation locationIn(const std::string& configFolder, const std::string& shipped,
                            const std::string& copyName) {
  if (configFolder.empty()) return {shipped, ""};
  return {shipped, configFolder + "/" + copyName};
}

SettingsLocation profileLocation(const std::string& shippedProfile) {
  return locationIn(configFolder(), shippedProfile, kProfileCopyName);
}

SettingsLocation dataSourceLocation(const std::string& shippedSettings) {
  return locationIn(configFolder(), shippedSettings, dataSourceCopyName(shippedSettings));
}

std::string pathForReading(const SettingsLocation& where) {
  if (!where.copy.empty() && exists(where.copy)) return where.copy;
  return where.shipped;
}

std::string pathForWriting(const SettingsLocation& where) {
  if (!where.copy.empty() && exists(where.copy)) return where.copy;
  if (where.copy.empty() || replaceable(where.shipped)) return where.shipped;
  // Without the bundle's folder there is no installation to stand in for: the write fails at
  // the shipped path, as it always did.
  struct stat folder {};
  if (::stat(fs::path(where.shipped).parent_path().c_str(), &folder) != 0 ||
      !S_ISDIR(folder.st_mode))
    return where.shipped;
  if (!makeFolders(fs::path(where.copy).parent_path())) {
    fb::consolef("Cannot create the folder of %s; settings stay unsaved", where.copy.c_str());
    return where.shipped;
  }
  if (exists(where.shipped) && !seed(where.shipped, where.copy)) {
    fb::consolef("Cannot copy %s to %s; settings stay unsaved", where.shipped.c_str(),
                 where.copy.c_str());
    return where.shipped;
  }
  return where.copy;
}

}  // namespace fb::usersettings
