/*
 * Merges changes into the settings file by reading the whole dictionary, editing it in memory and
 * writing it back. An unreadable file or a \"Default\" of the wrong type ends the call before the
 * write.
 */
#include "sources/virtual/SettingsFile.h"

#include <filesystem>

#include "platform/foundation/Console.h"

namespace fb::virtualfeeder {

bool updateDefaults(const std::string& path, const fb::plist::Dictionary& changes) {
  fb::plist::Dictionary root;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    auto read = fb::plist::readDictionaryFile(path);
    if (!read) {
      fb::consolef("Zelvora Virtual Feeder: %s is unreadable; its settings are left unchanged",
                   path.c_str());
      return false;
    }
    root = std::move(*read);
  }
  auto it = root.find("Default");
  if (it == root.end()) it = root.emplace("Default", fb::plist::Dictionary{}).first;
  // Points into root, so the assignments below change the dictionary that gets written.
  fb::plist::Dictionary* defaults = it->second.dictionary();
  if (!defaults) {
    fb::consolef("Zelvora Virtual Feeder: \"Default\" in %s is no dictionary; left unchanged",
                 path.c_str());
    return false;
  }
  // Existing keys are replaced and new ones added; keys missing from changes stay.
  for (const auto& [key, value] : changes) (*defaults)[key] = value;
  if (!fb::plist::writeDictionaryFile(path, root)) {
    fb::consolef("Zelvora Virtual Feeder: cannot write %s; its settings are unchanged",
                 path.c_str());
    return false;
  }
  return true;
}

}  // namespace fb::virtualfeeder
