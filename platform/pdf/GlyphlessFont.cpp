// The glyph-less TrueType program of the invisible text layer, built table by table: two empty
// glyphs (.notdef and the one every code maps to), 1000 units per em, each glyph 500 wide.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pdf/TextLayerContent.h"

namespace fb::pdf {

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Writer {
  Bytes b;
  void u16(unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
  }
  void u32(std::uint32_t v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  }
  void zeros(std::size_t n) { b.insert(b.end(), n, 0); }
};

std::uint32_t checksum(const Bytes& table) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < table.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < table.size() ? table[i + k] : 0);
    sum += word;
  }
  return sum;
}

constexpr unsigned kUnitsPerEm = 1000;
constexpr unsigned kGlyphs = 2;

Bytes cmapTable() {
  // Format 4 with the one closing segment: every character code is glyph 0. The PDF maps codes
  // to glyph 1 itself (CIDToGIDMap); the table only makes the program complete.
  Writer w;
  w.u16(0);   // version
  w.u16(1);   // one subtable
  w.u16(3);   // Windows
  w.u16(1);   // Unicode BMP
  w.u32(12);  // offset of the subtable
  w.u16(4);   // format
  w.u16(24);  // length
  w.u16(0);   // language
  w.u16(2);   // segCountX2
  w.u16(2);   // searchRange
  w.u16(0);   // entrySelector
  w.u16(0);   // rangeShift
  w.u16(0xFFFF);
  w.u16(0);  // reservedPad
  w.u16(0xFFFF);
  w.u16(1);  // idDelta
  w.u16(0);  // idRangeOffset
  return w.b;
}

Bytes headTable() {
  Writer w;
  w.u32(0x00010000);  // version
  w.u32(0x00010000);  // fontRevision
  w.u32(0);           // checkSumAdjustment, filled in last
  w.u32(0x5F0F3CF5);  // magic
  w.u16(0x000B);      // flags: baseline and left sidebearing at 0, integer scaling
  w.u16(kUnitsPerEm);
  w.zeros(16);  // created, modified
  w.u16(0);     // xMin
  w.u16(0);     // yMin
  w.u16(kGlyphlessAdvance);
  w.u16(kUnitsPerEm);
  w.u16(0);  // macStyle
  w.u16(3);  // lowestRecPPEM
  w.u16(2);  // fontDirectionHint
  w.u16(0);  // short loca offsets
  w.u16(0);  // glyphDataFormat
  return w.b;
}

Bytes hheaTable() {
  Writer w;
  w.u32(0x00010000);
  w.u16(kUnitsPerEm);  // ascender
  w.u16(0);            // descender
  w.u16(0);            // lineGap
  w.u16(kGlyphlessAdvance);
  w.u16(0);  // minLeftSideBearing
  w.u16(0);  // minRightSideBearing
  w.u16(0);  // xMaxExtent
  w.u16(1);  // caretSlopeRise
  w.u16(0);  // caretSlopeRun
  w.u16(0);  // caretOffset
  w.zeros(8);
  w.u16(0);  // metricDataFormat
  w.u16(kGlyphs);
  return w.b;
}

Bytes hmtxTable() {
  Writer w;
  for (unsigned g = 0; g < kGlyphs; ++g) {
    w.u16(kGlyphlessAdvance);
    w.u16(0);
  }
  return w.b;
}

Bytes locaTable() {
  Writer w;
  for (unsigned g = 0; g <= kGlyphs; ++g) w.u16(0);  // every glyph is empty
  return w.b;
}

Bytes maxpTable() {
  Writer w;
  w.u32(0x00010000);
  w.u16(kGlyphs);
  w.u16(0);  // maxPoints
  w.u16(0);  // maxContours
  w.u16(0);  // maxCompositePoints
  w.u16(0);  // maxCompositeContours
  w.u16(2);  // maxZones
  w.zeros(16);
  return w.b;
}

Bytes nameTable() {
  Writer w;
  w.u16(0);  // format
  w.u16(0);  // no records
  w.u16(6);  // string offset
  return w.b;
}

Bytes postTable() {
  Writer w;
  w.u32(0x00030000);  // no glyph names
  w.u32(0);           // italicAngle
  w.u16(0);           // underlinePosition
  w.u16(0);           // underlineThickness
  w.u32(1);           // fixed pitch
  w.zeros(16);
  return w.b;
}

}  // namespace

std::vector<std::uint8_t> glyphlessTrueType() {
  struct Table {
    const char* tag;
    Bytes data;
  };
  // In tag order, as the directory wants them.
  std::array<Table, 9> tables{{{"cmap", cmapTable()},
                               {"glyf", Bytes(4, 0)},
                               {"head", headTable()},
                               {"hhea", hheaTable()},
                               {"hmtx", hmtxTable()},
                               {"loca", locaTable()},
                               {"maxp", maxpTable()},
                               {"name", nameTable()},
                               {"post", postTable()}}};
  Writer w;
  w.u32(0x00010000);
  w.u16(tables.size());
  w.u16(128);  // searchRange: 16 × the largest power of two not above the table count (8)
  w.u16(3);    // entrySelector
  w.u16(tables.size() * 16 - 128);
  std::uint32_t offset = 12 + 16 * tables.size();
  std::size_t headOffset = 0;
  for (const Table& t : tables) {
    for (int k = 0; k < 4; ++k) w.b.push_back(static_cast<std::uint8_t>(t.tag[k]));
    w.u32(checksum(t.data));
    w.u32(offset);
    w.u32(static_cast<std::uint32_t>(t.data.size()));
    if (std::string(t.tag) == "head") headOffset = offset;
    offset += static_cast<std::uint32_t>((t.data.size() + 3) & ~std::size_t{3});
  }
  for (const Table& t : tables) {
    w.b.insert(w.b.end(), t.data.begin(), t.data.end());
    w.zeros(((t.data.size() + 3) & ~std::size_t{3}) - t.data.size());
  }
  const std::uint32_t adjustment = 0xB1B0AFBA - checksum(w.b);
  for (int k = 0; k < 4; ++k)
    w.b[headOffset + 8 + k] = static_cast<std::uint8_t>(adjustment >> (24 - 8 * k));
  return w.b;
}

}  // namespace fb::pdf
