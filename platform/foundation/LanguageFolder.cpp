/*
 * Loads a folder's string table and keeps one shared copy per path in a process-wide cache.
 * loadShared checks that the folder exists, takes the table file's identity and returns the cached
 * copy when the identities agree; otherwise it reads through load and replaces the entry. Lookups
 * run on the loaded, constant object and take no lock.
 */
#include "platform/foundation/LanguageFolder.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace fb {

namespace {

// What tells one state of a table file from another; `present` false for no file.
struct TableIdentity {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified = 0, changed = 0;  // nanoseconds
  bool operator==(const TableIdentity&) const = default;
};

TableIdentity identityOf(const std::string& path) {
  TableIdentity id;
  // present stays false here, and two such identities are equal, so the empty table of a folder
  // without a table file is cached too.
  struct stat st {};
  // Links are followed, as the read follows them.
  if (::stat(path.c_str(), &st) != 0) return id;
  const auto ns = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  return {true, st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

struct CachedFolder {
  TableIdentity identity;
  std::shared_ptr<const LanguageFolder> folder;
};

// Guards the map only. It is not held while a table is read, so two threads that miss together may
// both read it, and the entry stored last stays.
std::mutex gCacheMutex;
std::map<std::string, CachedFolder>& cache() {
  static std::map<std::string, CachedFolder> folders;
  return folders;
}

}  // namespace

std::optional<LanguageFolder> LanguageFolder::load(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::optional<StringsTable> table = readStringsFile(path + "/" + kTableFileName);
  return LanguageFolder(path, table ? std::move(*table) : StringsTable{});
}

std::shared_ptr<const LanguageFolder> LanguageFolder::loadShared(const std::string& path) {
  std::error_code ec;
  // Asked before the cache, so a folder removed since gives null even while its table is still
  // cached.
  if (path.empty() || !std::filesystem::is_directory(path, ec)) return nullptr;
  // Taken before the read: a file changed while it is read differs from it at the next call.
  const TableIdentity identity = identityOf(path + "/" + kTableFileName);
  {
    std::lock_guard lock(gCacheMutex);
    auto it = cache().find(path);
    if (it != cache().end() && it->second.identity == identity) return it->second.folder;
  }
  std::optional<LanguageFolder> folder = load(path);
  if (!folder) return nullptr;
  auto shared = std::make_shared<const LanguageFolder>(std::move(*folder));
  std::lock_guard lock(gCacheMutex);
  // Callers still holding the replaced folder keep it alive through their own pointer.
  cache()[path] = {identity, shared};
  return shared;
}

std::string LanguageFolder::lookup(std::string_view key) const {
  auto it = table_.find(key);
  return it == table_.end() ? std::string(key) : it->second;
}

std::string lookupText(const LanguageFolder* folder, std::string_view key) {
  return folder ? folder->lookup(key) : std::string(key);
}

}  // namespace fb
