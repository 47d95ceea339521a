#pragma once
// An invisible text layer over a page image: the recognised words of the page, each with the box
// it is fitted into, in reading order. The PDF writer draws them in text render mode 3 (neither
// filled nor stroked) with a glyph-less font, so that the page looks as before while selecting,
// searching and text extraction find the words where they stand on the image.

#include <cstdint>
#include <string>
#include <vector>

namespace fb::pdf {

struct TextWord {
  std::string text;  // UTF-8
  // The box in pixels of the page image, origin at the top left: the word's horizontal extent
  // and the vertical extent of its line, so that the words of a line share one baseline.
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

struct TextLayer {
  // The size of the image the boxes refer to; the layer is scaled from it to the page.
  std::int64_t imageWidth = 0;
  std::int64_t imageHeight = 0;
  std::vector<TextWord> words;
};

}  // namespace fb::pdf
