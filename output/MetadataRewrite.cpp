#include "output/MetadataRewrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "log/Log.h"
#include "output/ExceptionReport.h"
#include "output/FileWrite.h"
#include "output/MakeModel.h"
#include "output/ProducerPatch.h"
#include "platform/foundation/Console.h"
#include "platform/image/Metadata.h"

namespace {

// A private copy beside the file; the rewrite works on it and it replaces the file only when
// complete.
std::string temporaryCopy(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  auto slash = path.rfind('/');
  std::string name = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                     "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".XXXXXX";
  int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  ::close(fd);
  if (writeFileReplacing(name, bytes.data(), bytes.size()) != WriteStatus::Written) {
    ::unlink(name.c_str());
    return {};
  }
  return name;
}

}  // namespace

bool editionRewritesMetadata(int editionCode) {
  return editionCode == 2 || editionCode == 3;
}

void replaceExifInfo(OutputServices& services, const std::string& path,
                     const std::string& modelName) {
  if (!editionRewritesMetadata(services.editionCode())) return;
  fblog::entry("replaceExifInfo");
  try {
    auto original = readWholeFile(path);
    struct stat st {};
    std::string copy = original ? temporaryCopy(path, *original) : std::string();
    if (!copy.empty()) {
      fb::image::MakeModel names = splitMakeModel(modelName);
      bool ok = fb::image::writeMakeModel(copy, names.make, names.model) &&
                ::stat(path.c_str(), &st) == 0 && ::chmod(copy.c_str(), st.st_mode & 07777) == 0 &&
                std::rename(copy.c_str(), path.c_str()) == 0;
      if (!ok) ::unlink(copy.c_str());
    }
  } catch (...) {
    reportException(std::current_exception());
  }
  fblog::exit("replaceExifInfo");
}

void replacePDFProducer(OutputServices& services, const std::string& path,
                        const std::string& modelName) {
  if (!editionRewritesMetadata(services.editionCode())) return;
  fblog::entry("replacePDFProducer");
  try {
    if (auto bytes = readWholeFile(path)) {
      // The producer names the model, as the images' Model tag does: the maker is not repeated.
      ProducerPatch patch = patchPDFProducer(*bytes, splitMakeModel(modelName).model);
      for (const std::string& line : patch.consoleLines) fb::console(line);
      if (patch.patched) writeFileAtomically(path, bytes->data(), bytes->size());
    }
  } catch (...) {
    reportException(std::current_exception());
  }
  fblog::exit("replacePDFProducer");
}
