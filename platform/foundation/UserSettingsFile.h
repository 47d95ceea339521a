#pragma once
// Where a settings file that ships inside an installed bundle is read and written, so that every
// user of a shared installation keeps their own choices.
//
// The rule, the same for the program's profile and for every data source's zvscan.plist:
// - Each shipped file has a per-user copy of the same format under the user's configuration
//   folder: "$XDG_CONFIG_HOME/feederbench/<copy name>" ($XDG_CONFIG_HOME when it is an absolute
//   path, else "<home>/.config").
// - Reading prefers the user's copy; without one it reads the shipped file.
// - Writing goes to the user's copy when there is one, else to the shipped file when this user
//   may replace it (a build tree, a user's own installation, root), else — when the shipped
//   file's folder exists, so there is an installation to stand in for — to a new user's copy
//   seeded with the shipped file's bytes (created 0600 in folders created 0700).
// A third-party data source follows the rule by passing its own shipped path: the copy name of
// "…/NAME.ds/Versions/A/zvscan.plist" is "sources/NAME/zvscan.plist".

#include <string>

#include "platform/foundation/Environment.h"

namespace fb::usersettings {

// The copy name of the program's profile.
inline constexpr const char* kProfileCopyName = "ZvFeederBench_lng.plist";

// "<config home>/feederbench"; "" when neither $XDG_CONFIG_HOME nor a home folder tells it.
std::string configFolderFrom(const EnvLookup& env, const std::string& homeFolder);
// For the running process.
std::string configFolder();

// "sources/NAME/<file>" for a file inside the bundle "NAME.ds" (the nearest folder of the path
// whose name ends in ".ds"); "sources/<parent folder>/<file>" when no folder does.
std::string dataSourceCopyName(const std::string& shippedPath);

struct SettingsLocation {
  std::string shipped;  // the file inside the bundle
  std::string copy;     // the user's copy; "" when there is no configuration folder
};

SettingsLocation locationIn(const std::string& configFolder, const std::string& shipped,
                            const std::string& copyName);
// For the running process.
SettingsLocation profileLocation(const std::string& shippedProfile);
SettingsLocation dataSourceLocation(const std::string& shippedSettings);

// The file to read: the user's copy when it exists, else the shipped file.
std::string pathForReading(const SettingsLocation& where);
// The file to write (see the rule above). Seeding the copy may create its folders; when that
// fails the shipped path is returned and the write fails there, as it would without a copy.
std::string pathForWriting(const SettingsLocation& where);

}  // namespace fb::usersettings
