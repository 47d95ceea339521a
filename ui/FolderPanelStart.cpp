#include "ui/FolderPanelStart.h"

#include <filesystem>
#include <system_error>

std::string folderPanelStart(const std::string& text) {
  if (text.empty() || text.front() != '/') return "";
  // The last component is the base name; a text ending in "/" names the folder itself.
  std::string folder = text.substr(0, text.rfind('/') + 1);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec) ? folder : "";
}
