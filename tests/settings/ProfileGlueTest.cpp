// The application object's settings: profile loads and save, the save-folder text and the data
// source's language file, on temporary paths.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "l10n/AppFixture.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserInfo.h"
#include "product/BuildEdition.h"

namespace {

using fb::plist::Dictionary;

class SettingsGlue : public fbtest::AppFixture {
 protected:
  std::string profile() const { return paths.profileFile(); }
  std::string key() const { return fb::loginName() + "/FS 300"; }
  Dictionary readProfile() {
    return fb::plist::readDictionaryFile(profile()).value_or(Dictionary{});
  }
};

TEST_F(SettingsGlue, EntryKeyIsLoginNameAndChosenModel) {
  makeApp();
  app->catalogue.currentProductName = "FS 300";
  EXPECT_EQ(app->profileEntryKey(), key());
}

TEST_F(SettingsGlue, StartUpLoadsThenTerminationSavesTheFieldText) {
  ASSERT_TRUE(fb::plist::writeDictionaryFile(
      profile(), {{"ScannerName", "FS 300"},
                  {"Language", 5},
                  {"Unknown", "kept"},
                  {key(), Dictionary{{"SavePath", "/home/x/Scans/Batch"},
                                     {"FileFormat", 9},
                                     {"ShowInFinder", 1},
                                     {"Mine", 4}}},
                  {"bob/FS 300", Dictionary{{"SavePath", "/home/bob"}}}}));
  makeApp();
  app->ReadDefaultScannerName();
  EXPECT_EQ(app->profile.scannerName, "FS 300");
  app->ReadUISettingForLastLanguage();
  EXPECT_EQ(app->profile.profileLanguage, 5);
  app->catalogue.currentProductName = "FS 300";
  app->ReadUISetting();
  EXPECT_TRUE(app->profile.SelectFolderAutoDetectFlag);
  EXPECT_EQ(app->profile.profileFolderName, "/home/x/Scans/Batch");
  EXPECT_EQ(app->profile.profileFileformatSelect, 0);  // 9 names no format
  EXPECT_EQ(app->profile.profileShowInFinder, 1);
  ASSERT_TRUE(app->profile.dictCurrentFolder);

  app->outlets.currentSaveFolder->setStringValue("/Users/alice/Scans/");
  app->profile.profileLanguage = 2;
  app->SaveUISetting();
  EXPECT_EQ(app->profile.profileFolderName, "/Users/alice/Scans/Image");
  Dictionary root = readProfile();
  EXPECT_EQ(fb::plist::stringFor(root, "Unknown"), "kept");
  EXPECT_EQ(fb::plist::integerFor(root, "Language"), 2);
  EXPECT_EQ(*fb::plist::dictionaryFor(root, "bob/FS 300"), (Dictionary{{"SavePath", "/home/bob"}}));
  EXPECT_EQ(*fb::plist::dictionaryFor(root, key()),
            (Dictionary{{"SavePath", "/Users/alice/Scans/Image"},
                        {"FileFormat", 0},
                        {"Language", 2},
                        {"ShowInFinder", 1},
                        {"SearchablePDF", 0},
                        {"Mine", 4}}));
}

struct FirstRunCase {
  const char* locale;
  // Edition 2 (eleven languages, BMP first): language and supported position.
  std::int32_t language2, position2;
  // Edition 1 (every language, JPEG first): language.
  std::int32_t language1;
};

class FirstRun : public SettingsGlue, public testing::WithParamInterface<FirstRunCase> {};

TEST_P(FirstRun, DetectsTheLanguageAndTakesTheEditionsDefaults) {
  fbtest::ScopedEnv env("LANGUAGE", GetParam().locale);
  makeApp();
  app->ReadDefaultScannerName();
  app->ReadUISettingForLastLanguage();
  app->catalogue.currentProductName = "FS 300";
  app->ReadUISetting();
  EXPECT_EQ(app->profile.scannerName, "");
  EXPECT_FALSE(app->profile.dictCurrentFolder);
  EXPECT_EQ(app->profile.profileShowInFinder, 0);
  if (buildEditionCode() == 2) {
    EXPECT_EQ(app->profile.profileFileformatSelect, 0);
    EXPECT_EQ(app->profile.profileLanguage, GetParam().language2);
    EXPECT_EQ(app->profile.supportLanguageProfileLanguage, GetParam().position2);
  } else {
    EXPECT_EQ(app->profile.profileFileformatSelect, 1);
    EXPECT_EQ(app->profile.profileLanguage, GetParam().language1);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, FirstRun,
                         testing::Values(FirstRunCase{"de_DE", 5, 4, 5},
                                         // Japanese is not offered in edition 2: English.
                                         FirstRunCase{"ja_JP", 0, 0, 3},
                                         FirstRunCase{"tr_TR", 25, 10, 25}));

TEST_F(SettingsGlue, FileWithoutThisUsersEntryKeepsFormatZero) {
  ASSERT_TRUE(fb::plist::writeDictionaryFile(
      profile(), {{"Language", 4}, {"bob/FS 300", Dictionary{{"FileFormat", 3}}}}));
  makeApp();
  app->ReadUISettingForLastLanguage();
  app->catalogue.currentProductName = "FS 300";
  app->ReadUISetting();
  EXPECT_EQ(app->profile.profileFileformatSelect, 0);  // in every edition, JPEG-first ones included
  EXPECT_EQ(app->profile.profileLanguage, 4);
  EXPECT_FALSE(app->profile.dictCurrentFolder);
}

TEST_F(SettingsGlue, SaveFolderTextAroundAScanAndAFolderChoice) {
  makeApp();
  std::string scans = tmp.str() + "/Scans/";
  app->profile.profileFolderName = scans;
  fb::ConsoleCapture console;
  app->splitSaveFolderAtScanStart();
  EXPECT_EQ(app->output.saveImageName, "Image");
  EXPECT_EQ(app->output.createFolerprofileFolderName, scans);
  EXPECT_TRUE(std::filesystem::is_directory(scans));
  EXPECT_TRUE(console.contains("Success!"));

  app->outlets.currentSaveFolder->setStringValue(tmp.str() + "/Scans/Invoice");
  app->refreshSaveImageName();
  EXPECT_EQ(app->profile.profileFolderName, tmp.str() + "/Scans/Invoice");
  EXPECT_EQ(app->output.saveImageName, "Invoice");
  app->joinChosenSaveFolder("/Volumes/Share");
  EXPECT_EQ(app->profile.profileFolderName, "/Volumes/Share/Invoice");
  EXPECT_EQ(app->outlets.currentSaveFolder->stringValue(), "/Volumes/Share/Invoice");

  app->profile.profileFolderName = tmp.str() + "/nowhere/Batch";
  app->splitSaveFolderAtScanStart();
  EXPECT_EQ(app->output.saveImageName, "Batch");
  EXPECT_EQ(app->output.createFolerprofileFolderName, tmp.str() + "/nowhere");
  EXPECT_FALSE(std::filesystem::exists(tmp.str() + "/nowhere"));

  // An empty field names no base name: the choice gives the folder with its "/".
  app->outlets.currentSaveFolder->setStringValue("");
  app->refreshSaveImageName();
  app->joinChosenSaveFolder("/Volumes/Share");
  EXPECT_EQ(app->outlets.currentSaveFolder->stringValue(), "/Volumes/Share/");
}

TEST_F(SettingsGlue, DefaultSaveFolderIsImageInTheHomeDocuments) {
  fbtest::ScopedEnv home("HOME", "/home/alice");
  EXPECT_EQ(AppDelegate::defaultSaveFolderText(), "/home/alice/Documents/Image");
}

TEST_F(SettingsGlue, DataSourceLanguageAroundARun) {
  makeApp();
  std::string file = addDataSource();
  ASSERT_TRUE(fb::plist::writeDictionaryFile(
      file, {{"Default", Dictionary{{"Language", 5}, {"Speed", 2}}}, {"Other", 1}}));
  enableDebugLog();
  app->profile.profileLanguage = 2;
  app->ReadWriteDSLanguageSetting(1, 1);  // remember
  EXPECT_EQ(app->languages.dsOldLanguage, 5);
  app->ReadWriteDSLanguageSetting(2, 0);  // write
  auto root = fb::plist::readDictionaryFile(file);
  ASSERT_TRUE(root);
  EXPECT_EQ(*root,
            (Dictionary{{"Default", Dictionary{{"Language", 2}, {"Speed", 2}}}, {"Other", 1}}));

  // The driver's own window switched it to Korean: the program adopts it.
  ASSERT_TRUE(fb::plist::writeDictionaryFile(file, {{"Default", Dictionary{{"Language", 4}}}}));
  app->profile.supportLanguageProfileLanguage = 0;
  app->ReadWriteDSLanguageSetting(1, 0);  // adopt
  EXPECT_EQ(app->profile.profileLanguage, 4);
  EXPECT_EQ(app->languages.currentLanguage, 4);
  EXPECT_EQ(app->profile.supportLanguageProfileLanguage, buildEditionCode() == 2 ? 3 : 0);

  app->ReadWriteDSLanguageSetting(2, 1);  // restore
  EXPECT_EQ(
      fb::plist::integerFor(
          *fb::plist::dictionaryFor(*fb::plist::readDictionaryFile(file), "Default"), "Language"),
      5);
}

TEST_F(SettingsGlue, DataSourceLanguageIsLogged) {
  enableDebugLog();
  fb::ConsoleCapture console;
  makeApp();
  std::string file = addDataSource();
  ASSERT_TRUE(fb::plist::writeDictionaryFile(file, {{"Default", Dictionary{{"Language", 5}}}}));
  app->ReadWriteDSLanguageSetting(1, 1);
  EXPECT_TRUE(console.contains("DS Path : " + file));
  EXPECT_TRUE(console.contains("DS Language set : 5"));
  EXPECT_TRUE(console.contains("orgLanaguage : 5"));
}

std::vector<std::string> listing(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(SettingsGlue, NoCatalogueEntryForTheSourceTouchesNoFile) {
  makeApp();
  std::vector<std::string> before = listing(tmp.str());
  app->catalogue.dsDatas.clear();
  app->catalogue.currentDSIndex = 0;
  app->languages.dsOldLanguage = 3;
  app->ReadWriteDSLanguageSetting(1, 1);
  app->ReadWriteDSLanguageSetting(2, 0);
  EXPECT_EQ(app->languages.dsOldLanguage, 3);
  app->catalogue.currentDSIndex = -1;
  app->ReadWriteDSLanguageSetting(2, 1);
  EXPECT_EQ(listing(tmp.str()), before);
}

}  // namespace
