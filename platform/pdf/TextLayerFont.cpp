/*
 * Builds the object tree of the text layer's font and returns its root, the Type0 dictionary. The
 * tree grows from the leaves up, because each dictionary holds handles to the ones below it: font
 * program, descriptor, CIDFont, Type0 font. On the page a code passes through Identity-H unchanged
 * as a CID, the CID-to-glyph map turns it into glyph 1, and the ToUnicode table gives the
 * character back to text extraction.
 */
#include "platform/pdf/TextLayerFont.h"

#include <map>
#include <string>
#include <vector>

#include "platform/pdf/TextLayerContent.h"

namespace fb::pdf {

namespace {

using Dict = std::map<std::string, QPDFObjectHandle>;

QPDFObjectHandle name(const char* n) {
  return QPDFObjectHandle::newName(n);
}
QPDFObjectHandle integer(long long v) {
  return QPDFObjectHandle::newInteger(v);
}

QPDFObjectHandle stream(QPDF& pdf, std::string data, Dict keys = {}) {
  QPDFObjectHandle s = pdf.newStream(data);
  for (auto& [k, v] : keys) s.getDict().replaceKey(k, v);
  return s;
}

}  // namespace

QPDFObjectHandle makeGlyphlessFont(QPDF& pdf) {
  const std::vector<std::uint8_t> program = glyphlessTrueType();
  // PDF wants the unpacked size of an embedded TrueType program in /Length1; the stream's own
  // /Length is left to qpdf.
  QPDFObjectHandle fontFile =
      stream(pdf, std::string(program.begin(), program.end()),
             {{"/Length1", integer(static_cast<long long>(program.size()))}});

  // Every 2-byte code (a UTF-16 unit) is glyph 1.
  std::string gids(2 * 65536, '\0');
  // Entries are two bytes, high byte first, so only the odd offsets are set: CID 0x0041 reads
  // bytes 130 and 131, which give 0x0001.
  for (std::size_t i = 1; i < gids.size(); i += 2) gids[i] = '\1';
  QPDFObjectHandle cidToGid = stream(pdf, std::move(gids));

  QPDFObjectHandle descriptor = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary(
      Dict{{"/Type", name("/FontDescriptor")},
           {"/FontName", name("/GlyphLessFont")},
           {"/Flags", integer(5)},  // fixed pitch, symbolic
           {"/FontBBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                             integer(0), integer(0), integer(kGlyphlessAdvance), integer(1000)})},
           {"/ItalicAngle", integer(0)},
           {"/Ascent", integer(1000)},
           {"/Descent", integer(0)},
           {"/CapHeight", integer(1000)},
           {"/StemV", integer(80)},
           {"/FontFile2", fontFile}}));

  Dict systemInfo{{"/Registry", QPDFObjectHandle::newString("Adobe")},
                  {"/Ordering", QPDFObjectHandle::newString("Identity")},
                  {"/Supplement", integer(0)}};
  // Without a /W array, /DW is the width of every CID, so it has to agree with the advance in the
  // font program: four codes at size 10 take 4 × 0.5 × 10 = 20 points.
  QPDFObjectHandle cidFont = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary(
      Dict{{"/Type", name("/Font")},
           {"/Subtype", name("/CIDFontType2")},
           {"/BaseFont", name("/GlyphLessFont")},
           {"/CIDSystemInfo", QPDFObjectHandle::newDictionary(systemInfo)},
           {"/FontDescriptor", descriptor},
           {"/CIDToGIDMap", cidToGid},
           {"/DW", integer(kGlyphlessAdvance)}}));

  return pdf.makeIndirectObject(QPDFObjectHandle::newDictionary(
      Dict{{"/Type", name("/Font")},
           {"/Subtype", name("/Type0")},
           {"/BaseFont", name("/GlyphLessFont")},
           {"/Encoding", name("/Identity-H")},
           {"/DescendantFonts", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{cidFont})},
           {"/ToUnicode", stream(pdf, identityToUnicodeCMap())}}));
}

}  // namespace fb::pdf
