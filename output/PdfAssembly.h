#pragma once
// PDF assembly: a PDF document built from the image files of a page folder, one page per
// image, each page as large in points as its image (the image's pixels at the resolution its
// file states, rounded up). JPEG files are embedded as they are; other images are stored
// losslessly. Entries that do not decode as an image are skipped.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "output/OutputServices.h"
#include "platform/image/ImageSource.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/TextLayer.h"

// Text layers of a searchable multi-page PDF, by the entry name of their page's image file.
using TextLayers = std::map<std::string, fb::pdf::TextLayer>;

// The one-page PDF: every decodable entry of `folder`, in listing order, written to
// `outFileName` as a saved file (output/FileWrite.h). 1 written, -2 not written, -1 an
// exception ("ShowNoMem", console line, event "--Crash--") or no page decoded (no file: a PDF
// without a page is no saved page).
// With `scannerModel` the producer is patched before the file is written, exactly as
// replacePDFProducer(services, outFileName, *scannerModel) would patch it afterwards.
int CreatePDF(OutputServices& services, const std::string& folder, const std::string& outFileName,
              const std::string* scannerModel = nullptr);

// The multi-page PDF: the entries of `folder` sorted by sortArray, written to the scratch
// file TmpImage.pdf (or to `outFile`, when not empty) when at least one page decoded; a page
// whose entry has a text layer in `layers` gets it. 1 written or the folder is empty, -2 the
// disk is short of space, -1 not written otherwise, entries but none decoded, or an exception.
int CreateMPDFTo(OutputServices& services, const std::string& folder, const TextLayers& layers,
                 const std::string& outFile);
// The same without text layers.
int CreateMPDF(OutputServices& services, const std::string& folder);

// A searchable one-page PDF: the page made from `jpeg` exactly as CreatePDF makes it, with
// `layer` over it, written atomically to `outFileName` (replacing the image-only file). 1
// written, -2 not written, -1 the bytes make no page or an exception.
int CreateSearchablePDF(const std::vector<std::uint8_t>& jpeg, const fb::pdf::TextLayer& layer,
                        const std::string& outFileName);

// Adds the image of `source` as the page at `index`, sized by the resolution its file states;
// false when it does not decode.
bool insertImageSourcePage(fb::pdf::PdfDocument& document, std::size_t index,
                           const fb::image::ImageSource& source);
