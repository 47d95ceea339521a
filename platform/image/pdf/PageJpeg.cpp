/*
 * Hands out the stored JPEG bytes of a PDF page, without decoding any pixels, when the page passes
 * a strict series of tests. The first call to at() parses the document with qpdf and keeps it for
 * later calls. pageJpeg() then checks the page dictionary, the image dictionary and finally the
 * content stream, whose text must match one exact pattern. A failed test gives nullopt for that
 * page alone, while an exception ends the search for the whole document.
 */
#include "platform/image/pdf/PageJpeg.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>
#include <cstdlib>
#include <string>

namespace fb::image::pdf {

// The page helpers refer to objects of `pdf`, so it is declared first and destroyed last.
struct PageJpegs::Document {
  QPDF pdf;
  std::vector<QPDFPageObjectHelper> pages;
};

namespace {

bool isName(QPDFObjectHandle o, const char* name) {
  return o.isName() && o.getName() == name;
}

// The numbers of a media box [0 0 w h]; false for any other box.
bool mediaSize(QPDFObjectHandle box, double& w, double& h) {
  if (!box.isArray() || box.getArrayNItems() != 4) return false;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle n = box.getArrayItem(i);
    if (!n.isNumber()) return false;
    v[i] = n.getNumericValue();
  }
  w = v[2];
  h = v[3];
  // The corner must be the origin because the expected matrix has no offset.
  return v[0] == 0 && v[1] == 0 && w > 0 && h > 0;
}

// Reads a number and one space or newline from `text` at `at`.
bool number(const std::string& text, std::size_t& at, double& value) {
  const char* start = text.c_str() + at;
  char* end = nullptr;
  value = std::strtod(start, &end);
  // On failure `at` stays put. A separator after the number is left for literal() to match.
  if (end == start || !std::isfinite(value)) return false;
  at += static_cast<std::size_t>(end - start);
  return true;
}

bool literal(const std::string& text, std::size_t& at, const std::string& expected) {
  if (text.compare(at, expected.size(), expected) != 0) return false;
  at += expected.size();
  return true;
}

// "q\nW 0 0 H 0 0 cm\n/NAME Do\nQ\n", then nothing or invisible text alone.
bool paintsImageOverPage(const std::string& content, const std::string& name, double w, double h) {
  std::size_t at = 0;
  double cw = 0, ch = 0;
  // For a 595 x 842 page and the name /Im0, "q\n595 0 0 842 0 0 cm\n/Im0 Do\nQ\n" gives cw = 595
  // and ch = 842. The name carries its own slash.
  if (!literal(content, at, "q\n") || !number(content, at, cw) || !literal(content, at, " 0 0 ") ||
      !number(content, at, ch) || !literal(content, at, " 0 0 cm\n" + name + " Do\nQ\n"))
    return false;
  // The tolerance, in page units, absorbs rounding: 595.276 written as 595.28 still passes.
  if (std::abs(cw - w) > 0.01 || std::abs(ch - h) > 0.01) return false;
  // The opening "BT\n3 Tr\n" is 8 characters long, so searching from 8 finds just a second mode
  // change. The searches also match inside text strings, which at worst sends the page to the
  // renderer.
  const std::string rest = content.substr(at);
  if (rest.empty()) return true;
  // The text layer: one text object in render mode 3 (neither filled nor stroked).
  return rest.rfind("BT\n3 Tr\n", 0) == 0 && rest.size() >= 3 &&
         rest.compare(rest.size() - 3, 3, "ET\n") == 0 &&
         rest.find(" Tr", 8) == std::string::npos && rest.find("Do") == std::string::npos &&
         rest.find("BI") == std::string::npos && rest.find("BT", 2) == std::string::npos;
}

std::optional<std::vector<std::uint8_t>> pageJpeg(QPDFPageObjectHelper& page) {
  QPDFObjectHandle dict = page.getObjectHandle();
  if (dict.hasKey("/Annots") || dict.hasKey("/CropBox")) return std::nullopt;
  QPDFObjectHandle rotate = dict.getKey("/Rotate");
  if (!rotate.isNull() && !(rotate.isInteger() && rotate.getIntValue() == 0)) return std::nullopt;
  double w = 0, h = 0;
  if (!mediaSize(dict.getKey("/MediaBox"), w, h)) return std::nullopt;

  std::map<std::string, QPDFObjectHandle> images = page.getImages();
  if (images.size() != 1) return std::nullopt;
  // getImages() lists images alone; counting all XObjects also rules out a form beside the image.
  QPDFObjectHandle xobjects = dict.getKey("/Resources").getKey("/XObject");
  if (!xobjects.isDictionary() || xobjects.getKeys().size() != 1) return std::nullopt;
  const std::string& name = images.begin()->first;
  QPDFObjectHandle image = images.begin()->second;
  QPDFObjectHandle info = image.getDict();
  QPDFObjectHandle filter = info.getKey("/Filter");
  // A one-element array means the same as a bare name. A longer filter chain stays an array and
  // fails isName(), since its raw bytes would not be a plain JPEG.
  if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
  if (!isName(filter, "/DCTDecode") || !info.getKey("/DecodeParms").isNull() ||
      !info.getKey("/Decode").isNull() || !info.getKey("/SMask").isNull() ||
      !info.getKey("/Mask").isNull() || !info.getKey("/ImageMask").isNull() ||
      !(isName(info.getKey("/ColorSpace"), "/DeviceRGB") ||
        isName(info.getKey("/ColorSpace"), "/DeviceGray")))
    return std::nullopt;

  QPDFObjectHandle contents = dict.getKey("/Contents");
  if (contents.isArray() && contents.getArrayNItems() == 1) contents = contents.getArrayItem(0);
  if (!contents.isStream()) return std::nullopt;
  std::shared_ptr<Buffer> content = contents.getStreamData(qpdf_dl_generalized);
  const std::string text(reinterpret_cast<const char*>(content->getBuffer()), content->getSize());
  if (!paintsImageOverPage(text, name, w, h)) return std::nullopt;

  // Raw data skips the DCT filter, so these bytes are the JPEG file itself.
  std::shared_ptr<Buffer> raw = image.getRawStreamData();
  return std::vector<std::uint8_t>(raw->getBuffer(), raw->getBuffer() + raw->getSize());
}

}  // namespace

PageJpegs::PageJpegs(const std::uint8_t* document, std::size_t length)
    : bytes_(document), length_(length) {}
// Defined here, where Document is complete, as unique_ptr needs to delete it.
PageJpegs::~PageJpegs() = default;

std::optional<std::vector<std::uint8_t>> PageJpegs::at(std::size_t index) {
  if (failed_) return std::nullopt;
  try {
    if (!document_) {
      auto doc = std::make_unique<Document>();
      doc->pdf.setSuppressWarnings(true);
      doc->pdf.processMemoryFile("page list", reinterpret_cast<const char*>(bytes_), length_);
      doc->pages = QPDFPageDocumentHelper(doc->pdf).getAllPages();
      // Stored only after the page list is read, so a throw never leaves a half-read document
      // behind.
      document_ = std::move(doc);
    }
    if (index >= document_->pages.size()) return std::nullopt;
    return pageJpeg(document_->pages[index]);
  } catch (const std::exception&) {
    // Whatever qpdf cannot read, poppler renders (or refuses) as it would anyway.
    failed_ = true;
    document_.reset();
    return std::nullopt;
  }
}

}  // namespace fb::image::pdf
