// PDF pages rendered at 72 dpi: a hand-written document (checked by qpdf) with pages of
// different sizes, a rotated page and a fractional one.

#include <gtest/gtest.h>

#include <cstdio>

#include "ImageTestSupport.h"
#include "platform/image/ImageSource.h"
#include "support/TempDir.h"

using namespace fb::image;
using imgtest::Bytes;
using Px = std::array<int, 3>;

namespace {

struct PdfPage {
  // The four numbers of the box in points, without brackets, since buildPdf adds them: "0 0 120
  // 80". All three strings go into the file unchanged, so they must be valid PDF syntax.
  std::string mediaBox;
  std::string extra;  // more page dictionary entries
  std::string content;
};

// Writes the objects and a cross-reference table with the true offsets.
std::string buildPdf(const std::vector<PdfPage>& pages) {
  // The position in this list fixes the object number: objects[i] becomes object i + 1, so the
  // order of the push_back calls below must match the references written into the text.
  std::vector<std::string> objects;
  std::string kids;
  // Page i is object 3 + 2i and its content stream 4 + 2i, after the catalog (1) and the page tree
  // (2). Four pages give "3 0 R 5 0 R 7 0 R 9 0 R ".
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                    " >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + pages[i].mediaBox + "] " +
                      pages[i].extra + " /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
    // The length covers the content alone; the line break before endstream is not part of the
    // stream data.
    objects.push_back("<< /Length " + std::to_string(pages[i].content.size()) + " >>\nstream\n" +
                      pages[i].content + "\nendstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so it points at the first digit of its
    // number, as the table requires.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = pdf.size();
  // The count is one higher than the number of objects because entry 0, the head of the free list,
  // comes first. Four pages make 10 objects and 11 entries.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t o : offsets) {
    char line[32];
    // A table entry must be exactly 20 bytes: 10 digits, a space, 5 digits, a space, the letter, a
    // space and the line break. Readers find entries by multiplying, so the trailing space
    // matters.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Page 1: 120 x 80 points, its lower-left quarter red. Page 2: 50 x 70 turned a quarter.
// Pages 3 and 4: fractional sizes, the first blue, the second empty.
std::string document() {
  // PDF measures from the lower-left corner, so "0 0 60 40 re" fills the bottom left. The blue
  // rectangle is larger than its page, which keeps the fractional right and top edges covered too.
  return buildPdf({{"0 0 120 80", "", "1 0 0 rg 0 0 60 40 re f"},
                   {"0 0 50 70", "/Rotate 90", "0 1 0 rg 0 0 50 70 re f"},
                   {"0 0 100.5 50.25", "", "0 0 1 rg 0 0 200 200 re f"},
                   {"0 0 80.49 60.5", "", ""}});
}

void expectNear(Px got, Px want, const char* where) {
  // A difference of up to 2 in a channel passes, which leaves room for rounding in the renderer
  // and still keeps the tested colours far apart.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 2) << where;
}

}  // namespace

TEST(PdfPages, TheFixtureIsAValidPdf) {
  fbtest::TempDir dir;
  std::string path = dir.file("doc.pdf");
  fbtest::writeFile(path, document());
  auto r = imgtest::runTool("qpdf", "--check " + imgtest::quoted(path));
  if (!r) GTEST_SKIP() << "qpdf is not installed";
  // qpdf also returns a nonzero status for mere warnings, so a wrong offset that it could repair
  // would still fail here.
  EXPECT_EQ(r->status, 0) << r->output;
  EXPECT_NE(r->output.find("No syntax or stream encoding errors"), std::string::npos) << r->output;
}

TEST(PdfPages, PagesRenderAtTheirSizeInPoints) {
  std::string error;
  auto source = ImageSource::openData(imgtest::toBytes(document()), &error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->format(), Format::PDF);
  ASSERT_EQ(source->count(), 4u);

  // The rotated page swaps its sides, 50 x 70 to 70 x 50. Fractions round to the nearest pixel
  // with halves going up: 100.5 to 101, 50.25 to 50, 80.49 to 80 and 60.5 to 61.
  struct Expect {
    std::int64_t w, h;
  } sizes[] = {{120, 80}, {70, 50}, {101, 50}, {80, 61}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto props = source->propertiesAt(i);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->bitsPerPixel, 24);
    EXPECT_FALSE(props->dpiWidth);  // no resolution of its own: the viewer's 72 applies
    EXPECT_FALSE(props->orientation);
    auto bmp = source->bitmapAt(i, &error);
    ASSERT_TRUE(bmp) << error;
    EXPECT_EQ(bmp->bitsPerPixel(), 24);
    // The properties promise the size the renderer then delivers.
    EXPECT_EQ(bmp->pixelsWide(), props->pixelWidth);
    EXPECT_EQ(bmp->pixelsHigh(), props->pixelHeight);
    EXPECT_EQ(bmp->pixelsWide(), sizes[i].w);
    EXPECT_EQ(bmp->pixelsHigh(), sizes[i].h);
  }

  // Row 70 of 80 lies about 10 points above the bottom edge, inside the 40-point height of the red
  // area, while row 10 lies about 70 points up. Column 100 is right of its 60-point width.
  auto first = source->bitmapAt(0, &error);
  ASSERT_TRUE(first) << error;
  // Rows are top-down: the red quarter is at the bottom left; the page is white elsewhere.
  expectNear(imgtest::pixelAt(*first, 10, 70), {255, 0, 0}, "bottom left");
  expectNear(imgtest::pixelAt(*first, 10, 10), {255, 255, 255}, "top left");
  expectNear(imgtest::pixelAt(*first, 100, 70), {255, 255, 255}, "bottom right");
  auto third = source->bitmapAt(2, &error);
  ASSERT_TRUE(third) << error;
  expectNear(imgtest::pixelAt(*third, 50, 25), {0, 0, 255}, "blue page");

  // Index 4 is one past the last page, and the message has to state how many pages there are.
  EXPECT_FALSE(source->bitmapAt(4, &error));
  EXPECT_NE(error.find("4 pages"), std::string::npos) << error;
}

TEST(PdfPages, APasswordLockedDocumentIsRefused) {
  fbtest::TempDir dir;
  std::string plain = dir.file("plain.pdf"), locked = dir.file("locked.pdf");
  fbtest::writeFile(plain, document());
  // The first argument after --encrypt is the user password. It is not empty, so the file needs a
  // password merely to be opened; an owner password alone would not have that effect.
  auto r = imgtest::runTool("qpdf", "--encrypt secret owner 256 -- " + imgtest::quoted(plain) +
                                        " " + imgtest::quoted(locked));
  if (!r) GTEST_SKIP() << "qpdf is not installed";
  ASSERT_EQ(r->status, 0) << r->output;
  std::string error;
  EXPECT_FALSE(ImageSource::open(locked, &error));
  EXPECT_NE(error.find("password"), std::string::npos) << error;
}

TEST(PdfPages, ADocumentWithoutPagesOpensEmpty) {
  std::string error;
  // An empty list still yields a well-formed file with a catalog and a page tree of count 0.
  // Opening it therefore succeeds, and only asking for a page fails.
  auto source = ImageSource::openData(imgtest::toBytes(buildPdf({})), &error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->count(), 0u);
  EXPECT_FALSE(source->propertiesAt(0));
  EXPECT_FALSE(source->bitmapAt(0, &error));
  EXPECT_FALSE(error.empty());
}
