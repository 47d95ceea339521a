/*
 * Both functions cut the path to its last component first, so a dot in a parent folder's name
 * can't be taken for an extension.
 */
#include "ui/PagePath.h"

#include <filesystem>

namespace {

std::filesystem::path lastComponent(const std::string& path) {
  std::filesystem::path p(path);
  // "folder/" names the folder itself.
  if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();
  return p.filename();
}

}  // namespace

std::string pathExtension(const std::string& path) {
  std::string ext = lastComponent(path).extension().string();
  // Drops the leading dot: "a/scan.tar.gz" gives "gz", while baseNameOf gives "scan.tar".
  return ext.empty() ? ext : ext.substr(1);
}

std::string baseNameOf(const std::string& path) {
  return lastComponent(path).stem().string();
}
