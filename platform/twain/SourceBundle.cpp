/*
 * Turns the sources folder into a sorted list of usable bundles and a list of complaints, without
 * loading any plugin. Entries are first filtered by extension, then checked in turn for a folder,
 * a readable description, an executable entry, an acceptable name and an existing file. The first
 * check that fails adds one line to the problems and moves on to the next bundle.
 */
#include "platform/twain/SourceBundle.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/foundation/PropertyList.h"

namespace fb::dsm {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInfoPlist = "Versions/A/Resources/Info.plist";

std::string skipped(const std::string& folderName, const std::string& reason) {
  return "Data source \"" + folderName + "\" skipped: " + reason;
}

}  // namespace

bool hasSourceExtension(std::string_view name) {
  // Also protects the subtraction below, which would wrap around for a name shorter than three
  // characters.
  if (name.size() <= 3) return false;
  std::string_view ext = name.substr(name.size() - 3);
  return ext[0] == '.' && (ext[1] == 'd' || ext[1] == 'D') && (ext[2] == 's' || ext[2] == 'S');
}

std::string executableNameProblem(std::string_view name) {
  if (name.empty()) return "CFBundleExecutable is empty";
  if (name == "." || name == "..") return "CFBundleExecutable is not a file name";
  // A slash could lead the joined path out of Versions/A. A NUL would end the path early once it
  // is passed on as a C string, so a different file would be opened than the one checked.
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return "CFBundleExecutable must name a file inside Versions/A, not a path";
  return {};
}

BundleScan scanSourcesFolder(const std::string& sourcesFolder) {
  BundleScan scan;
  std::error_code ec;
  fs::directory_iterator it(sourcesFolder, ec);
  if (ec) return scan;

  std::vector<std::string> names;
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    if (hasSourceExtension(name)) names.push_back(std::move(name));
  }
  // Directory order is unspecified, and the manager numbers the sources in this order. Sorting is
  // by bytes, so "B.ds" comes before "a.ds".
  std::sort(names.begin(), names.end());

  for (const std::string& name : names) {
    std::string bundlePath = sourcesFolder + "/" + name;
    // With an error code passed, a failed lookup counts as "not a folder" instead of throwing.
    if (!fs::is_directory(bundlePath, ec)) {
      scan.problems.push_back(skipped(name, "it is not a folder"));
      continue;
    }
    std::string infoPath = bundlePath + "/" + std::string(kInfoPlist);
    auto info = plist::readDictionaryFile(infoPath);
    if (!info) {
      scan.problems.push_back(skipped(name, "no readable " + std::string(kInfoPlist)));
      continue;
    }
    auto executable = plist::stringFor(*info, "CFBundleExecutable");
    if (!executable) {
      scan.problems.push_back(skipped(name, "its Info.plist has no CFBundleExecutable"));
      continue;
    }
    if (std::string problem = executableNameProblem(*executable); !problem.empty()) {
      scan.problems.push_back(skipped(name, problem));
      continue;
    }
    std::string executablePath = bundlePath + "/Versions/A/" + *executable;
    if (!fs::is_regular_file(executablePath, ec)) {
      scan.problems.push_back(
          skipped(name, "the plugin Versions/A/" + *executable + " is missing"));
      continue;
    }
    scan.bundles.push_back({name, std::move(bundlePath), std::move(executablePath)});
  }
  return scan;
}

}  // namespace fb::dsm
