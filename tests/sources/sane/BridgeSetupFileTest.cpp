// The setup dialog's road (MSG_ENABLEDSUIONLY) and the file transfer, on the scripted device.

#include <gtest/gtest.h>

#include <filesystem>

#include "BridgeHarness.h"
#include "platform/foundation/Console.h"
#include "platform/image/ImageSource.h"
#include "platform/twain/PascalString.h"
#include "sources/sane/PageFile.h"

using namespace fbtest;
using fb::plist::Dictionary;
using fb::sanebridge::SetupOutcome;

namespace {

// The file transfer as the program runs it after a transfer announced from the dialog.
TW_UINT16 fileTransfer(Bridge& b, std::string* fileName) {
  // The steps follow the program's order, and the results of the pending-transfer calls are not
  // checked here. The callers look at the returned code and at the device's counters instead.
  TW_PENDINGXFERS pending{};
  b.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending);
  TW_SETUPFILEXFER setup{};
  EXPECT_EQ(b.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &setup), TWRC_SUCCESS);
  *fileName = fb::twain::fromPascal(setup.FileName);
  // The result is kept while the session is wound down, which happens whether or not the transfer
  // worked. Ending the transfer may start the next sheet of a feeder; the reset then drops that
  // sheet before the source is disabled and closed.
  TW_UINT16 rc = b.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
  b.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  b.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
  b.disable();
  b.close();
  return rc;
}

}  // namespace

TEST(BridgeSetup, TheDialogEndsWithItsCloseMessage) {
  struct Case {
    SetupOutcome outcome;
    TW_UINT16 msg;
  } cases[] = {{SetupOutcome::Ok, MSG_CLOSEDSOK}, {SetupOutcome::CloseRequest, MSG_CLOSEDSREQ}};
  for (const Case& c : cases) {
    Bridge b;
    b.dialog().outcome = c.outcome;
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.enableUiOnly(), TWRC_SUCCESS);
    EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{c.msg});
    EXPECT_EQ(b.bridge().state(), 5);
    EXPECT_EQ(b.sane().starts, 0) << "the dialog alone scans nothing";
    EXPECT_EQ(RecordingUi::dismissed, 0);
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_GE(RecordingUi::dismissed, 1) << "a finished dialog's windows go at the disable";
    EXPECT_EQ(b.close(), TWRC_SUCCESS);
  }
}

TEST(BridgeSetup, TheDialogSeesTheDevicesChoicesAndItsChangesAreStored) {
  Bridge b(Dictionary{{"Language", 5}, {"Vendor", "kept"}});
  // Language is in the file already, while Mode and Resolution are new, and Vendor is not touched
  // by the dialog. The stored result must therefore be a merge: 5 becomes 2, two keys are added
  // and Vendor stays.
  b.dialog().changes = {{"Mode", "Color"}, {"Resolution", 600}, {"Language", 2}};
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enableUiOnly(), TWRC_SUCCESS);
  ASSERT_TRUE(RecordingUi::choices);
  EXPECT_EQ(RecordingUi::choices->modes, (std::vector<std::string>{"Lineart", "Gray", "Color"}));
  EXPECT_EQ(RecordingUi::choices->sources.size(), 3u);
  EXPECT_EQ(RecordingUi::choices->depths, (std::vector<std::int64_t>{1, 8, 16}));
  // Still Gray and 150 although the script asks for Color and 600: the scripted dialog records the
  // choices before it writes its changes.
  EXPECT_EQ(RecordingUi::choices->mode, "Gray");
  EXPECT_EQ(RecordingUi::choices->resolution, 150);
  ASSERT_EQ(RecordingUi::devices.size(), 1u);
  EXPECT_EQ(RecordingUi::devices[0].name, "fake:0");
  // Read while the source is still enabled, so the changes have to be on disk when the dialog is
  // finished and not only after a disable or close.
  auto file = fb::plist::readDictionaryFile(b.settingsPath());
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, (Dictionary{{"Default", Dictionary{{"Language", 2},
                                                      {"Vendor", "kept"},
                                                      {"Mode", "Color"},
                                                      {"Resolution", 600}}}}));
}

TEST(BridgeSetup, ChoosingAnotherDeviceInTheDialogOpensIt) {
  Bridge b;
  b.sane().deviceList.push_back({"fake:1", "Noname", "Second", "virtual"});
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  // The first dialog opens the first device listed; the second one switches.
  ASSERT_EQ(b.enableUiOnly(), TWRC_SUCCESS);
  EXPECT_EQ(b.sane().opened, (std::vector<std::string>{"fake:0"}));
  // Only the dialog is ended here; the source stays open, so the second dialog starts from the
  // session that already has the first device.
  ASSERT_EQ(b.disable(), TWRC_SUCCESS);
  b.dialog().chooseDevice = "fake:1";
  ASSERT_EQ(b.enableUiOnly(), TWRC_SUCCESS);
  // The list grows by one name for each open. A single "fake:0" shows that the second dialog did
  // not open the first device again on its way to the other.
  EXPECT_EQ(b.sane().opened, (std::vector<std::string>{"fake:0", "fake:1"}));
  ASSERT_TRUE(RecordingUi::host);
  EXPECT_EQ(RecordingUi::host->currentDevice(), "fake:1");
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
  // Two opens need two closes: the device that was switched away from must be closed as well as
  // the one in use at the end.
  EXPECT_EQ(b.sane().closes, 2);
}

TEST(BridgeSetup, ADialogStillOpenIsDismissedAtDisable) {
  Bridge b;
  // Without an outcome the scripted dialog never calls finish(). It stays open after the enable,
  // and no close message may be sent for it.
  b.dialog().outcome.reset();
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enableUiOnly(), TWRC_SUCCESS);
  EXPECT_TRUE(Bridge::notified().empty());
  EXPECT_EQ(RecordingUi::dismissed, 0);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(RecordingUi::dismissed, 1);
  // A late finish from a dismissed dialog changes nothing.
  RecordingUi::host->finish(SetupOutcome::Ok);
  EXPECT_TRUE(Bridge::notified().empty());
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
}

TEST(BridgeSetup, ADialogThatCannotShowFailsTheEnable) {
  Bridge b;
  // showSetup() returns false before it touches the host. The enable must then fail and leave the
  // source in state 4, so the program has nothing to disable.
  b.dialog().refuse = true;
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  EXPECT_EQ(b.enableUiOnly(), TWRC_FAILURE);
  EXPECT_EQ(b.bridge().state(), 4);
}

TEST(BridgeFileTransfer, ScanFromTheDialogWritesTheFirstPageIntoTheDefaultFile) {
  struct Case {
    SANE_Frame format;
    int depth;
    int bitsPerPixel;
  } cases[] = {{SANE_FRAME_GRAY, 8, 8}, {SANE_FRAME_RGB, 8, 24}, {SANE_FRAME_GRAY, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitsPerPixel);
    Bridge b(Dictionary{{"Source", "Automatic Document Feeder"}, {"Resolution", 200}});
    b.dialog().outcome = SetupOutcome::Transfer;
    addPages(b.sane(), 3, 24, 10, c.format, c.depth);
    // Copied before the source is opened, so that the comparison rests on what was scripted and
    // not on anything the scan leaves in the device.
    const std::vector<std::uint8_t> sent = b.sane().pages[0].frames[0].data;
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.enableUiOnly(), TWRC_SUCCESS);
    // The dialog's outcome only sets off the start, which runs on another thread. Without this
    // wait the list of notices could be read while it is still empty.
    ASSERT_TRUE(Bridge::awaitNotices(1)) << "the start on the bridge's thread ends";
    EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_XFERREADY});
    std::string fileName;
    EXPECT_EQ(fileTransfer(b, &fileName), TWRC_XFERDONE);
    EXPECT_EQ(fileName, b.dir().file("private") + "/SaneBridgePage.tif");
    auto image = fb::image::ImageSource::open(fileName);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), fb::image::Format::TIFF);
    auto props = image->propertiesAt(0);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->pixelWidth, 24);
    EXPECT_EQ(props->pixelHeight, 10);
    // The Resolution setting has to reach the file as its density. The small tolerance allows for
    // the conversion into the file's units and back.
    EXPECT_NEAR(props->dpiWidth.value_or(0), 200, 1e-6);
    auto bitmap = image->bitmapAt(0);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->bitsPerPixel(), c.bitsPerPixel);
    // Bytes in a row of 24 pixels: 3 at 1 bit, 24 in grey and 72 in colour. The sent rows follow
    // one another without padding, so row y begins at y * line.
    const std::int64_t line = c.bitsPerPixel == 1 ? 3 : 24 * c.bitsPerPixel / 8;
    for (int y = 0; y < 10; ++y)
      for (int i = 0; i < line; ++i) {
        const std::uint8_t sentByte = sent[y * line + i];
        // SANE's one-bit samples use 1 for black, while the bitmap read back uses 1 for white, so
        // every bit is turned: 0x0F sent is expected as 0xF0. Deeper samples must arrive
        // unchanged.
        const std::uint8_t expected =
            c.depth == 1 ? static_cast<std::uint8_t>(~sentByte) : sentByte;
        ASSERT_EQ(bitmap->row(y)[i], expected) << "row " << y << " byte " << i;
      }
    // Of the three sheets, the first was transferred and the second was started when its transfer
    // ended. The third must never be fed.
    EXPECT_EQ(b.sane().starts, 2) << "the second sheet was started, then reset";
    EXPECT_GE(b.sane().cancels, 1);
    EXPECT_EQ(b.bridge().state(), 3);
  }
}

TEST(BridgeFileTransfer, AFileTheProgramNamesGetsThePageInItsFormat) {
  Bridge b;
  b.dialog().outcome = SetupOutcome::Transfer;
  addPages(b.sane(), 1, 8, 8);
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enableUiOnly(), TWRC_SUCCESS);
  ASSERT_TRUE(Bridge::awaitNotices(1));
  TW_SETUPFILEXFER setup{};
  const std::string target = b.dir().file("page.png");
  fb::twain::toPascal(setup.FileName, target);
  setup.Format = TWFF_BMP;
  EXPECT_EQ(b.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_FAILURE);
  EXPECT_EQ(b.condition(), TWCC_BADVALUE) << "BMP is not offered";
  // Only the format differs from the refused request, so the refusal above was due to the format
  // and not to the file name. It also must not keep a correct request from being accepted
  // afterwards.
  setup.Format = TWFF_PNG;
  ASSERT_EQ(b.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  TW_SETUPFILEXFER current{};
  ASSERT_EQ(b.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &current), TWRC_SUCCESS);
  EXPECT_EQ(fb::twain::fromPascal(current.FileName), target);
  EXPECT_EQ(current.Format, TWFF_PNG);
  ASSERT_EQ(b.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
  auto image = fb::image::ImageSource::open(target);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->format(), fb::image::Format::PNG);
  // The transfer of the page has not been ended yet, so this asks for the same page a second time.
  EXPECT_EQ(b.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE)
      << "one file per page";
}

TEST(BridgeFileTransfer, ABrokenPageLeavesTheNamedFileAsItWas) {
  Bridge b;
  b.dialog().outcome = SetupOutcome::Transfer;
  addPages(b.sane(), 1, 8, 8);
  // Rows are 8 bytes here, so the jam comes after two whole rows and half of the third. Part of
  // the page exists by then, and none of it may reach the named file.
  b.sane().pages[0].frames[0].failAfter = 20;
  b.sane().pages[0].frames[0].failStatus = SANE_STATUS_JAMMED;
  const std::string target = b.dir().file("page.tif");
  writeFile(target, "earlier scan");
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enableUiOnly(), TWRC_SUCCESS);
  ASSERT_TRUE(Bridge::awaitNotices(1));
  TW_SETUPFILEXFER setup{};
  fb::twain::toPascal(setup.FileName, target);
  setup.Format = TWFF_TIFF;
  ASSERT_EQ(b.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  EXPECT_EQ(b.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(b.condition(), TWCC_PAPERJAM);
  EXPECT_EQ(readFile(target), "earlier scan");
  EXPECT_EQ(RecordingUi::told.size(), 1u);
  // Looks for names that begin with ".page.tif" in the target's own folder. rfind() with position
  // 0 tests the beginning only, and "page.tif" itself has no leading dot, so it does not count.
  for (const auto& e : std::filesystem::directory_iterator(b.dir().path()))
    EXPECT_EQ(e.path().filename().string().rfind(".page.tif", 0), std::string::npos)
        << "a temporary file was left: " << e.path();
}

TEST(BridgeFileTransfer, AFeederThatIsEmptyWhenScanIsPressedClosesTheDialog) {
  Bridge b(Dictionary{{"Source", "Automatic Document Feeder"}});
  // No page is scripted, so the feeder is already empty when the dialog asks for the scan. The
  // single notice must be the close request, with no MSG_XFERREADY before it.
  b.dialog().outcome = SetupOutcome::Transfer;
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enableUiOnly(), TWRC_SUCCESS);
  ASSERT_TRUE(Bridge::awaitNotices(1));
  EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  // Still enabled, for the disable the close request asks for; why comes with it.
  EXPECT_EQ(b.bridge().state(), 5);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(RecordingUi::told,
            std::vector<std::string>{"Zelvora SANE Bridge: The document feeder is empty."});
}

TEST(PageFile, WritesAreAtomicAndNeverFollowAPlantedName) {
  TempDir dir;
  const std::string target = dir.file("page.tif");
  const std::vector<std::uint8_t> rows{0, 255, 255, 0};
  // The page refers to rows by pointer, so rows has to outlive each write below. Its four bytes
  // are two rows of two grey pixels.
  const fb::sanebridge::HeldPage page{fb::sanebridge::TwainPixel::Gray, 2, 2, 300, 300, &rows};
  std::string error;
  ASSERT_TRUE(fb::sanebridge::writePageFile(page, target, TWFF_TIFF, &error)) << error;
  // The length is given because the little-endian TIFF signature ends in a zero byte, at which a
  // plain string literal would be cut to three characters.
  EXPECT_EQ(readFile(target).substr(0, 4), std::string("II*\0", 4));
  // A link at the target is replaced, not written through.
  const std::string victim = dir.file("victim");
  writeFile(victim, "keep");
  // create_symlink() fails when the name is taken, so the file from the first write has to go
  // first.
  std::filesystem::remove(target);
  std::filesystem::create_symlink(victim, target);
  ASSERT_TRUE(fb::sanebridge::writePageFile(page, target, TWFF_PNG, &error)) << error;
  EXPECT_EQ(readFile(victim), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(target));
  // Byte 0 of a PNG file is not a letter, so the check starts at byte 1. The name still ends in
  // .tif: the format follows the argument and not the extension.
  EXPECT_EQ(readFile(target).substr(1, 3), "PNG");
  // The folder does not exist and is not created for the caller; the write fails and says why in
  // error.
  EXPECT_FALSE(
      fb::sanebridge::writePageFile(page, dir.file("missing/page.tif"), TWFF_TIFF, &error));
  EXPECT_FALSE(error.empty());
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  // The two are the target and the victim. Both good writes and the failed one have run by now, so
  // a temporary file left in this folder by one of them would raise the count.
  EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
}
