/*
 * Builds the list of interface languages to offer: catalogue rows that the edition lists and whose
 * folder exists, in catalogue order. The folder test is passed in, so the selection itself does
 * not touch the disk.
 */
#include "l10n/AvailableLanguages.h"

#include <filesystem>
#include <system_error>

#include "log/Log.h"

namespace l10n {

bool isFolder(const std::string& path) {
  // The error_code form does not throw; a path that is missing or cannot be examined counts as no
  // folder.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

std::vector<LanguageRecord> buildAvailableLanguages(const std::string& resourcesFolder,
                                                    SupportedList list,
                                                    const FolderExists& folderExists) {
  std::vector<LanguageRecord> records;
  for (const LanguageRow& row : languageCatalogue()) {
    if (!isListed(list, row.index)) continue;
    std::string path = resourcesFolder + "/" + std::string(row.folder);
    fblog::textValue("Language resource Path", path);
    if (!folderExists(path)) continue;
    if (records.size() >= static_cast<std::size_t>(kMaxAvailableLanguages)) break;
    LanguageRecord record{row.index, std::string(row.folder), std::string(row.displayName)};
    fblog::textValue("Language Data", std::to_string(record.langID) + ", " + record.langFolder +
                                          ", " + record.displayName);
    records.push_back(std::move(record));
  }
  // The result is never empty: English is offered even when its folder was not found.
  if (records.empty()) records.push_back({0, "en.lproj", "English"});
  return records;
}

}  // namespace l10n
