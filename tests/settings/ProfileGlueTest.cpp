// The application object's settings: profile loads and save, the save-folder text and the data
// source's language file, on temporary paths_.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserInfo.h"
#include "product/BuildEdition.h"
#include "support/AppFixture.h"

namespace {

using fb::plist::Dictionary;

// Nothing creates the application object until a test calls construct(), so a profile file or an
// environment variable can be put in place first and is there when the object starts.
class SettingsGlue : public fbtest::AppFixture {
 protected:
  SettingsGlue() : AppFixture(Tables::none) {}
  std::string profile() const { return paths_.profileFile(); }
  // Has to equal what profileEntryKey() builds from the login name and currentProductName. A test
  // that writes or reads this entry therefore sets the product name to the same "FS 300"; with
  // another model the program would look under another key.
  std::string key() const { return fb::loginName() + "/FS 300"; }
  // A file that is missing or does not parse comes back as an empty dictionary, so lookups in it
  // simply find nothing.
  Dictionary readProfile() {
    return fb::plist::readDictionaryFile(profile()).value_or(Dictionary{});
  }
};

TEST_F(SettingsGlue, EntryKeyIsLoginNameAndChosenModel) {
  construct();
  app_->catalogue.currentProductName = "FS 300";
  EXPECT_EQ(app_->profileEntryKey(), key());
}

TEST_F(SettingsGlue, StartUpLoadsThenTerminationSavesTheFieldText) {
  // The file mixes what the program reads with what it must carry through a save untouched:
  // "Unknown" at the root, "Mine" in this user's entry and bob's whole entry. This user's entry
  // has no "Language", so the root's 5 has to survive ReadUISetting().
  ASSERT_TRUE(fb::plist::writeDictionaryFile(
      profile(), {{"ScannerName", "FS 300"},
                  {"Language", 5},
                  {"Unknown", "kept"},
                  {key(), Dictionary{{"SavePath", "/home/x/Scans/Batch"},
                                     {"FileFormat", 9},
                                     {"ShowInFinder", 1},
                                     {"Mine", 4}}},
                  {"bob/FS 300", Dictionary{{"SavePath", "/home/bob"}}}}));
  construct();
  app_->ReadDefaultScannerName();
  EXPECT_EQ(app_->profile.scannerName, "FS 300");
  app_->ReadUISettingForLastLanguage();
  EXPECT_EQ(app_->profile.profileLanguage, 5);
  // Needed before ReadUISetting(), which finds the entry by login name and model. The two loads
  // above read only root keys and work without it.
  app_->catalogue.currentProductName = "FS 300";
  app_->ReadUISetting();
  EXPECT_TRUE(app_->profile.SelectFolderAutoDetectFlag);
  EXPECT_EQ(app_->profile.profileFolderName, "/home/x/Scans/Batch");
  EXPECT_EQ(app_->profile.profileFileformatSelect, 0);  // 9 names no format
  EXPECT_EQ(app_->profile.profileShowInFinder, 1);
  ASSERT_TRUE(app_->profile.dictCurrentFolder);

  // The save takes the folder from this field, not from the path loaded earlier. The text ends in
  // "/", so it has no base name and "Image" is added: "/Users/alice/Scans/" is stored as
  // "/Users/alice/Scans/Image".
  app_->outlets.currentSaveFolder->setStringValue("/Users/alice/Scans/");
  app_->profile.profileLanguage = 2;
  app_->SaveUISetting();
  EXPECT_EQ(app_->profile.profileFolderName, "/Users/alice/Scans/Image");
  Dictionary root = readProfile();
  EXPECT_EQ(fb::plist::stringFor(root, "Unknown"), "kept");
  EXPECT_EQ(fb::plist::integerFor(root, "Language"), 2);
  EXPECT_EQ(*fb::plist::dictionaryFor(root, "bob/FS 300"), (Dictionary{{"SavePath", "/home/bob"}}));
  // Comparing the whole entry shows the merge: the stored format 9 was read as 0 and goes back as
  // 0, "Language" and "SearchablePDF" are added, and "Mine" stays.
  EXPECT_EQ(*fb::plist::dictionaryFor(root, key()),
            (Dictionary{{"SavePath", "/Users/alice/Scans/Image"},
                        {"FileFormat", 0},
                        {"Language", 2},
                        {"ShowInFinder", 1},
                        {"SearchablePDF", 0},
                        {"Mine", 4}}));
}

// A position is the zero-based place of the language in edition 2's list, not its code. German has
// code 5 but position 4, because code 3 is not in that list.
struct FirstRunCase {
  const char* locale;
  // Edition 2 (eleven languages, BMP first): language and supported position.
  std::int32_t language2, position2;
  // Edition 1 (every language, JPEG first): language.
  std::int32_t language1;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time beside the one the fixture already has.
class FirstRun : public SettingsGlue, public testing::WithParamInterface<FirstRunCase> {};

TEST_P(FirstRun, DetectsTheLanguageAndTakesTheEditionsDefaults) {
  // Set before the object is constructed and held to the end of the test, since the language is
  // detected during the loads that follow.
  fbtest::ScopedEnv env("LANGUAGE", GetParam().locale);
  construct();
  app_->ReadDefaultScannerName();
  app_->ReadUISettingForLastLanguage();
  app_->catalogue.currentProductName = "FS 300";
  app_->ReadUISetting();
  EXPECT_EQ(app_->profile.scannerName, "");
  EXPECT_FALSE(app_->profile.dictCurrentFolder);
  EXPECT_EQ(app_->profile.profileShowInFinder, 0);
  // The edition code picks one branch, so a run checks only that edition's columns of each case.
  // The position is checked for edition 2 alone.
  if (buildEditionCode() == 2) {
    EXPECT_EQ(app_->profile.profileFileformatSelect, 0);
    EXPECT_EQ(app_->profile.profileLanguage, GetParam().language2);
    EXPECT_EQ(app_->profile.supportLanguageProfileLanguage, GetParam().position2);
  } else {
    EXPECT_EQ(app_->profile.profileFileformatSelect, 1);
    EXPECT_EQ(app_->profile.profileLanguage, GetParam().language1);
  }
}

// Turkish, code 25, is the last of edition 2's eleven languages and so has position 10. Edition 1
// takes all three detected codes as they are.
INSTANTIATE_TEST_SUITE_P(Locales, FirstRun,
                         testing::Values(FirstRunCase{"de_DE", 5, 4, 5},
                                         // Japanese is not offered in edition 2: English.
                                         FirstRunCase{"ja_JP", 0, 0, 3},
                                         FirstRunCase{"tr_TR", 25, 10, 25}));

TEST_F(SettingsGlue, FileWithoutThisUsersEntryKeepsFormatZero) {
  // The edition's default format belongs to a missing file. Here the file exists and only the
  // entry is missing, so the format stays at its initial 0, and bob's 3 must not be taken over.
  ASSERT_TRUE(fb::plist::writeDictionaryFile(
      profile(), {{"Language", 4}, {"bob/FS 300", Dictionary{{"FileFormat", 3}}}}));
  construct();
  app_->ReadUISettingForLastLanguage();
  app_->catalogue.currentProductName = "FS 300";
  app_->ReadUISetting();
  EXPECT_EQ(app_->profile.profileFileformatSelect,
            0);  // in every edition, JPEG-first ones included
  EXPECT_EQ(app_->profile.profileLanguage, 4);
  EXPECT_FALSE(app_->profile.dictCurrentFolder);
}

TEST_F(SettingsGlue, SaveFolderTextAroundAScanAndAFolderChoice) {
  construct();
  std::string scans = root_.str() + "/Scans/";
  app_->profile.profileFolderName = scans;
  fb::ConsoleCapture console;
  // The path ends in "/", so all of it is the folder and the base name falls back to "Image". In
  // this form the folder is also created on disk, unlike the "nowhere" case further down.
  app_->splitSaveFolderAtScanStart();
  EXPECT_EQ(app_->output.saveImageName, "Image");
  EXPECT_EQ(app_->output.createFolerprofileFolderName, scans);
  EXPECT_TRUE(std::filesystem::is_directory(scans));
  EXPECT_TRUE(console.contains("Success!"));

  app_->outlets.currentSaveFolder->setStringValue(root_.str() + "/Scans/Invoice");
  // Copies the field's text to the profile and its last part, "Invoice", to saveImageName. It has
  // to run before joinChosenSaveFolder(), which puts that base name behind the chosen folder and
  // updates both the profile and the field.
  app_->refreshSaveImageName();
  EXPECT_EQ(app_->profile.profileFolderName, root_.str() + "/Scans/Invoice");
  EXPECT_EQ(app_->output.saveImageName, "Invoice");
  app_->joinChosenSaveFolder("/Volumes/Share");
  EXPECT_EQ(app_->profile.profileFolderName, "/Volumes/Share/Invoice");
  EXPECT_EQ(app_->outlets.currentSaveFolder->stringValue(), "/Volumes/Share/Invoice");

  app_->profile.profileFolderName = root_.str() + "/nowhere/Batch";
  // With a base name present the path is cut at the last "/": "Batch" is the name and the folder
  // is kept without a trailing slash. A folder that does not exist is left uncreated.
  app_->splitSaveFolderAtScanStart();
  EXPECT_EQ(app_->output.saveImageName, "Batch");
  EXPECT_EQ(app_->output.createFolerprofileFolderName, root_.str() + "/nowhere");
  EXPECT_FALSE(std::filesystem::exists(root_.str() + "/nowhere"));

  // An empty field names no base name: the choice gives the folder with its "/".
  app_->outlets.currentSaveFolder->setStringValue("");
  // The split above left "Batch" as the base name. The refresh has to drop it, or the join could
  // give "/Volumes/Share/Batch".
  app_->refreshSaveImageName();
  app_->joinChosenSaveFolder("/Volumes/Share");
  EXPECT_EQ(app_->outlets.currentSaveFolder->stringValue(), "/Volumes/Share/");
}

TEST_F(SettingsGlue, DefaultSaveFolderIsImageInTheHomeDocuments) {
  // The default is built from HOME. The function is static, so no application object is needed
  // here.
  fbtest::ScopedEnv home("HOME", "/home/alice");
  EXPECT_EQ(AppDelegate::defaultSaveFolderText(), "/home/alice/Documents/Image");
}

// The first argument chooses the direction, 1 to read the data source's file and 2 to write it;
// the second chooses the other side. (1, 1) keeps the file's language in dsOldLanguage, (2, 0)
// writes the program's language, (1, 0) takes the file's language into the program and (2, 1)
// writes dsOldLanguage back. A run goes through them in this order.
TEST_F(SettingsGlue, DataSourceLanguageAroundARun) {
  construct();
  std::string file = addDataSource();
  // "Speed" and "Other" are there to show that a write changes the language alone and keeps
  // everything around it.
  ASSERT_TRUE(fb::plist::writeDictionaryFile(
      file, {{"Default", Dictionary{{"Language", 5}, {"Speed", 2}}}, {"Other", 1}}));
  enableDebugLog();
  app_->profile.profileLanguage = 2;
  app_->ReadWriteDSLanguageSetting(1, 1);  // remember
  EXPECT_EQ(app_->languages.dsOldLanguage, 5);
  app_->ReadWriteDSLanguageSetting(2, 0);  // write
  auto root = fb::plist::readDictionaryFile(file);
  ASSERT_TRUE(root);
  EXPECT_EQ(*root,
            (Dictionary{{"Default", Dictionary{{"Language", 2}, {"Speed", 2}}}, {"Other", 1}}));

  // The driver's own window switched it to Korean: the program adopts it.
  ASSERT_TRUE(fb::plist::writeDictionaryFile(file, {{"Default", Dictionary{{"Language", 4}}}}));
  // Starts at 0 so that a change can be seen: in edition 2 language 4 stands at position 3, while
  // in other editions the position is left alone.
  app_->profile.supportLanguageProfileLanguage = 0;
  app_->ReadWriteDSLanguageSetting(1, 0);  // adopt
  EXPECT_EQ(app_->profile.profileLanguage, 4);
  EXPECT_EQ(app_->languages.currentLanguage, 4);
  EXPECT_EQ(app_->profile.supportLanguageProfileLanguage, buildEditionCode() == 2 ? 3 : 0);

  // Gives 5 and not 4, because adopting the driver's language in between did not touch the
  // remembered one.
  app_->ReadWriteDSLanguageSetting(2, 1);  // restore
  EXPECT_EQ(
      fb::plist::integerFor(
          *fb::plist::dictionaryFor(*fb::plist::readDictionaryFile(file), "Default"), "Language"),
      5);
}

TEST_F(SettingsGlue, DataSourceLanguageIsLogged) {
  enableDebugLog();
  fb::ConsoleCapture console;
  construct();
  std::string file = addDataSource();
  ASSERT_TRUE(fb::plist::writeDictionaryFile(file, {{"Default", Dictionary{{"Language", 5}}}}));
  app_->ReadWriteDSLanguageSetting(1, 1);
  // One remember call logs the path it reads, the language it found there and the value it kept;
  // the last two are both 5.
  EXPECT_TRUE(console.contains("DS Path : " + file));
  EXPECT_TRUE(console.contains("DS Language set : 5"));
  EXPECT_TRUE(console.contains("orgLanaguage : 5"));
}

// Sorted because directory iteration has no fixed order. Only paths are compared, so this notices
// files that appear or vanish, not changed contents.
std::vector<std::string> listing(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(SettingsGlue, NoCatalogueEntryForTheSourceTouchesNoFile) {
  construct();
  std::vector<std::string> before = listing(root_.str());
  // Two ways to have no current source: index 0 into an empty list, and index -1 below. Both must
  // be caught before the list is indexed, for reads as well as writes.
  app_->catalogue.dsDatas.clear();
  app_->catalogue.currentDSIndex = 0;
  // A value that no file supplies, so a remember call that went ahead anyway could be noticed.
  app_->languages.dsOldLanguage = 3;
  app_->ReadWriteDSLanguageSetting(1, 1);
  app_->ReadWriteDSLanguageSetting(2, 0);
  EXPECT_EQ(app_->languages.dsOldLanguage, 3);
  app_->catalogue.currentDSIndex = -1;
  app_->ReadWriteDSLanguageSetting(2, 1);
  EXPECT_EQ(listing(root_.str()), before);
}

}  // namespace
