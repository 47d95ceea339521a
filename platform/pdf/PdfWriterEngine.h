#pragma once
// What the PDF writer asks of qpdf, behind one interface: the engine writes the pages into a
// file and reads a file's page sizes back. It lives in the program module PdfEngine
// (platform/foundation/ProgramModule.h), loaded with the first PDF written, so that starting a
// program maps no qpdf; tests link it in.
//
// Contract: as PdfDocument.h says for write() and readPageSizes(); no exception leaves it.

#include <optional>
#include <string>
#include <vector>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

namespace fb::pdf {

class PdfWriterEngine {
 public:
  virtual std::optional<Bytes> write(const std::vector<PdfPage>& pages, const std::string& producer,
                                     std::string* error) const = 0;
  virtual std::optional<std::vector<PageSize>> readPageSizes(const std::string& path,
                                                             std::string* error) const = 0;

 protected:
  ~PdfWriterEngine() = default;
};

// The engine, linked in or from the module; nullptr (with `error` set) when the module cannot
// be loaded.
const PdfWriterEngine* pdfWriterEngine(std::string* error);

}  // namespace fb::pdf

// The module's entry: the engine, made once.
extern "C" const fb::pdf::PdfWriterEngine* fb_pdf_writer_engine();
