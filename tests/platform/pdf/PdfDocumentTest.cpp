/*
 * Builds PDFs in memory with PdfDocument, from JPEG data or raw pixels, and checks what write()
 * returns. Checks work at three levels: searching the written bytes for exact text, parsing them
 * again with readPageSizes or the qpdf library, and running qpdf and pdfinfo where installed.
 * Tests that need those tools do their in-process checks first and skip only the rest. Other cases
 * cover refused input, repeatable output and independence from the locale.
 */
#include "platform/pdf/PdfDocument.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <locale>
#include <regex>
#include <string>

#include "support/TempDir.h"

namespace {

using fb::pdf::Bytes;
using fb::pdf::PdfDocument;

// A real JPEG made by libjpeg: a gradient, 1 or 3 components.
Bytes makeJpeg(int width, int height, int components) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The error handler must be in place before jpeg_create_compress, which already reports failures
  // through it.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long length = 0;
  // Starting from a null buffer makes libjpeg allocate one and grow it as needed. `out` and
  // `length` are final only after jpeg_finish_compress, and freeing the buffer is up to the
  // caller.
  jpeg_mem_dest(&cinfo, &out, &length);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. They also reset the
  // quality, so the call for quality comes after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 25, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width * components));
  for (int y = 0; y < height; ++y) {
    // The largest image made here, 64 x 64 with three components, reaches 191 + 63 = 254, so the
    // gradient never wraps.
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>(i + y);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Copied before the free below; jpeg_destroy_compress does not release this buffer.
  Bytes bytes(out, out + length);
  free(out);
  return bytes;
}

// A JPEG header with an Adobe marker and a CMYK frame; the writer never decodes it.
Bytes makeAdobeCmykHeader() {
  // The frame is 6 wide and 4 high with four components. The end marker directly follows the scan
  // header, so the data counts as complete although it holds no image.
  return {0xFF, 0xD8, 0xFF, 0xEE, 0x00, 0x0E, 'A',  'd',  'o',  'b',  'e', 0,    100,
          0,    0,    0,    0,    2,    0xFF, 0xC0, 0x00, 0x14, 8,    0,   4,    0,
          6,    4,    1,    0x11, 0,    2,    0x11, 0,    3,    0x11, 0,   4,    0x11,
          0,    0xFF, 0xDA, 0x00, 0x06, 1,    1,    0,    0,    63,   0,   0xFF, 0xD9};
}

// Keeps bytes unchanged, zeros included, so binary PDF data can be searched like text.
std::string text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

bool contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

void save(const std::string& path, const Bytes& bytes) {
  fbtest::writeFile(path, text(bytes));
}

// Asks the shell whether it can find the command, with the output discarded.
bool haveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a command line and returns its standard output, or nullopt when it exits non-zero.
std::optional<std::string> run(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // pclose waits for the command and yields its status, so it comes after the output has been read
  // to the end.
  return pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

// Follows the reference in the information dictionary to the object holding the string. Short
// producers are padded to 34 characters (3 + 31 and 6 + 28 here), and longer ones are not cut.
// Characters with a meaning inside a PDF literal string become blanks, so no escapes change the
// length.
TEST(PdfDocument, ProducerIsAnIndirectLiteralStringTheRewriteCanFind) {
  const struct {
    const char* name;
    std::string producer;
    std::string written;
  } cases[] = {
      {"default", fb::pdf::kDefaultProducer, fb::pdf::kDefaultProducer},
      {"short text padded with blanks", "abc", "abc" + std::string(31, ' ')},
      {"parentheses and backslash become blanks", "x(y)z\\", "x y z " + std::string(28, ' ')},
      {"long text kept", std::string(60, 'P'), std::string(60, 'P')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfDocument doc(c.producer);
    ASSERT_TRUE(doc.insertJpegPage(0, makeJpeg(16, 8, 1), 12, 6));
    auto bytes = doc.write();
    ASSERT_TRUE(bytes);
    std::string file = text(*bytes);
    std::smatch ref;
    ASSERT_TRUE(std::regex_search(file, ref, std::regex("/Producer (\\d+) 0 R")));
    // The first "Producer" of the file is the information dictionary's key.
    EXPECT_EQ(file.find("Producer"), static_cast<std::size_t>(ref.position(0)) + 1);
    // Including both parentheses in the search proves the padding exact: one blank more or fewer
    // and the text is not found.
    std::string object = ref[1].str() + " 0 obj\n(" + c.written + ")";
    EXPECT_NE(file.find(object), std::string::npos) << file.substr(0, 400);
    EXPECT_GE(c.written.size(), fb::pdf::kMinProducerLength);
  }
}

// The JPEG must appear byte for byte in the file, neither decoded nor compressed again. Adobe CMYK
// JPEGs usually store inverted inks, so only that case gets a Decode array, which maps 0 to 1 and
// 1 to 0 for each of the four inks.
TEST(PdfDocument, EmbedsJpegDataUnchangedWithItsColourSpace) {
  const struct {
    const char* name;
    Bytes jpeg;
    const char* colorSpace;
    bool decodeInverted;
  } cases[] = {
      {"grey", makeJpeg(33, 17, 1), "/ColorSpace /DeviceGray", false},
      {"rgb", makeJpeg(31, 19, 3), "/ColorSpace /DeviceRGB", false},
      {"adobe cmyk", makeAdobeCmykHeader(), "/ColorSpace /DeviceCMYK", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfDocument doc;
    ASSERT_TRUE(doc.insertJpegPage(0, c.jpeg, 100, 50));
    auto bytes = doc.write();
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(contains(*bytes, c.jpeg));
    std::string file = text(*bytes);
    EXPECT_NE(file.find(c.colorSpace), std::string::npos);
    EXPECT_NE(file.find("/Filter /DCTDecode"), std::string::npos);
    EXPECT_EQ(file.find("/Decode [ 1 0 1 0 1 0 1 0 ]") != std::string::npos, c.decodeInverted);
  }
}

TEST(PdfDocument, PagesKeepInsertionOrderAndSizes) {
  fbtest::TempDir dir;
  PdfDocument doc;
  Bytes jpeg = makeJpeg(20, 10, 3);
  ASSERT_TRUE(doc.insertJpegPage(0, jpeg, 612, 792));        // A
  ASSERT_TRUE(doc.insertJpegPage(1, jpeg, 596, 842));        // A B
  ASSERT_TRUE(doc.insertJpegPage(0, jpeg, 100, 200));        // C A B
  ASSERT_TRUE(doc.insertJpegPage(99, jpeg, 595.2, 841.92));  // C A B D (past the end appends)
  EXPECT_EQ(doc.pageCount(), 4u);
  auto bytes = doc.write();
  ASSERT_TRUE(bytes);
  std::string path = dir.file("pages.pdf");
  save(path, *bytes);

  // Reading back gives the order C A B D. The fractional size of D must survive exactly, since the
  // comparison allows only rounding in the last places.
  auto sizes = fb::pdf::readPageSizes(path);
  ASSERT_TRUE(sizes);
  const double expected[][2] = {{100, 200}, {612, 792}, {596, 842}, {595.2, 841.92}};
  ASSERT_EQ(sizes->size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ((*sizes)[i].width, expected[i][0]) << i;
    EXPECT_DOUBLE_EQ((*sizes)[i].height, expected[i][1]) << i;
  }

  if (!haveTool("pdfinfo") || !haveTool("qpdf")) GTEST_SKIP() << "pdfinfo or qpdf missing";
  EXPECT_TRUE(run("qpdf --check '" + path + "'"));
  // Without a page range pdfinfo would print only the first page's size; with one it lists a
  // numbered line per page.
  auto info = run("pdfinfo -f 1 -l 4 '" + path + "'");
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("Pages:           4"), std::string::npos) << *info;
  EXPECT_NE(info->find("Page    1 size:  100 x 200 pts"), std::string::npos) << *info;
  EXPECT_NE(info->find("Page    2 size:  612 x 792 pts"), std::string::npos) << *info;
  EXPECT_NE(info->find("Page    4 size:  595.2 x 841.92 pts"), std::string::npos) << *info;
}

TEST(PdfDocument, RawPagesAreStoredTightlyPackedAndLossless) {
  // 1-bit 10 pixels wide (2 bytes of pixels, 4 per row in memory), 8-bit grey and 24-bit RGB.
  const struct {
    int bitsPerPixel;
    std::int64_t width, height, bytesPerRow;
    const char* colorSpace;
    int bitsPerComponent;
  } cases[] = {
      {1, 10, 3, 4, "/DeviceGray", 1},
      {8, 5, 2, 8, "/DeviceGray", 8},
      {24, 3, 2, 12, "/DeviceRGB", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bitsPerPixel);
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(c.bytesPerRow * c.height));
    // Makes the padding after each row non-zero, so any of it that reached the file would show up
    // in the comparison.
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 7);
    // Rounds up to whole bytes: 10 bits take 2 bytes, 5 grey pixels take 5 and 3 RGB pixels take
    // 9, out of 4, 8 and 12 in memory. The spare bits of a 1-bit row are compared as well, so they
    // must be stored as they are in memory.
    const std::int64_t packed = (c.width * c.bitsPerPixel + 7) / 8;
    std::string expected;
    for (std::int64_t y = 0; y < c.height; ++y)
      expected.append(reinterpret_cast<const char*>(memory.data() + y * c.bytesPerRow),
                      static_cast<std::size_t>(packed));

    PdfDocument doc;
    fb::pdf::RawPixels pixels{memory.data(), c.width, c.height, c.bitsPerPixel, c.bytesPerRow};
    ASSERT_TRUE(doc.insertRawPage(0, pixels, 7, 3));
    auto bytes = doc.write();
    ASSERT_TRUE(bytes);

    QPDF pdf;
    // qpdf reads from this memory without copying it, so `bytes` must outlive `pdf`.
    pdf.processMemoryFile("raw", reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 1u);
    auto image = pages[0].getObjectHandle().getKey("/Resources").getKey("/XObject").getKey("/Im0");
    EXPECT_EQ(image.getDict().getKey("/ColorSpace").getName(), c.colorSpace);
    EXPECT_EQ(image.getDict().getKey("/BitsPerComponent").getIntValue(), c.bitsPerComponent);
    EXPECT_EQ(image.getDict().getKey("/Width").getIntValue(), c.width);
    // Undoes general-purpose compression such as Flate, so the test compares pixels whatever
    // lossless filter the writer chose.
    auto data = image.getStreamData(qpdf_dl_generalized);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()),
              expected);
  }
}

// A refused insert must return false, explain itself and leave the document without a page. Each
// case breaks one rule and keeps the other arguments plausible.
TEST(PdfDocument, RefusesWhatItCannotDescribe) {
  std::vector<std::uint8_t> memory(64);
  const struct {
    const char* name;
    std::function<bool(PdfDocument&, std::string*)> insert;
  } cases[] = {
      {"not a JPEG",
       [](PdfDocument& d, std::string* e) {
         return d.insertJpegPage(0, Bytes{'G', 'I', 'F', '8', '9', 'a'}, 10, 10, e);
       }},
      {"a JPEG cut short",
       [](PdfDocument& d, std::string* e) {
         Bytes jpeg = makeJpeg(64, 64, 3);
         // Cutting a third off removes the end marker at least, although the data still starts
         // like a JPEG.
         jpeg.resize(jpeg.size() * 2 / 3);
         return d.insertJpegPage(0, jpeg, 10, 10, e);
       }},
      {"zero width",
       [](PdfDocument& d, std::string* e) {
         return d.insertJpegPage(0, makeJpeg(8, 8, 1), 0, 10, e);
       }},
      {"negative height",
       [](PdfDocument& d, std::string* e) {
         return d.insertJpegPage(0, makeJpeg(8, 8, 1), 10, -1, e);
       }},
      {"16 bits per pixel",
       [&](PdfDocument& d, std::string* e) {
         // The row length of 8 bytes is right for four 16-bit pixels, so only the depth can be the
         // reason for refusal.
         return d.insertRawPage(0, {memory.data(), 4, 4, 16, 8}, 4, 4, e);
       }},
      {"rows too short",
       [&](PdfDocument& d, std::string* e) {
         // Four 24-bit pixels need 12 bytes, so a row of 11 is one short.
         return d.insertRawPage(0, {memory.data(), 4, 4, 24, 11}, 4, 4, e);
       }},
      {"no pixels",
       [](PdfDocument& d, std::string* e) {
         return d.insertRawPage(0, {nullptr, 4, 4, 8, 4}, 4, 4, e);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfDocument doc;
    std::string error;
    EXPECT_FALSE(c.insert(doc, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(doc.pageCount(), 0u);
  }
}

// Equal input must give equal files, including the /ID entry, so nothing random may go into it.
// The third build shows that a changed page width does reach the bytes.
TEST(PdfDocument, SamePagesGiveTheSameBytes) {
  Bytes jpeg = makeJpeg(40, 30, 3);
  auto build = [&](double width) {
    PdfDocument doc;
    EXPECT_TRUE(doc.insertJpegPage(0, jpeg, width, 30));
    return *doc.write();
  };
  Bytes first = build(40), second = build(40), other = build(41);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
  EXPECT_NE(text(first).find("/ID ["), std::string::npos);
}

TEST(PdfDocument, WrittenBytesIgnoreACommaDecimalLocale) {
  Bytes jpeg = makeJpeg(24, 24, 1);
  auto build = [&] {
    PdfDocument doc;
    EXPECT_TRUE(doc.insertJpegPage(0, jpeg, 595.2, 841.92));
    return *doc.write();
  };
  Bytes plain = build();
  // Copied into a string because the returned pointer may be overwritten by the next setlocale
  // call.
  std::string saved = std::setlocale(LC_ALL, nullptr);
  // Also guards the std::locale constructor below, which throws for an unknown name. A failed call
  // changes nothing, so skipping here leaves no locale to restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  // Number formatting can follow the C locale or the global C++ one, so both are switched while
  // the document is built.
  std::locale oldGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
  Bytes localised = build();
  std::locale::global(oldGlobal);
  // Comes last because setting the global C++ locale may change the C locale too.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(localised, plain);
  EXPECT_NE(text(localised).find("595.2 841.92"), std::string::npos);
  EXPECT_EQ(text(localised).find("595,2"), std::string::npos);
}

// An empty document must read back as an empty list, which differs from the missing value that
// stands for a failed read.
TEST(PdfDocument, DocumentWithoutPagesIsStillAValidFile) {
  fbtest::TempDir dir;
  PdfDocument doc;
  auto bytes = doc.write();
  ASSERT_TRUE(bytes);
  std::string path = dir.file("empty.pdf");
  save(path, *bytes);
  auto sizes = fb::pdf::readPageSizes(path);
  ASSERT_TRUE(sizes);
  EXPECT_TRUE(sizes->empty());
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  EXPECT_TRUE(run("qpdf --check '" + path + "'"));
}

// The cases fail at different depths: no PDF header, no bytes at all, and a correct first line
// with nothing after it. A path that does not exist must fail the same way rather than throw.
TEST(PdfDocument, ReadingAFileThatIsNoPdfFailsWithAMessage) {
  fbtest::TempDir dir;
  const std::pair<const char*, std::string> cases[] = {
      {"garbage", "this is not a pdf at all"},
      {"empty", ""},
      {"header only", "%PDF-1.3\n"},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    std::string path = dir.file("bad.pdf");
    fbtest::writeFile(path, content);
    std::string error;
    EXPECT_FALSE(fb::pdf::readPageSizes(path, &error));
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_FALSE(fb::pdf::readPageSizes(dir.file("missing.pdf"), &error));
}

}  // namespace
