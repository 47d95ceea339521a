#pragma once
// A page of known text for the recognition tests, drawn with Qt (off screen) in a serif font:
// dark blue words on a cream page at 300 dpi, each word's box kept for position checks.

#include <string>
#include <vector>

namespace ocrtest {

struct WordBox {
  std::string text;
  // Pixels, origin top left: the ink of the word.
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct TextPage {
  int width = 0;
  int height = 0;
  std::vector<WordBox> words;  // reading order
};

// The page's words, line by line.
const std::vector<std::vector<std::string>>& textPageLines();

// Draws the page into a PNG file at `path` (300 dpi stated), 2480 pixels wide (A4) and
// `height` high, the lines repeated as often as they fit; the words and where they stand. Needs
// no display: Qt draws off screen.
TextPage writeTextPage(const std::string& path, int height = 1100);

}  // namespace ocrtest
