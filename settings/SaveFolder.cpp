#include "settings/SaveFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/foundation/Console.h"
#include "settings/PathText.h"

namespace savefolder {

Split splitAtScanStart(std::string_view text) {
  Split split;
  if (pathtext::endsWithSlash(text)) {
    split.saveImageName = std::string(kDefaultBaseName);
    split.createFolerprofileFolderName = std::string(text);
    split.namesFolder = true;
  } else {
    split.saveImageName = pathtext::lastPathComponent(text);
    split.createFolerprofileFolderName = pathtext::deletingLastPathComponent(text);
  }
  return split;
}

std::string baseNameForFolderChoice(std::string_view text) {
  if (text.empty() || pathtext::endsWithSlash(text)) return std::string(kDefaultBaseName);
  return pathtext::lastPathComponent(text);
}

std::string joinAfterFolderChoice(std::string_view folder, std::string_view baseName) {
  std::string joined(folder);
  joined += '/';
  joined += baseName;
  return joined;
}

std::string defaultSaveFolderText(std::string_view homeFolder) {
  std::string text = pathtext::appendingPathComponent(homeFolder, "Documents");
  text += '/';
  text += kDefaultBaseName;
  return text;
}

std::string savePathForProfile(std::string_view text) {
  std::string stored(text);
  if (pathtext::endsWithSlash(text)) stored += kDefaultBaseName;
  return stored;
}

bool createSaveFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Anything at the path, a file included, counts as present (symlinks are not followed).
  if (fs::symlink_status(folder, ec).type() != fs::file_type::not_found) return true;
  ec.clear();
  fs::create_directories(folder, ec);
  if (ec) {
    fb::consolef("Error! %s", ec.message().c_str());
    return false;
  }
  fb::console("Success!");
  return true;
}

}  // namespace savefolder
