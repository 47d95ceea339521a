/*
 * Reads and changes the "Default" dictionary of a source's settings file. Both functions first
 * turn the given path into the per-user one, separately for reading and for writing. A change
 * loads the whole root, merges the new values in memory and writes everything back, so keys it
 * does not know survive.
 */
#include "sources/common/SettingsFile.h"

#include <filesystem>

#include "platform/foundation/Console.h"
#include "platform/foundation/UserSettingsFile.h"

namespace fb::sourcekit {

std::optional<fb::plist::Dictionary> readDefaults(const std::string& settingsPath,
                                                  std::string_view sourceName,
                                                  std::string_view instead) {
  const std::string path =
      fb::usersettings::pathForReading(fb::usersettings::dataSourceLocation(settingsPath));
  // With an error code, exists() reports false instead of throwing, so a path that cannot be
  // examined counts as a missing file.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  const std::string name(sourceName), rest(instead);
  auto root = fb::plist::readDictionaryFile(path);
  if (!root) {
    fb::consolef("%s: settings file %s is unreadable; %s", name.c_str(), path.c_str(),
                 rest.c_str());
    return std::nullopt;
  }
  const fb::plist::Dictionary* defaults = fb::plist::dictionaryFor(*root, "Default");
  if (!defaults) {
    fb::consolef("%s: settings file %s has no \"Default\"; %s", name.c_str(), path.c_str(),
                 rest.c_str());
    return std::nullopt;
  }
  return *defaults;
}

bool updateDefaults(const std::string& settingsPath, const fb::plist::Dictionary& changes,
                    std::string_view sourceName) {
  const std::string path =
      fb::usersettings::pathForWriting(fb::usersettings::dataSourceLocation(settingsPath));
  const std::string name(sourceName);
  fb::plist::Dictionary root;
  std::error_code ec;
  // A missing file leaves root empty, and the steps below then build it from nothing.
  if (std::filesystem::exists(path, ec)) {
    auto read = fb::plist::readDictionaryFile(path);
    if (!read) {
      fb::consolef("%s: %s is unreadable; its settings are left unchanged", name.c_str(),
                   path.c_str());
      return false;
    }
    root = std::move(*read);
  }
  auto it = root.find("Default");
  // Only a missing "Default" is added. One of another type is found and kept, and the null check
  // below then stops the change.
  if (it == root.end()) it = root.emplace("Default", fb::plist::Dictionary{}).first;
  fb::plist::Dictionary* defaults = it->second.dictionary();
  if (!defaults) {
    fb::consolef("%s: \"Default\" in %s is no dictionary; left unchanged", name.c_str(),
                 path.c_str());
    return false;
  }
  // Setting Language to 3 in a dictionary with Language 1 and another key replaces the 1 and
  // leaves the other key alone.
  for (const auto& [key, value] : changes) (*defaults)[key] = value;
  if (!fb::plist::writeDictionaryFile(path, root)) {
    fb::consolef("%s: cannot write %s; its settings are unchanged", name.c_str(), path.c_str());
    return false;
  }
  return true;
}

}  // namespace fb::sourcekit
