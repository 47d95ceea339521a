#pragma once
// Finding data-source bundles in the sources folder. A bundle is a folder "NAME.ds" (the
// extension compared without regard to case) holding "Versions/A/Resources/Info.plist", whose
// "CFBundleExecutable" names the plugin "Versions/A/<executable>". Loading the plugin is the
// manager's job (SourcePlugin.h); this only reads the folder and the description files.

#include <string>
#include <string_view>
#include <vector>

namespace fb::dsm {

struct SourceBundle {
  std::string folderName;      // "NAME.ds", as listed in the sources folder
  std::string bundlePath;      // sources folder + "/" + folderName
  std::string executablePath;  // bundlePath + "/Versions/A/" + CFBundleExecutable
};

struct BundleScan {
  // The usable bundles, ordered by folder name (byte order), so that the enumeration of the
  // sources is the same on every run.
  std::vector<SourceBundle> bundles;
  // One line for every bundle that was left out, saying which and why.
  std::vector<std::string> problems;
};

// True when `name` ends in ".ds" in any case ("Scanner.DS" yes, "Scanner.dsx" no, ".ds" no).
bool hasSourceExtension(std::string_view name);

// Empty when `name` is a usable plugin file name; otherwise why not. The name comes from a file
// that anyone who installs a bundle controls, so it must stay a plain name inside the bundle.
std::string executableNameProblem(std::string_view name);

// Reads the sources folder. A missing or unreadable folder gives no bundles and no problems.
BundleScan scanSourcesFolder(const std::string& sourcesFolder);

}  // namespace fb::dsm
