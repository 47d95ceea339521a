#include "platform/pdf/PdfWriterEngine.h"

#include "platform/foundation/ProgramModule.h"

// Filled in where the engine is linked into the executable (tests); null in the programs.
extern "C" const fb::pdf::PdfWriterEngine* fb_pdf_writer_engine() __attribute__((weak));

namespace fb::pdf {

const PdfWriterEngine* pdfWriterEngine(std::string* error) {
  static const PdfWriterEngine* const engine =
      programEngine(fb_pdf_writer_engine, "PdfEngine", "fb_pdf_writer_engine");
  if (!engine && error) *error = "the PDF engine (the program's PdfEngine module) is not loaded";
  return engine;
}

}  // namespace fb::pdf
