#include "sources/common/SettingsFile.h"

#include <filesystem>

#include "platform/foundation/Console.h"

namespace fb::sourcekit {

bool updateDefaults(const std::string& path, const fb::plist::Dictionary& changes,
                    std::string_view sourceName) {
  const std::string name(sourceName);
  fb::plist::Dictionary root;
  std::error_code ec;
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
  if (it == root.end()) it = root.emplace("Default", fb::plist::Dictionary{}).first;
  fb::plist::Dictionary* defaults = it->second.dictionary();
  if (!defaults) {
    fb::consolef("%s: \"Default\" in %s is no dictionary; left unchanged", name.c_str(),
                 path.c_str());
    return false;
  }
  for (const auto& [key, value] : changes) (*defaults)[key] = value;
  if (!fb::plist::writeDictionaryFile(path, root)) {
    fb::consolef("%s: cannot write %s; its settings are unchanged", name.c_str(), path.c_str());
    return false;
  }
  return true;
}

}  // namespace fb::sourcekit
