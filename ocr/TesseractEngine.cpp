// The text-recognition engine of the module: one TextRecognizer per worker.
#include <memory>

#include "ocr/RecognitionEngine.h"
#include "ocr/TextRecognizer.h"

namespace ocr {
namespace {

class TesseractEngine final : public RecognitionEngine {
 public:
  Recognise newRecognition() const override {
    auto engine = std::make_shared<TextRecognizer>();
    // A std::function must be copyable, so the recognizer is held by a shared pointer: copies use
    // the same engine and its loaded language.
    return Recognise([engine](const PageImage& image, const std::string& language,
                              const std::function<bool()>& cancelled) {
      return engine->recognise(image, language, cancelled);
    });
  }
};

}  // namespace
}  // namespace ocr

extern "C" const ocr::RecognitionEngine* fb_ocr_recognition_engine() {
  // Made on the first call and kept until the program ends, so callers may hold the pointer.
  static const ocr::TesseractEngine engine{};
  return &engine;
}
