/*
 * Checks the call that reads or writes the language in a data source's property list, using a
 * bundle built in a temporary folder. Its two numbers select the action: 1,1 remembers the file's
 * language, 1,0 adopts it, 2,0 writes the program's language and 2,1 writes the remembered one
 * back. LanguageFields carries the values from one call to the next, so a restore depends on an
 * earlier remember. Each test compares the outcome, the fields and the file.
 */
#include "settings/DSLanguageFile.h"

#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "support/TempDir.h"

namespace {

using dslanguage::LanguageFields;
using dslanguage::Outcome;
using fb::plist::Dictionary;
using fb::plist::Value;

// The members are initialised in this order, since bundle is built from tmp and path from bundle.
class DSLanguageFile : public testing::Test {
 protected:
  fbtest::TempDir tmp;
  std::string bundle = tmp.str() + "/Scanner.ds";
  std::string path = dslanguage::settingsFilePath(bundle);

  void SetUp() override { std::filesystem::create_directories(bundle + "/Versions/A"); }

  void write(const Dictionary& root) { ASSERT_TRUE(fb::plist::writeDictionaryFile(path, root)); }
  // A missing or unparsable file reads as an empty dictionary, so a comparison with expected
  // content fails instead of dereferencing nothing.
  Dictionary read() { return fb::plist::readDictionaryFile(path).value_or(Dictionary{}); }
  Outcome call(int direction, int org, LanguageFields& f) {
    return dslanguage::readWriteDSLanguageSetting(path, direction, org, f);
  }
};

TEST_F(DSLanguageFile, PathIsInsideTheBundle) {
  EXPECT_EQ(dslanguage::settingsFilePath("/L/Scanner.ds"), "/L/Scanner.ds/Versions/A/zvscan.plist");
}

// Language 9 under "Custom" is a decoy: only the one inside "Default" may be read or changed.
TEST_F(DSLanguageFile, RememberWriteRestoreKeepEveryOtherKey) {
  Dictionary others{{"Resolution", 300}, {"Name", "x"}};
  Dictionary defaults = others;
  defaults["Language"] = 5;
  write({{"Default", defaults}, {"Custom", Dictionary{{"Language", 9}}}, {"Version", 2}});

  LanguageFields f;
  // A value that differs from the file's 5, so the check after the call proves it was replaced.
  f.dsOldLanguage = -7;
  f.profileLanguage = 2;
  EXPECT_EQ(call(1, 1, f), Outcome::Remembered);
  EXPECT_EQ(f.dsOldLanguage, 5);
  EXPECT_EQ(f.profileLanguage, 2);

  // Writes profileLanguage, 2, over the 5 in the file; dsOldLanguage still holds that 5 for the
  // restore below.
  EXPECT_EQ(call(2, 0, f), Outcome::Written);
  Dictionary expectedDefaults = others;
  expectedDefaults["Language"] = 2;
  Dictionary expected{
      {"Default", expectedDefaults}, {"Custom", Dictionary{{"Language", 9}}}, {"Version", 2}};
  EXPECT_EQ(read(), expected);

  EXPECT_EQ(call(2, 1, f), Outcome::Written);
  expected["Default"] = [&] {
    Dictionary d = others;
    d["Language"] = 5;
    return d;
  }();
  EXPECT_EQ(read(), expected);
}

// The reverse of writing: the file's 5 replaces both program fields, and the remembered 3 must
// survive for a later restore.
TEST_F(DSLanguageFile, AdoptTakesTheDriversLanguage) {
  write({{"Default", Dictionary{{"Language", 5}}}});
  LanguageFields f;
  f.profileLanguage = 0;
  f.currentLanguage = 0;
  f.dsOldLanguage = 3;
  EXPECT_EQ(call(1, 0, f), Outcome::Adopted);
  EXPECT_EQ(f.profileLanguage, 5);
  EXPECT_EQ(f.currentLanguage, 5);
  EXPECT_EQ(f.dsOldLanguage, 3);
}

// Both reads leave their fields alone when the key is absent, but a write adds it beside
// "Resolution".
TEST_F(DSLanguageFile, DefaultWithoutLanguage) {
  write({{"Default", Dictionary{{"Resolution", 200}}}});
  LanguageFields f;
  f.dsOldLanguage = 4;
  f.profileLanguage = 8;
  EXPECT_EQ(call(1, 1, f), Outcome::ValueAbsent);
  EXPECT_EQ(f.dsOldLanguage, 4);
  EXPECT_EQ(call(1, 0, f), Outcome::ValueAbsent);
  EXPECT_EQ(f.profileLanguage, 8);
  EXPECT_EQ(call(2, 0, f), Outcome::Written);
  EXPECT_EQ(read(), (Dictionary{{"Default", Dictionary{{"Resolution", 200}, {"Language", 8}}}}));
}

struct UntouchedCase {
  const char* name;
  std::string bytes;  // the file as it is on disk
};

class FileWithoutDefault : public DSLanguageFile,
                           public testing::WithParamInterface<UntouchedCase> {};

// A file that exists but has no usable "Default" dictionary is left byte for byte as it was,
// whichever of the four actions is asked for. Comparing bytes also catches a rewrite with equal
// content.
TEST_P(FileWithoutDefault, NoCallReadsOrChangesIt) {
  fbtest::writeFile(path, GetParam().bytes);
  for (auto [direction, org] : {std::pair{1, 1}, {1, 0}, {2, 0}, {2, 1}}) {
    LanguageFields f;
    f.dsOldLanguage = 4;
    f.profileLanguage = 6;
    f.currentLanguage = 6;
    EXPECT_EQ(call(direction, org, f), Outcome::NoDefault) << direction << org;
    EXPECT_EQ(f.dsOldLanguage, 4);
    EXPECT_EQ(f.profileLanguage, 6);
    EXPECT_EQ(f.currentLanguage, 6);
    EXPECT_EQ(fbtest::readFile(path), GetParam().bytes);
  }
}

// Unparsable content gives NoDefault, not Created: only a missing file is made anew.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileWithoutDefault,
    testing::Values(UntouchedCase{"NoDefaultKey", fb::plist::toXml({{"Language", 3}})},
                    UntouchedCase{"DefaultNotADictionary", fb::plist::toXml({{"Default", 3}})},
                    UntouchedCase{"Corrupt", "<?xml garbage"}),
    [](const auto& info) { return std::string(info.param.name); });

// Even the remember call creates the file, with profileLanguage 7. There was no driver language to
// remember, so the stale 5 becomes 0.
TEST_F(DSLanguageFile, MissingFileIsCreatedWithTheProgramsLanguage) {
  LanguageFields f;
  f.profileLanguage = 7;
  f.dsOldLanguage = 5;
  EXPECT_EQ(call(1, 1, f), Outcome::Created);
  EXPECT_EQ(f.dsOldLanguage, 0);
  EXPECT_EQ(read(), (Dictionary{{"Default", Dictionary{{"Language", 7}}}}));

  // So termination gives the driver English.
  EXPECT_EQ(call(2, 1, f), Outcome::Written);
  EXPECT_EQ(read(), (Dictionary{{"Default", Dictionary{{"Language", 0}}}}));
}

TEST_F(DSLanguageFile, MissingFileIsCreatedByAWriteToo) {
  LanguageFields f;
  f.profileLanguage = 2;
  f.dsOldLanguage = 5;
  EXPECT_EQ(call(2, 0, f), Outcome::Created);
  EXPECT_EQ(f.dsOldLanguage, 5);  // only the remembered-language calls clear it
  EXPECT_EQ(read(), (Dictionary{{"Default", Dictionary{{"Language", 2}}}}));
}

// The folders of Gone.ds do not exist, so nothing can be written, yet the outcome is still
// Created: callers cannot learn from it that a file is there.
TEST_F(DSLanguageFile, UnwritableBundleIsSilent) {
  LanguageFields f;
  f.profileLanguage = 2;
  std::string elsewhere = tmp.str() + "/Gone.ds/Versions/A/zvscan.plist";
  EXPECT_EQ(dslanguage::readWriteDSLanguageSetting(elsewhere, 1, 1, f), Outcome::Created);
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  EXPECT_EQ(f.dsOldLanguage, 0);
}

}  // namespace
