/*
 * Turns the save-folder text into an output folder and a base name, and builds such texts from
 * their parts. A trailing slash marks a text that names only a folder, so making a text absolute
 * must not lose it. Only createSaveFolder touches the disk.
 */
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

std::string absoluteSaveFolderText(std::string_view text, std::string_view homeFolder) {
  if (text.empty() || text.front() == '/') return std::string(text);
  // The added slash lets the next line strip both characters; the empty rest then ends as the home
  // folder with a trailing slash. "~bob/x" is not expanded and lands under the home folder.
  if (text == "~") text = "~/";
  if (text.substr(0, 2) == "~/") text.remove_prefix(2);
  std::string absolute = pathtext::appendingPathComponent(homeFolder, text);
  // appendingPathComponent drops a trailing slash of the home folder only; the text's own
  // trailing slash (a folder text) must survive.
  if (pathtext::endsWithSlash(text) || text.empty()) {
    // "Scans/" has already brought its slash along, and a home folder of "/" ends in one.
    if (!pathtext::endsWithSlash(absolute)) absolute += '/';
  }
  return absolute;
}

std::string baseNameForFolderChoice(std::string_view text) {
  if (text.empty()) return std::string();
  if (pathtext::endsWithSlash(text)) return std::string(kDefaultBaseName);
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
  // "/x/Scans/" is stored as "/x/Scans/Image", which splits to the same base name but with
  // namesFolder false.
  if (pathtext::endsWithSlash(text)) stored += kDefaultBaseName;
  return stored;
}

bool createSaveFolder(const std::string& folder, bool report) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Anything at the path, a file included, counts as present (symlinks are not followed).
  if (fs::symlink_status(folder, ec).type() != fs::file_type::not_found) return true;
  ec.clear();
  fs::create_directories(folder, ec);
  // The error code decides, since create_directories also returns false when it made no new
  // directory.
  if (ec) {
    if (report) fb::consolef("Error! %s", ec.message().c_str());
    return false;
  }
  if (report) fb::console("Success!");
  return true;
}

}  // namespace savefolder
