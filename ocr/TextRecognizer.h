#pragma once
// One text-recognition engine (libtesseract with Debian's tesseract-ocr-* data). An engine is
// used by one thread at a time; the recognition queue gives each worker its own.
//
// Contract:
// - recognise() returns the page's words in reading order (block, paragraph, line, word), each
//   with its word's horizontal and its line's vertical extent in pixels of the page image, or
//   nullopt when no engine could start, the page could not be read, or `cancelled` said so.
// - The language is a Tesseract data name; a language without installed data is recognised as
//   English. The engine keeps the last language loaded, so pages of one batch load it once.
// - The engine runs single-threaded: pages are recognised side by side, one per worker.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ocr/PageImage.h"
#include "platform/pdf/TextLayer.h"

namespace ocr {

using CancelCheck = std::function<bool()>;

class TextRecognizer {
 public:
  TextRecognizer();
  ~TextRecognizer();
  TextRecognizer(const TextRecognizer&) = delete;
  TextRecognizer& operator=(const TextRecognizer&) = delete;

  std::optional<fb::pdf::TextLayer> recognise(const PageImage& image, const std::string& language,
                                              const CancelCheck& cancelled);

  // The language the last recognition used ("" before the first).
  const std::string& loadedLanguage() const { return loaded_; }

 private:
  bool load(const std::string& language);
  struct Engine;
  std::unique_ptr<Engine> engine_;
  std::string loaded_;
};

}  // namespace ocr
