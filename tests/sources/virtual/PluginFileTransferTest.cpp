/*
 * Runs file transfers end to end: a test names a file and format with DAT_SETUPFILEXFER, enables
 * the source, asks for the page with DAT_IMAGEFILEXFER and then reads the file back from disk.
 * Expected pixels come from expectedRows, which runs the page generator inside the test process.
 * Each LoadedFeeder brings its own bundle copy and temporary folder, so files of one test do not
 * reach the next. A file must be set up before the transfer, because the transfer call itself
 * carries no name.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>

#include "BmpReader.h"
#include "PluginHarness.h"
#include "platform/image/ImageSource.h"
#include "platform/twain/PascalString.h"

using namespace fbtest;
using fb::plist::Dictionary;
using fb::twain::fromPascal;
using fb::twain::toPascal;
namespace fs = std::filesystem;

namespace {

// Colour rows of 70 pixels take 210 bytes, which is no multiple of four, so the BMP rows need
// padding.
Dictionary smallPages() {
  return {{"PixelType", 2}, {"ImageWidth", 70}, {"ImageLength", 45}};
}

// The struct is zeroed first, so whatever is not set here is 0. The name goes in as a Pascal
// string, with its length in front.
TW_SETUPFILEXFER fileSetup(const std::string& name, TW_UINT16 format) {
  TW_SETUPFILEXFER s{};
  toPascal(s.FileName, name);
  s.Format = format;
  return s;
}

std::string nameIn(const TW_SETUPFILEXFER& s) {
  return fromPascal(s.FileName);
}

}  // namespace

TEST(PluginFileTransfer, TheDefaultFileIsInThePrivateFolder) {
  LoadedFeeder f(smallPages());
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  TW_SETUPFILEXFER def{}, current{};
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &def), TWRC_SUCCESS);
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &current), TWRC_SUCCESS);
  const std::string folder = f.runtimeDir() + "/feederbench-virtual";
  EXPECT_EQ(nameIn(def), folder + "/VirtualFeederPage.bmp");
  // Before any MSG_SET the current setup equals the default one.
  EXPECT_EQ(nameIn(current), nameIn(def));
  EXPECT_EQ(def.Format, TWFF_BMP);
  struct stat st;
  // lstat does not follow links, so a symbolic link in the folder's place would fail the S_ISDIR
  // check. The mask below drops the file type bits and leaves the permissions, which must be the
  // owner's alone.
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Without a runtime folder it is the user's cache.
  ::unsetenv("XDG_RUNTIME_DIR");
  // The source stays open across the change, so the folder has to be worked out anew for this
  // call. HOME already points into the test's folder, and the feeder's destructor puts both
  // variables back.
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &def), TWRC_SUCCESS);
  EXPECT_EQ(nameIn(def),
            f.dir().file("home") + "/.cache/feederbench-virtual/VirtualFeederPage.bmp");
}

TEST(PluginFileTransfer, ThePageIsWrittenIntoTheNamedFile) {
  LoadedFeeder f(smallPages());
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  const std::string target = f.dir().file("chosen page.bmp");
  TW_SETUPFILEXFER set = fileSetup(target, TWFF_BMP);
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &set), TWRC_SUCCESS);
  TW_SETUPFILEXFER current{};
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &current), TWRC_SUCCESS);
  EXPECT_EQ(nameIn(current), target);
  ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  TW_IMAGEINFO info{};
  ASSERT_EQ(f.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  // No data is passed: target and format come from the MSG_SET above.
  ASSERT_EQ(f.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
  auto bmp = readBmp(readFile(target));
  ASSERT_TRUE(bmp);
  auto rows = expectedRows(geometryOf(info), 1);
  ASSERT_EQ(bmp->rows.size(), rows.size());
  // BMP stores blue first and the generator gives red first, so the outer bytes of each pixel
  // change places. In a 210-byte row the last swap is at i = 207.
  for (auto& row : rows)
    for (std::size_t i = 0; i + 2 < row.size(); i += 3) std::swap(row[i], row[i + 2]);
  EXPECT_EQ(bmp->rows, rows);
  // 300 dpi / 0.0254 = 11811.02, kept as a whole number.
  EXPECT_EQ(bmp->xPixelsPerMetre, 11811u);
  // The second page goes into the same file after MSG_ENDXFER.
  TW_UINT16 count = 0;
  ASSERT_EQ(f.endXfer(&count), TWRC_SUCCESS);
  // The settings name no page count, so the default of three applies: one page is done and two are
  // left.
  EXPECT_EQ(count, 2);
  ASSERT_EQ(f.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
  auto second = readBmp(readFile(target));
  ASSERT_TRUE(second);
  // Different pixels show that the file was replaced and is not the first page left over.
  EXPECT_NE(second->rows, bmp->rows);
}

TEST(PluginFileTransfer, ATiffFileDecodes) {
  LoadedFeeder f(Dictionary{{"PixelType", 1},
                            {"ImageWidth", 70},
                            {"ImageLength", 45},
                            {"XResolution", 200},
                            {"YResolution", 200}});
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  const std::string target = f.dir().file("page.tif");
  TW_SETUPFILEXFER set = fileSetup(target, TWFF_TIFF);
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &set), TWRC_SUCCESS);
  ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  ASSERT_EQ(f.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
  std::string error;
  auto source = fb::image::ImageSource::open(target, &error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->format(), fb::image::Format::TIFF);
  auto props = source->propertiesAt(0);
  ASSERT_TRUE(props);
  EXPECT_EQ(props->pixelWidth, 70);
  EXPECT_EQ(props->pixelHeight, 45);
  EXPECT_EQ(props->dpiWidth, 200.0);
  auto bitmap = source->bitmapAt(0, &error);
  ASSERT_TRUE(bitmap) << error;
  ASSERT_EQ(bitmap->bitsPerPixel(), 8);
  auto rows = expectedRows(
      fb::virtualfeeder::PageGeometry{70, 45, fb::virtualfeeder::PixelType::Gray, 200, 200}, 1);
  // One byte per grey pixel makes 70 bytes of image; whatever a bitmap row holds after them is not
  // compared.
  for (std::int64_t y = 0; y < 45; ++y)
    ASSERT_EQ(std::vector<std::uint8_t>(bitmap->row(y), bitmap->row(y) + 70), rows[y]) << y;
}

TEST(PluginFileTransfer, BadFileSetupsAreRefused) {
  LoadedFeeder f(smallPages());
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  // The last case needs its explicit length of 3: built from the literal alone, the string would
  // end at the zero and become a plain "a".
  struct Case {
    const char* name;
    TW_SETUPFILEXFER setup;
  } cases[] = {
      {"no name", fileSetup("", TWFF_BMP)},
      {"a format it does not write", fileSetup(f.dir().file("x.jpg"), TWFF_JFIF)},
      {"multi-page TIFF", fileSetup(f.dir().file("x.tif"), TWFF_TIFFMULTI)},
      {"a zero inside the name", fileSetup(std::string("a\0b", 3), TWFF_BMP)},
  };
  for (const auto& c : cases) {
    // The call takes a pointer to non-const data, so each case is sent as a copy.
    TW_SETUPFILEXFER s = c.setup;
    EXPECT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &s), TWRC_FAILURE) << c.name;
    EXPECT_EQ(f.condition(), TWCC_BADVALUE) << c.name;
  }
  TW_SETUPFILEXFER current{};
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &current), TWRC_SUCCESS);
  // Two of the refused setups carried another format, so finding TWFF_BMP here means neither
  // replaced the current one.
  EXPECT_EQ(current.Format, TWFF_BMP) << "the setup before stays";
}

TEST(PluginFileTransfer, AFileThatCannotBeWrittenFailsAndTheScanCanGoOn) {
  LoadedFeeder f(smallPages());
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  const std::string target = f.dir().file("no/such/folder/page.bmp");
  TW_SETUPFILEXFER set = fileSetup(target, TWFF_BMP);
  // The name is accepted although its folder does not exist; the failure comes only with the
  // transfer.
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &set), TWRC_SUCCESS);
  ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  EXPECT_EQ(f.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(f.condition(), TWCC_FILEWRITEERROR);
  EXPECT_FALSE(fs::exists(target));
  // Still in state 6: another file can be named and the page written.
  const std::string other = f.dir().file("page.bmp");
  set = fileSetup(other, TWFF_BMP);
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &set), TWRC_SUCCESS);
  // No endXfer came in between, so this is the same page that failed before.
  EXPECT_EQ(f.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
  EXPECT_TRUE(readBmp(readFile(other)));
}

TEST(PluginFileTransfer, FaultPagesWriteNoFile) {
  // A cancelled page is no error and leaves the condition at TWCC_SUCCESS, while a failed page
  // reports a paper jam.
  struct Case {
    const char* key;
    TW_UINT16 code;
    TW_UINT16 condition;
  } cases[] = {{"CancelPage", TWRC_CANCEL, TWCC_SUCCESS},
               {"FailPage", TWRC_FAILURE, TWCC_PAPERJAM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Dictionary settings = smallPages();
    // The value is the number of the page that goes wrong, so page two still transfers below.
    settings[c.key] = 1;
    LoadedFeeder f(settings);
    ASSERT_EQ(f.open(), TWRC_SUCCESS);
    const std::string target = f.dir().file("page.bmp");
    TW_SETUPFILEXFER set = fileSetup(target, TWFF_BMP);
    ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &set), TWRC_SUCCESS);
    ASSERT_EQ(f.enable(), TWRC_SUCCESS);
    EXPECT_EQ(f.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), c.code);
    EXPECT_EQ(f.condition(), c.condition);
    EXPECT_FALSE(fs::exists(target));
    TW_UINT16 count = 0;
    ASSERT_EQ(f.endXfer(&count), TWRC_SUCCESS);
    // Ending the transfer moves past the faulty page as if it had been delivered: 3 - 1 = 2.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(f.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    // The file setup outlives the fault, so page two lands under the name set before enabling.
    EXPECT_TRUE(fs::exists(target));
  }
}
