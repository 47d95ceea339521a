/*
 * Asks dladdr which loaded object holds an address and returns the folder of that object's file.
 */
#include "sources/common/BinaryFolder.h"

#include <dlfcn.h>

#include <filesystem>

namespace fb::sourcekit {

std::string folderOfBinaryHolding(const void* symbol) {
  Dl_info info{};
  if (!symbol || !dladdr(symbol, &info) || !info.dli_fname) return ".";
  std::error_code ec;
  auto binary = std::filesystem::absolute(info.dli_fname, ec);
  // If no absolute form can be had, the reported path serves.
  return (ec ? std::filesystem::path(info.dli_fname) : binary).parent_path().string();
}

}  // namespace fb::sourcekit
