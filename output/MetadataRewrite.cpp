/*
 * Puts the scanner's make and model into page files, either in the bytes before their first write
 * (the stamp functions) or in a file already at its path (the replace functions). Each of the four
 * checks the edition first, splits the model name and passes the parts to the image or PDF code.
 * An exception raised during that work ends as a console line, so the page's writer carries on
 * without the metadata.
 */
#include "output/MetadataRewrite.h"

#include <exception>

#include "log/Log.h"
#include "output/ExceptionReport.h"
#include "output/MakeModel.h"
#include "output/ProducerPatch.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/FileRead.h"
#include "platform/foundation/FileWrite.h"
#include "platform/image/Metadata.h"

bool editionRewritesMetadata(int editionCode) {
  return editionCode == 2 || editionCode == 3;
}

void replaceExifInfo(OutputServices& services, const std::string& path,
                     const std::string& modelName) {
  // The check comes before the log entry, so other editions leave no trace in the log.
  if (!editionRewritesMetadata(services.editionCode())) return;
  fblog::entry("replaceExifInfo");
  try {
    // The rewrite replaces the file atomically and keeps its permissions; a file that cannot be
    // rewritten stays as it is.
    fb::image::MakeModel names = splitMakeModel(modelName);
    fb::image::writeMakeModel(path, names.make, names.model);
  } catch (...) {
    reportException(std::current_exception());
  }
  fblog::exit("replaceExifInfo");
}

void stampMakeModel(OutputServices& services, std::vector<std::uint8_t>& bytes,
                    const std::string& modelName) {
  if (!editionRewritesMetadata(services.editionCode())) return;
  // Logged under the same name as the path version, so the log does not tell the two apart.
  fblog::entry("replaceExifInfo");
  try {
    // "Scan X10" gives the make "Scan ", trailing blank included, and the model "X10".
    fb::image::MakeModel names = splitMakeModel(modelName);
    fb::image::withMakeModel(bytes, names.make, names.model);
  } catch (...) {
    reportException(std::current_exception());
  }
  fblog::exit("replaceExifInfo");
}

void stampPDFProducer(OutputServices& services, std::vector<std::uint8_t>& bytes,
                      const std::string& modelName) {
  if (!editionRewritesMetadata(services.editionCode())) return;
  fblog::entry("replacePDFProducer");
  try {
    ProducerPatch patch = patchPDFProducer(bytes, splitMakeModel(modelName).model);
    // No test of the patched flag is needed here, as the caller still has to write the bytes.
    for (const std::string& line : patch.consoleLines) fb::console(line);
  } catch (...) {
    reportException(std::current_exception());
  }
  fblog::exit("replacePDFProducer");
}

void replacePDFProducer(OutputServices& services, const std::string& path,
                        const std::string& modelName) {
  if (!editionRewritesMetadata(services.editionCode())) return;
  fblog::entry("replacePDFProducer");
  try {
    // A file that cannot be read gives no bytes and is passed over without a console line.
    if (auto bytes = fb::file::readFileBytes(path, fb::file::kNoReadLimit)) {
      // The producer names the model, as the images' Model tag does: the maker is not repeated.
      ProducerPatch patch = patchPDFProducer(*bytes, splitMakeModel(modelName).model);
      for (const std::string& line : patch.consoleLines) fb::console(line);
      // The file is written again only when the patch changed something.
      if (patch.patched) fb::file::writeFileAtomically(path, *bytes);
    }
  } catch (...) {
    reportException(std::current_exception());
  }
  fblog::exit("replacePDFProducer");
}
