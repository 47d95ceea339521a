#include "platform/pdf/TextLayerContent.h"

#include <cmath>
#include <cstdio>

#include "platform/pdf/PdfNumber.h"

namespace fb::pdf {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next code point of `s` from `i`, which moves past it; malformed sequences (overlong,
// surrogates, beyond U+10FFFF, cut short) count as one replaced byte.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  int length = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
  if (length == 0 || i + length > s.size()) {
    ++i;
    return length == 1 ? lead : kReplacement;
  }
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<std::size_t>(length);
  return cp;
}

void appendUnit(std::string& out, unsigned unit) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "%04X", unit & 0xFFFF);
  out += hex;
}

}  // namespace

std::string utf16Hex(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = nextCodePoint(utf8, i);
    if (cp >= 0x10000) {
      appendUnit(out, 0xD800 + ((cp - 0x10000) >> 10));
      appendUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      appendUnit(out, cp);
    }
  }
  return out;
}

std::string textLayerContent(const TextLayer& layer, double widthPoints, double heightPoints,
                             std::string_view fontResource) {
  if (layer.imageWidth <= 0 || layer.imageHeight <= 0) return "";
  const double sx = widthPoints / static_cast<double>(layer.imageWidth);
  const double sy = heightPoints / static_cast<double>(layer.imageHeight);
  // The horizontal scaling that makes `units` glyphs of the font at `size` span `width`.
  const auto stretch = [](double width, double units, double size) {
    return 100.0 * width / (units * size * kGlyphlessAdvance / 1000.0);
  };
  std::string out;
  for (std::size_t i = 0; i < layer.words.size(); ++i) {
    const TextWord& word = layer.words[i];
    const std::string hex = utf16Hex(word.text);
    const double units = static_cast<double>(hex.size() / 4);
    const double width = (word.right - word.left) * sx;
    const double size = (word.bottom - word.top) * sy;
    if (units == 0 || !(width > 0) || !(size > 0) || !std::isfinite(width + size)) continue;
    if (out.empty()) out = "BT\n3 Tr\n";
    out += std::string(fontResource) + " " + pdfNumber(size) + " Tf\n";
    out += pdfNumber(stretch(width, units, size)) + " Tz\n";
    out += "1 0 0 1 " + pdfNumber(word.left * sx) + " " +
           pdfNumber(heightPoints - word.bottom * sy) + " Tm\n";
    out += "<" + hex + "> Tj\n";
    // A space over the gap to the next word of the line, so that copied and extracted text
    // has its blanks; the word's own run keeps its box.
    if (i + 1 < layer.words.size()) {
      const TextWord& next = layer.words[i + 1];
      const double gap = (next.left - word.right) * sx;
      if (next.top == word.top && next.bottom == word.bottom && gap > 0 && std::isfinite(gap))
        out += pdfNumber(stretch(gap, 1, size)) + " Tz\n<0020> Tj\n";
    }
  }
  if (!out.empty()) out += "ET\n";
  return out;
}

std::string identityToUnicodeCMap() {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n"
      "12 dict begin\n"
      "begincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /FeederBench-Identity-UCS def\n"
      "/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // One range per high byte (a range may not cross one), at most 100 ranges per block.
  for (int block = 0; block < 256; block += 100) {
    const int count = std::min(100, 256 - block);
    cmap += std::to_string(count) + " beginbfrange\n";
    for (int high = block; high < block + count; ++high) {
      char line[48];
      std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", high, high, high);
      cmap += line;
    }
    cmap += "endbfrange\n";
  }
  cmap +=
      "endcmap\n"
      "CMapName currentdict /CMap defineresource pop\n"
      "end\n"
      "end\n";
  return cmap;
}

}  // namespace fb::pdf
