// Writes the benchmark's pages of known text: make_text_pages FOLDER COUNT writes
// page_001.png … as full A4 pages at 300 dpi (the recognition tests' page, its lines repeated).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ocr/TextPage.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER COUNT\n", argv[0]);
    return 2;
  }
  const int count = std::atoi(argv[2]);
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/page_%03d.png", i);
    ocrtest::writeTextPage(std::string(argv[1]) + name, 3508);
  }
  return 0;
}
