/*
 * Drives setup in the loaded plugin from a process without windows, where the dialog finishes by
 * itself during the enable call. The tests write settings into the bundle copy, open the source,
 * enable its setup and then look at the notification sent, the settings file, or the transfer that
 * follows. What the dialog does is steered by keys in the settings themselves, such as
 * SetupLanguage, SetupCloseMessage and SetupAnnouncesTransfer.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "BmpReader.h"
#include "PluginHarness.h"
#include "platform/twain/PascalString.h"

using namespace fbtest;
using fb::plist::Dictionary;

TEST(PluginSetup, TheHeadlessDialogSwitchesItsLanguageAndKeepsEverythingElse) {
  Dictionary defaults{{"Language", 0},          {"SetupLanguage", 5},
                      {"PageCount", 4},         {"XResolution", 200.5},
                      {"Custom", "kept as is"}, {"Blob", fb::plist::Data{0, 1, 2}}};
  // The constructor writes just the "Default" dictionary; the file is written again below with
  // neighbours beside it, before the source is opened.
  LoadedFeeder f(defaults);
  Dictionary root{{"Default", defaults}, {"Other", Dictionary{{"Deep", 1}}}, {"Top", "x"}};
  ASSERT_TRUE(fb::plist::writeDictionaryFile(f.settingsPath(), root));
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  ASSERT_EQ(f.enableUiOnly(), TWRC_SUCCESS);
  EXPECT_EQ(notifiedMessages(), std::vector<TW_UINT16>{MSG_CLOSEDSOK});
  // One value may differ: Language goes from 0 to 5, the number in SetupLanguage. Comparing whole
  // dictionaries also covers the fraction, the binary data, the nested dictionary and
  // SetupLanguage itself, which stays in the file.
  Dictionary expected = root;
  (*expected["Default"].dictionary())["Language"] = 5;
  EXPECT_EQ(fb::plist::readDictionaryFile(f.settingsPath()), expected);
  EXPECT_EQ(f.disable(), TWRC_SUCCESS);
  EXPECT_EQ(f.close(), TWRC_SUCCESS);
}

TEST(PluginSetup, WithoutASetupLanguageTheFileIsNotRewritten) {
  LoadedFeeder f(Dictionary{{"Language", 3}, {"PageCount", 2}});
  // The raw text is compared, not the parsed dictionary, so a rewrite with equal values but
  // another layout would show up too.
  const std::string before = readFile(f.settingsPath());
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  ASSERT_EQ(f.enableUiOnly(), TWRC_SUCCESS);
  EXPECT_EQ(readFile(f.settingsPath()), before);
}

TEST(PluginSetup, TheCloseMessageFollowsTheSettings) {
  struct Case {
    const char* name;
    Dictionary settings;
    TW_UINT16 message;
  } cases[] = {
      {"default", {}, MSG_CLOSEDSOK},
      {"ok", {{"SetupCloseMessage", "ok"}}, MSG_CLOSEDSOK},
      {"req", {{"SetupCloseMessage", "req"}}, MSG_CLOSEDSREQ},
      {"unknown text", {{"SetupCloseMessage", "later"}}, MSG_CLOSEDSOK},
  };
  // Without the key, and with a text that is not known, the outcome is the same as for "ok".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedFeeder f(c.settings);
    ASSERT_EQ(f.open(), TWRC_SUCCESS);
    ASSERT_EQ(f.enableUiOnly(), TWRC_SUCCESS);
    // Stops here unless there is exactly one notification, since the checks below index into the
    // list.
    ASSERT_EQ(notifications().size(), 1u);
    EXPECT_EQ(notifications()[0].msg, c.message);
    // The message goes from the source to the application, so the source's identity is the origin.
    EXPECT_EQ(notifications()[0].origin.Id, f.self.Id);
    EXPECT_EQ(notifications()[0].dest.Id, f.app.Id);
    // A close message, unlike MSG_XFERREADY, leaves no page waiting for transfer.
    EXPECT_EQ(f.pendingCount(), 0);
    // What the program does on the close message.
    EXPECT_EQ(f.disable(), TWRC_SUCCESS);
    EXPECT_EQ(f.close(), TWRC_SUCCESS);
  }
}

// The program's file transfer after a transfer announced from the dialog: one page by file,
// the rest discarded.
TEST(PluginSetup, ATransferAnnouncedFromTheDialogIsCompletedByFile) {
  // PageCount is not given, so the feeder's default of three pages applies; the counts below run
  // 3, then 2 after one page, then 0 after the reset.
  LoadedFeeder f(Dictionary{{"SetupAnnouncesTransfer", true},
                            {"SetupLanguage", 2},
                            {"PixelType", 1},
                            {"ImageWidth", 90},
                            {"ImageLength", 60}});
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  ASSERT_EQ(f.enableUiOnly(), TWRC_SUCCESS);
  EXPECT_EQ(notifiedMessages(), std::vector<TW_UINT16>{MSG_XFERREADY});
  // The dialog's language choice is saved as well when it ends in a transfer.
  EXPECT_EQ(fb::plist::integerFor(*fb::plist::dictionaryFor(
                                      *fb::plist::readDictionaryFile(f.settingsPath()), "Default"),
                                  "Language"),
            2);

  TW_PENDINGXFERS pending{};
  EXPECT_EQ(f.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 3);
  TW_SETUPFILEXFER setup{};
  // The test asks for the default file and never sets another, so the transfer below writes to
  // this path inside the private runtime folder.
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &setup), TWRC_SUCCESS);
  std::string file = fb::twain::fromPascal(setup.FileName);
  EXPECT_EQ(file, f.runtimeDir() + "/feederbench-virtual/VirtualFeederPage.bmp");
  EXPECT_EQ(setup.Format, TWFF_BMP);
  EXPECT_EQ(f.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
  auto bmp = readBmp(readFile(file));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->width, 90);
  EXPECT_EQ(bmp->height, 60);
  // PixelType 1 is gray, one byte per pixel.
  EXPECT_EQ(bmp->bitsPerPixel, 8);
  // Ends the page just received; the reset after it drops the two that are left.
  EXPECT_EQ(f.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 2);
  EXPECT_EQ(f.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 0);
  EXPECT_EQ(f.disable(), TWRC_SUCCESS);
  EXPECT_EQ(f.close(), TWRC_SUCCESS);
}

// A process without Qt Widgets (this one) opens, scans and shows Setup with the headless
// dialog, and Qt is never mapped: the windows live in the bundle's module, loaded only by a
// process that runs Qt Widgets.
TEST(PluginSetup, AProcessWithoutWindowsNeverMapsQt) {
  auto mapsQtWidgets = [] {
    return fbtest::readFile("/proc/self/maps").find("libQt6Widgets") != std::string::npos;
  };
  // Checked before the plugin is loaded, so that a mapping found at the end can be put down to the
  // plugin.
  ASSERT_FALSE(mapsQtWidgets());
  LoadedFeeder f(Dictionary{{"PageCount", 1}, {"SetupLanguage", 2}});
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  ASSERT_EQ(f.enableUiOnly(), TWRC_SUCCESS);
  // Setup has to be left before the source can be enabled again for a scan.
  f.disable();
  ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  EXPECT_FALSE(f.receivePage().rows.empty());
  EXPECT_FALSE(mapsQtWidgets());
#ifdef FB_TEST_VIRTUAL_WINDOWS_MODULE
  // The windows module does lie in the bundle, so Qt stays unmapped because the module was not
  // loaded, not because it is absent.
  EXPECT_TRUE(std::filesystem::is_regular_file(f.bundle() +
                                               "/Versions/A/PlugIns/ZelvoraVirtualFeederSetup.so"));
#endif
}
