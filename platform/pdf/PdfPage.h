#pragma once
// One page of a PdfDocument as the writer holds it until the file is written: the image's bytes
// and how to describe them, its size on the page and its text layer.

#include <cstdint>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/TextLayer.h"

namespace fb::pdf {

struct PdfPage {
  Bytes data;  // JPEG file bytes, or tightly packed rows
  bool dct = false;
  std::int64_t width = 0;
  std::int64_t height = 0;
  int bitsPerComponent = 8;
  int components = 1;
  bool invertedCmyk = false;
  double widthPoints = 0;
  double heightPoints = 0;
  TextLayer text;
};

}  // namespace fb::pdf
