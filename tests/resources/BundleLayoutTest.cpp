// The application bundle the build lays out: Info.plist from its template, the executables'
// folder, and every language folder and image copied unchanged into Contents/Resources, where
// the program's bundle and language-folder readers find them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/LanguageFolder.h"
#include "resources/Catalogue.h"
#include "support/TempDir.h"

namespace fbtest {
namespace {

namespace fs = std::filesystem;

const std::string kBundle = FB_TEST_BUNDLE_DIR;

TEST(BundleLayout, InfoPlistCarriesTheBundleValues) {
  fb::Bundle bundle(kBundle);
  std::optional<fb::plist::Dictionary> info = bundle.infoDictionary();
  ASSERT_TRUE(info.has_value()) << bundle.infoPlistPath();
  struct Expected {
    const char* key;
    std::string value;
  };
  // The version comes from the same build macro the test is compiled with, while the other values
  // are written out here, so renaming the executable or the icon means changing this list too.
  for (const Expected& e :
       {Expected{"CFBundleExecutable", "feederbench"},
        Expected{"CFBundleShortVersionString", FB_TEST_PROJECT_VERSION},
        Expected{"CFBundleVersion", FB_TEST_PROJECT_VERSION},
        Expected{"CFBundleName", "Feeder Bench"}, Expected{"CFBundleIconFile", "ZFB"}}) {
    const fb::plist::Value* v = fb::plist::find(*info, e.key);
    // Both checks must stop the test before the dereference below: the first catches a missing
    // key, the second a value that yields no string.
    ASSERT_NE(v, nullptr) << e.key;
    ASSERT_NE(v->string(), nullptr) << e.key;
    EXPECT_EQ(*v->string(), e.value) << e.key;
  }
  const fb::plist::Value* id = fb::plist::find(*info, "CFBundleIdentifier");
  ASSERT_NE(id, nullptr);
  ASSERT_NE(id->string(), nullptr);
  // The identifier itself is not fixed here; only its dotted form is required.
  EXPECT_NE(id->string()->find('.'), std::string::npos) << "a reverse-domain identifier";
  EXPECT_EQ(bundle.shortVersionString(), FB_TEST_PROJECT_VERSION);
  // An '@' would mean a template placeholder was never filled in. The comparisons above could not
  // show that, since both sides would carry the same unfilled text.
  EXPECT_EQ(std::string(FB_TEST_PROJECT_VERSION).find('@'), std::string::npos);
}

TEST(BundleLayout, HasTheExecutablesFolder) {
  EXPECT_TRUE(fs::is_directory(fb::Bundle(kBundle).executableFolder()));
}

// Runs once for each entry of kCatalogue, with the language as the parameter.
class BundleLanguageFolder : public ::testing::TestWithParam<CatalogueLanguage> {};

TEST_P(BundleLanguageFolder, IsTheSourceTableUnchanged) {
  fb::Bundle bundle(kBundle);
  std::string folder = bundle.pathForResource(std::string(GetParam().folder) + ".lproj");
  std::string table = folder + "/Localizable.strings";
  ASSERT_TRUE(fs::is_regular_file(table)) << table;
  // kTableSets[0] is the application's own set, so "de" is compared byte for byte with
  // resources/de.lproj/Localizable.strings in the source tree.
  EXPECT_EQ(readFile(table), readFile(tablePath(kTableSets[0], GetParam().folder)));
  // The program's own reader finds its texts there.
  std::optional<fb::LanguageFolder> loaded = fb::LanguageFolder::load(folder);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->lookup(GetParam().displayName), GetParam().displayName);
  // A display name maps to itself, so a lookup that merely echoed its key would pass the check
  // above. This key's text has to differ from the key, which proves that an entry was really read.
  EXPECT_NE(loaded->lookup("NOInstallDS"), "NOInstallDS");
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BundleLanguageFolder, ::testing::ValuesIn(kCatalogue),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in parameter
                           // names, so "zh-Hant" becomes "zh_Hant".
                           std::string name = info.param.folder;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST(BundleLayout, TextsOfTwoLanguagesDiffer) {
  fb::Bundle bundle(kBundle);
  auto de = fb::LanguageFolder::load(bundle.pathForResource("de.lproj"));
  auto ja = fb::LanguageFolder::load(bundle.pathForResource("ja.lproj"));
  // Both optionals are dereferenced below, so a folder that fails to load has to end the test
  // here.
  ASSERT_TRUE(de && ja);
  EXPECT_EQ(de->lookup("Scan"), "Scannen");
  EXPECT_EQ(ja->lookup("Scan"), "スキャン");
  EXPECT_EQ(de->lookup("AboutTessaline"), "Über Tessaline Scan Utility");
}

TEST(BundleLayout, HoldsEveryImageDirectlyInResources) {
  fb::Bundle bundle(kBundle);
  for (const char* image :
       {"ZFB.png", "ZFB_48.png", "Floppy.png", "Floppy_PushDown.png", "CollapsePagesPanel.png",
        "CollapsePagesPanel_PushDown.png", "eyedropper.png", "Setup.png", "Scan.png", "Folder.png",
        "FitPage.png", "ActualPage.png", "FileFormat.png"}) {
    std::string inBundle = bundle.pathForResource(image);
    ASSERT_TRUE(fs::is_regular_file(inBundle)) << inBundle;
    // Comparing whole contents also catches an image that was recompressed or resized on its way
    // into the bundle, not just one that is absent.
    EXPECT_EQ(readFile(inBundle),
              readFile(std::string(FB_TEST_SOURCE_TREE) + "/resources/images/" + image))
        << image;
  }
  // The save toggle is looked up by this literal path inside the bundle.
  EXPECT_TRUE(fs::is_regular_file(kBundle + "/Contents/Resources/Floppy.png"));
}

}  // namespace
}  // namespace fbtest
