/*
 * Lists a directory as bare names, puts such a list in byte order and joins a name back onto its
 * folder. The listing keeps readdir's order, so a caller that needs page order has to sort it.
 */
#include "output/FolderEntries.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <memory>

std::vector<std::string> folderEntryNames(const std::string& folder) {
  std::vector<std::string> names;
  // The deleter runs only for a non-null handle, so a failed opendir needs no cleanup, and the
  // directory is closed even if growing the vector throws.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir.get())) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  return names;
}

std::vector<std::string> sortArray(const std::vector<std::string>& list) {
  std::vector<std::string> sorted = list;
  // std::string's ordering compares bytes as unsigned characters: the plain comparison.
  std::stable_sort(sorted.begin(), sorted.end());
  return sorted;
}

std::string entryPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}
