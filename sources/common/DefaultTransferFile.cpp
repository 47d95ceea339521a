/*
 * Joins the looked-up folder and the file name with a slash, answering nothing when either the
 * lookup or the length check fails.
 */
#include "sources/common/DefaultTransferFile.h"

namespace fb::sourcekit {

std::optional<std::string> defaultTransferFile(const PrivateFolderLookup& privateFolder,
                                               std::string_view fileName, std::string* error) {
  // Calling an empty std::function would throw, so an unset lookup is answered here.
  if (!privateFolder) {
    if (error) *error = "no private folder";
    return std::nullopt;
  }
  auto folder = privateFolder(error);
  if (!folder) return std::nullopt;
  std::string name = *folder + "/" + std::string(fileName);
  if (name.size() > kMaxTransferFileName) {
    if (error) *error = "the private folder's path is too long for a TWAIN file name";
    return std::nullopt;
  }
  return name;
}

}  // namespace fb::sourcekit
