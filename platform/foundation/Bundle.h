#pragma once
// An application bundle: a folder "<name>.app" holding Contents/Info.plist, the executables in
// Contents/MACOS/ and the resources (images, language folders) in Contents/Resources/.
// Values of Info.plist are read from the file on each request, so they are never stale.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/PropertyList.h"

namespace fb {

class Bundle {
 public:
  explicit Bundle(std::string path) : path_(std::move(path)) {}

  // The bundle that holds the running executable; nullopt when it does not run from a bundle.
  static std::optional<Bundle> main();

  const std::string& path() const { return path_; }
  std::string contentsPath() const { return path_ + "/Contents"; }
  std::string executableFolder() const { return path_ + "/Contents/MACOS"; }
  std::string resourcesPath() const { return path_ + "/Contents/Resources"; }
  std::string infoPlistPath() const { return path_ + "/Contents/Info.plist"; }
  // A file or folder among the resources ("Floppy.png", "de.lproj").
  std::string pathForResource(std::string_view name) const;

  // The whole Info.plist; nullopt when it is missing or not a dictionary.
  std::optional<plist::Dictionary> infoDictionary() const;
  // One value of Info.plist; nullopt when there is no such key (or no readable file).
  std::optional<plist::Value> infoValue(const std::string& key) const;
  // CFBundleShortVersionString, or "" when it is missing or not a text.
  std::string shortVersionString() const;

 private:
  std::string path_;
};

// The bundle folder of an executable at "<bundle>/Contents/MACOS/<file>"; nullopt for any
// other place.
std::optional<std::string> bundlePathForExecutable(std::string_view executablePath);

// The running executable's own path (from /proc/self/exe).
std::optional<std::string> runningExecutablePath();

}  // namespace fb
