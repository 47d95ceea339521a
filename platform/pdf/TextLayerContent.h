#pragma once
// The page-content operators of an invisible text layer and the glyph-less font they use.
//
// The font has one empty glyph, half an em wide, for every code: a word of n UTF-16 code units
// is n half-ems wide at its font size, so horizontal scaling (Tz) stretches it to its box. Codes
// are the UTF-16 units themselves (Identity-H), mapped back to Unicode by the font's ToUnicode
// table, which is what text extraction reads.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf/TextLayer.h"

namespace fb::pdf {

// The advance of the font's one glyph, in thousandths of the font size.
inline constexpr int kGlyphlessAdvance = 500;

// "BT 3 Tr … ET" for the words of `layer` on a page of the given size in points, with the font
// named `fontResource` ("/FbText"); "" when no word has text and a box. Each word becomes one
// text run: font size the box height, baseline at the box's bottom, Tz fitting it to the box
// width; a word followed by another of its line (same top and bottom) is followed by a space
// stretched over the gap. Numbers never follow the locale.
std::string textLayerContent(const TextLayer& layer, double widthPoints, double heightPoints,
                             std::string_view fontResource);

// The text as UTF-16 code units in upper-case hex, as a Tj operand takes it ("00480069" for
// "Hi"); invalid UTF-8 bytes become U+FFFD.
std::string utf16Hex(std::string_view utf8);

// A TrueType font program with an empty .notdef and one empty glyph of kGlyphlessAdvance units
// (of 1000 per em), ascent 1000 and descent 0, for embedding as FontFile2.
std::vector<std::uint8_t> glyphlessTrueType();

// The ToUnicode CMap of the font: every 2-byte code stands for the same UTF-16 unit.
std::string identityToUnicodeCMap();

}  // namespace fb::pdf
