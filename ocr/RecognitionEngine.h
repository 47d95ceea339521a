#pragma once
// Text recognition's engine behind one interface: it makes one worker's recognition, a
// TextRecognizer of its own (libtesseract). It lives in the program module TextRecognition
// (platform/foundation/ProgramModule.h), loaded when the first page is recognised, so that
// starting a program maps neither Tesseract nor Leptonica; tests link it in.

#include "ocr/RecognitionQueue.h"

namespace ocr {

class RecognitionEngine {
 public:
  // A new engine's recognition, for the calling worker's thread alone.
  virtual Recognise newRecognition() const = 0;

 protected:
  ~RecognitionEngine() = default;
};

// The engine, linked in or from the module; nullptr when the module cannot be loaded.
const RecognitionEngine* recognitionEngine();

}  // namespace ocr

// The module's entry: the engine, made once.
extern "C" const ocr::RecognitionEngine* fb_ocr_recognition_engine();
