/*
 * Loading checks for the folder and reads its table once; lookups afterwards touch only memory and
 * return copies, so a result outlives the folder object.
 */
#include "platform/foundation/LanguageFolder.h"

#include <filesystem>

namespace fb {

std::optional<LanguageFolder> LanguageFolder::load(const std::string& path) {
  std::error_code ec;
  // The error_code overload reports a failed check as false instead of throwing.
  if (path.empty() || !std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::optional<StringsTable> table = readStringsFile(path + "/" + kTableFileName);
  return LanguageFolder(path, table ? std::move(*table) : StringsTable{});
}

std::string LanguageFolder::lookup(std::string_view key) const {
  auto it = table_.find(key);
  return it == table_.end() ? std::string(key) : it->second;
}

std::string lookupText(const LanguageFolder* folder, std::string_view key) {
  return folder ? folder->lookup(key) : std::string(key);
}

}  // namespace fb
