#pragma once
// A language folder ("xx.lproj") of a bundle's resources with its default string table
// "Localizable.strings". A text is looked up by key: the table's entry, or the key itself when
// the table has none, the table is missing, or there is no folder at all.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/StringsTable.h"

namespace fb {

class LanguageFolder {
 public:
  static constexpr const char* kTableFileName = "Localizable.strings";

  // Loads the folder at path; nullopt when no folder exists there. A folder without a
  // readable table loads with an empty one.
  static std::optional<LanguageFolder> load(const std::string& path);
  // The same, shared: a table is read once per process, and again only when its file is
  // another one or was changed since (identity, size or times differ), so a table replaced
  // while the program runs is still read fresh. Null when no folder exists there. Thread-safe.
  static std::shared_ptr<const LanguageFolder> loadShared(const std::string& path);

  LanguageFolder(std::string path, StringsTable table)
      : path_(std::move(path)), table_(std::move(table)) {}

  const std::string& path() const { return path_; }
  const StringsTable& table() const { return table_; }

  std::string lookup(std::string_view key) const;

 private:
  std::string path_;
  StringsTable table_;
};

// The text of key in the folder, or the key itself; folder may be null.
std::string lookupText(const LanguageFolder* folder, std::string_view key);
inline std::string lookupText(const std::optional<LanguageFolder>& folder, std::string_view key) {
  return lookupText(folder ? &*folder : nullptr, key);
}

}  // namespace fb
