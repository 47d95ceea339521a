// The PDF engine's writer: PdfDocument's pages as a qpdf document, written into memory, and a
// file's page sizes read back.
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <map>

#include "platform/pdf/PdfNumber.h"
#include "platform/pdf/PdfWriterEngine.h"
#include "platform/pdf/TextLayerContent.h"
#include "platform/pdf/TextLayerFont.h"

namespace fb::pdf {

namespace {

void setError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

QPDFObjectHandle number(double value) {
  // Built from our own text so that no locale can reach the written digits.
  return QPDFObjectHandle::newReal(pdfNumber(value));
}

// Pages carry 1, 3 or 4 components, so the default case stands for 3.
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

// The text is made an object of its own so that the dictionary holds a reference to it, the layout
// the in-place producer rewrite depends on. A direct string would be written inside the dictionary
// instead.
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
  // Object streams would pack the producer's object into compressed data, where its plain "N 0
  // obj" form could not be found.
  writer.setObjectStreamMode(qpdf_o_disable);
  writer.setContentNormalization(false);
  writer.setNewlineBeforeEndstream(false);
  // JPEG streams keep their DCT data; only unfiltered streams (raw pages, page contents)
  // are compressed.
  writer.setDecodeLevel(qpdf_dl_none);
  writer.setCompressStreams(true);
  writer.setDeterministicID(true);
  writer.write();
  // The buffer exists only after write() has run; its bytes are copied because it belongs to qpdf.
  std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
  const unsigned char* begin = out->getBuffer();
  return Bytes(begin, begin + out->getSize());
}

// Holds no state: each call works on its own QPDF object, so one shared const instance is enough.
// qpdf reports failures by exception, and both methods turn these into a message and nullopt.
class QpdfWriter final : public PdfWriterEngine {
 public:
  std::optional<Bytes> write(const std::vector<PdfPage>& pages, const std::string& producer,
                             std::string* error) const override;
  std::optional<std::vector<PageSize>> readPageSizes(const std::string& path,
                                                     std::string* error) const override;
};

// Starts from an empty PDF and gives each page an image stream, a content stream and a page
// dictionary. The information dictionary is added last, then everything is serialised. The pages
// must stay unchanged until this returns, as qpdf reads their image bytes in place.
std::optional<Bytes> QpdfWriter::write(const std::vector<PdfPage>& pages,
                                       const std::string& producer, std::string* error) const {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.emptyPDF();
    QPDFPageDocumentHelper pageTree(pdf);
    QPDFObjectHandle textFont;  // made with the first page that has text

    for (const PdfPage& page : pages) {
      std::map<std::string, QPDFObjectHandle> imageKeys{
          {"/Type", QPDFObjectHandle::newName("/XObject")},
          {"/Subtype", QPDFObjectHandle::newName("/Image")},
          {"/Width", QPDFObjectHandle::newInteger(page.width)},
          {"/Height", QPDFObjectHandle::newInteger(page.height)},
          {"/ColorSpace", QPDFObjectHandle::newName(colorSpaceName(page.components))},
          {"/BitsPerComponent", QPDFObjectHandle::newInteger(page.bitsPerComponent)}};
      // The array becomes [1 0 1 0 1 0 1 0], one reversed pair for each ink: a stored 255 is read
      // as 0 and a stored 0 as full ink.
      if (page.invertedCmyk) {
        std::vector<QPDFObjectHandle> decode;
        for (int i = 0; i < 4; ++i) {
          decode.push_back(QPDFObjectHandle::newInteger(1));
          decode.push_back(QPDFObjectHandle::newInteger(0));
        }
        imageKeys["/Decode"] = QPDFObjectHandle::newArray(decode);
      }
      QPDFObjectHandle image = pdf.newStream();
      // Must come before replaceStreamData, which enters the filter and length in the stream's
      // dictionary; replacing the dictionary afterwards would lose them.
      image.replaceDict(QPDFObjectHandle::newDictionary(imageKeys));
      // The page's bytes are lent to qpdf for the duration of the write, not copied.
      auto data =
          std::make_shared<Buffer>(const_cast<unsigned char*>(page.data.data()), page.data.size());
      // The filter names the encoding the bytes already have. Null marks raw rows as unfiltered,
      // which lets the writer compress them.
      image.replaceStreamData(
          data, page.dct ? QPDFObjectHandle::newName("/DCTDecode") : QPDFObjectHandle::newNull(),
          QPDFObjectHandle::newNull());

      const std::string w = pdfNumber(page.widthPoints);
      const std::string h = pdfNumber(page.heightPoints);
      const std::string text =
          textLayerContent(page.text, page.widthPoints, page.heightPoints, "/FbText");
      // An image is drawn in a unit square, so the matrix scales it to the page: 612 by 792 points
      // gives "612 0 0 792 0 0 cm". The q and Q pair confines that scaling to the image, and the
      // text after it is placed in plain points.
      QPDFObjectHandle contents =
          pdf.newStream("q\n" + w + " 0 0 " + h + " 0 0 cm\n/Im0 Do\nQ\n" + text);

      std::map<std::string, QPDFObjectHandle> xobjects{{"/Im0", image}};
      std::map<std::string, QPDFObjectHandle> resources{
          {"/XObject", QPDFObjectHandle::newDictionary(xobjects)}};
      // Empty text means no words to show, so the page gets no font and a document without text
      // never builds one. The resource name must match the one given to textLayerContent above.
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
      // False adds the page after the existing ones, which keeps the order of the vector.
      pageTree.addPage(pdf.makeIndirectObject(QPDFObjectHandle::newDictionary(pageKeys)), false);
    }

    setProducer(pdf, producer);
    return writeToMemory(pdf);
  } catch (const std::exception& e) {
    setError(error, e.what());
    return std::nullopt;
  }
}

// Opens the file on its own, independent of any PdfDocument, and returns one size per page in page
// order.
std::optional<std::vector<PageSize>> QpdfWriter::readPageSizes(const std::string& path,
                                                               std::string* error) const {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    std::vector<PageSize> sizes;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
      // A MediaBox need not start at the origin: [10 20 622 812] is 612 by 792 points.
      sizes.push_back({box.urx - box.llx, box.ury - box.lly});
    }
    return sizes;
  } catch (const std::exception& e) {
    setError(error, e.what());
    return std::nullopt;
  }
}

}  // namespace

}  // namespace fb::pdf

// The engine is made on the first call and shared by all later ones. Callers must not delete it,
// and the interface's protected destructor keeps them from doing so.
extern "C" const fb::pdf::PdfWriterEngine* fb_pdf_writer_engine() {
  static const fb::pdf::QpdfWriter engine{};
  return &engine;
}
