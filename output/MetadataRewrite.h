#pragma once
// The maker and model rewrites of a just-written file, in the editions that state the scanner
// (2 and 3); every other edition leaves the file alone. Neither reports a failure: a file that
// cannot be read or rewritten stays as its writer left it. Each writes atomically.

#include <cstdint>
#include <string>
#include <vector>

#include "output/OutputServices.h"

// True in the editions whose files carry the scanner's maker and model.
bool editionRewritesMetadata(int editionCode);

// A JPEG or TIFF file: Make and Model (Exif and TIFF) from the model name; the pixels and
// everything else stay.
void replaceExifInfo(OutputServices& services, const std::string& path,
                     const std::string& modelName);

// The same make and model on a JPEG or TIFF file's bytes before their first write: the file is
// the one replaceExifInfo would leave, written once instead of written and rewritten. Bytes
// that cannot be edited (and the other editions') stay as they are, as a file the rewrite
// could not edit stays.
void stampMakeModel(OutputServices& services, std::vector<std::uint8_t>& bytes,
                    const std::string& modelName);

// The same producer patch on a PDF's bytes before their first write (the console says what was
// found, as replacePDFProducer does): the file replacePDFProducer would leave, written once.
void stampPDFProducer(OutputServices& services, std::vector<std::uint8_t>& bytes,
                      const std::string& modelName);

// A PDF file: the producer text patched in place with the model (see ProducerPatch.h); the
// console says what was found.
void replacePDFProducer(OutputServices& services, const std::string& path,
                        const std::string& modelName);
