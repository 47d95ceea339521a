#pragma once
// The glyph-less font of the text layer as qpdf objects (used by PdfDocument's writer only).

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace fb::pdf {

// The Type0 font (Identity-H, every code drawn with glyph 1 of the embedded glyph-less
// program, ToUnicode the identity) as an indirect object of `pdf`.
QPDFObjectHandle makeGlyphlessFont(QPDF& pdf);

}  // namespace fb::pdf
