#include "platform/pdf/PdfDocument.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <map>

#include "platform/pdf/JpegHeader.h"
#include "platform/pdf/PdfNumber.h"
#include "platform/pdf/TextLayerContent.h"
#include "platform/pdf/TextLayerFont.h"

namespace fb::pdf {

struct PdfDocument::Page {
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

namespace {

void setError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

bool validSize(double w, double h) {
  return w > 0 && h > 0 && w < 1e7 && h < 1e7;
}

QPDFObjectHandle number(double value) {
  // Built from our own text so that no locale can reach the written digits.
  return QPDFObjectHandle::newReal(pdfNumber(value));
}

const char* colorSpaceName(int components) {
  switch (components) {
    case 1:
      return "/DeviceGray";
    case 4:
      return "/DeviceCMYK";
    default:
      return "/DeviceRGB";
  }
}

std::string producerText(std::string text) {
  for (char& c : text)
    if (c == '(' || c == ')' || c == '\\') c = ' ';
  if (text.size() < kMinProducerLength) text.resize(kMinProducerLength, ' ');
  return text;
}

void setProducer(QPDF& pdf, const std::string& producer) {
  std::map<std::string, QPDFObjectHandle> infoKeys{
      {"/Producer", pdf.makeIndirectObject(QPDFObjectHandle::newString(producer))}};
  pdf.getTrailer().replaceKey("/Info",
                              pdf.makeIndirectObject(QPDFObjectHandle::newDictionary(infoKeys)));
}

// The whole file in memory, its ID made from its content so that the same pages give the same
// bytes.
Bytes writeToMemory(QPDF& pdf) {
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setQDFMode(false);
  writer.setObjectStreamMode(qpdf_o_disable);
  writer.setContentNormalization(false);
  writer.setNewlineBeforeEndstream(false);
  // JPEG streams keep their DCT data; only unfiltered streams (raw pages, page contents)
  // are compressed.
  writer.setDecodeLevel(qpdf_dl_none);
  writer.setCompressStreams(true);
  writer.setDeterministicID(true);
  writer.write();
  std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
  const unsigned char* begin = out->getBuffer();
  return Bytes(begin, begin + out->getSize());
}

}  // namespace

PdfDocument::PdfDocument(std::string producer) : producer_(producerText(std::move(producer))) {}
PdfDocument::~PdfDocument() = default;

std::size_t PdfDocument::pageCount() const {
  return pages_.size();
}

bool PdfDocument::insertJpegPage(std::size_t index, Bytes jpeg, double widthPoints,
                                 double heightPoints, std::string* error) {
  if (!validSize(widthPoints, heightPoints)) {
    setError(error, "page size is not positive");
    return false;
  }
  auto header = readJpegHeader(jpeg.data(), jpeg.size());
  if (!header || header->bitsPerSample != 8) {
    setError(error, "not a JPEG file with an 8-bit frame of 1, 3 or 4 components");
    return false;
  }
  // A file cut short would show as a page with its lower part missing.
  if (!jpegIsComplete(jpeg.data(), jpeg.size())) {
    setError(error, "the JPEG file is cut short (no end-of-image marker)");
    return false;
  }
  Page page;
  page.dct = true;
  page.width = header->width;
  page.height = header->height;
  page.components = header->components;
  page.invertedCmyk = header->components == 4 && header->adobeMarker;
  page.widthPoints = widthPoints;
  page.heightPoints = heightPoints;
  page.data = std::move(jpeg);
  pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(std::min(index, pages_.size())),
                std::move(page));
  return true;
}

bool PdfDocument::insertRawPage(std::size_t index, const RawPixels& pixels, double widthPoints,
                                double heightPoints, std::string* error) {
  if (!validSize(widthPoints, heightPoints)) {
    setError(error, "page size is not positive");
    return false;
  }
  if (!pixels.data || pixels.width <= 0 || pixels.height <= 0 ||
      (pixels.bitsPerPixel != 1 && pixels.bitsPerPixel != 8 && pixels.bitsPerPixel != 24)) {
    setError(error, "unsupported pixel layout");
    return false;
  }
  const std::int64_t packed = (pixels.width * pixels.bitsPerPixel + 7) / 8;
  if (pixels.bytesPerRow < packed) {
    setError(error, "rows shorter than their pixels");
    return false;
  }
  Page page;
  page.width = pixels.width;
  page.height = pixels.height;
  page.bitsPerComponent = pixels.bitsPerPixel == 1 ? 1 : 8;
  page.components = pixels.bitsPerPixel == 24 ? 3 : 1;
  page.widthPoints = widthPoints;
  page.heightPoints = heightPoints;
  try {
    page.data.resize(static_cast<std::size_t>(packed * pixels.height));
  } catch (const std::exception&) {
    setError(error, "not enough memory for the page");
    return false;
  }
  for (std::int64_t y = 0; y < pixels.height; ++y)
    std::copy_n(pixels.data + y * pixels.bytesPerRow, packed, page.data.data() + y * packed);
  pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(std::min(index, pages_.size())),
                std::move(page));
  return true;
}

bool PdfDocument::setTextLayer(std::size_t index, TextLayer layer) {
  if (index >= pages_.size()) return false;
  pages_[index].text = std::move(layer);
  return true;
}

std::optional<Bytes> PdfDocument::write(std::string* error) const {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.emptyPDF();
    QPDFPageDocumentHelper pageTree(pdf);
    QPDFObjectHandle textFont;  // made with the first page that has text

    for (const Page& page : pages_) {
      std::map<std::string, QPDFObjectHandle> imageKeys{
          {"/Type", QPDFObjectHandle::newName("/XObject")},
          {"/Subtype", QPDFObjectHandle::newName("/Image")},
          {"/Width", QPDFObjectHandle::newInteger(page.width)},
          {"/Height", QPDFObjectHandle::newInteger(page.height)},
          {"/ColorSpace", QPDFObjectHandle::newName(colorSpaceName(page.components))},
          {"/BitsPerComponent", QPDFObjectHandle::newInteger(page.bitsPerComponent)}};
      if (page.invertedCmyk) {
        std::vector<QPDFObjectHandle> decode;
        for (int i = 0; i < 4; ++i) {
          decode.push_back(QPDFObjectHandle::newInteger(1));
          decode.push_back(QPDFObjectHandle::newInteger(0));
        }
        imageKeys["/Decode"] = QPDFObjectHandle::newArray(decode);
      }
      QPDFObjectHandle image = pdf.newStream();
      image.replaceDict(QPDFObjectHandle::newDictionary(imageKeys));
      // The page's bytes are lent to qpdf for the duration of the write, not copied.
      auto data =
          std::make_shared<Buffer>(const_cast<unsigned char*>(page.data.data()), page.data.size());
      image.replaceStreamData(
          data, page.dct ? QPDFObjectHandle::newName("/DCTDecode") : QPDFObjectHandle::newNull(),
          QPDFObjectHandle::newNull());

      const std::string w = pdfNumber(page.widthPoints);
      const std::string h = pdfNumber(page.heightPoints);
      const std::string text =
          textLayerContent(page.text, page.widthPoints, page.heightPoints, "/FbText");
      QPDFObjectHandle contents =
          pdf.newStream("q\n" + w + " 0 0 " + h + " 0 0 cm\n/Im0 Do\nQ\n" + text);

      std::map<std::string, QPDFObjectHandle> xobjects{{"/Im0", image}};
      std::map<std::string, QPDFObjectHandle> resources{
          {"/XObject", QPDFObjectHandle::newDictionary(xobjects)}};
      if (!text.empty()) {
        if (!textFont.isInitialized()) textFont = makeGlyphlessFont(pdf);
        resources["/Font"] = QPDFObjectHandle::newDictionary({{"/FbText", textFont}});
      }
      std::map<std::string, QPDFObjectHandle> pageKeys{
          {"/Type", QPDFObjectHandle::newName("/Page")},
          {"/MediaBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                            QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                            number(page.widthPoints), number(page.heightPoints)})},
          {"/Resources", QPDFObjectHandle::newDictionary(resources)},
          {"/Contents", contents}};
      pageTree.addPage(pdf.makeIndirectObject(QPDFObjectHandle::newDictionary(pageKeys)), false);
    }

    setProducer(pdf, producer_);
    return writeToMemory(pdf);
  } catch (const std::exception& e) {
    setError(error, e.what());
    return std::nullopt;
  }
}

std::optional<std::vector<PageSize>> readPageSizes(const std::string& path, std::string* error) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    std::vector<PageSize> sizes;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
      sizes.push_back({box.urx - box.llx, box.ury - box.lly});
    }
    return sizes;
  } catch (const std::exception& e) {
    setError(error, e.what());
    return std::nullopt;
  }
}

}  // namespace fb::pdf
