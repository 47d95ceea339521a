#pragma once
// Lays out the folders the program and its data sources are made of, on a test's temporary
// folder: the application bundle (FeederBench.app, with the build's resources linked or a
// private copy of the English table), data-source bundles copied from the build or made from a
// plugin file, and the settings and identity a test gives a copied source.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace fbtest {

// The virtual feeder's bundle, as the build makes it (FB_TEST_SOURCES_DIR).
inline constexpr const char* kFeederBundle = "Zelvora Virtual Feeder.ds";

// The sources folder the program reads under a root (--root, Paths::under).
inline std::string sourcesFolderUnder(const std::string& root) {
  return root + "/Library/Image Capture/TWAIN Data Sources";
}

// root/FeederBench.app with its own Contents/MACOS (where the profile goes) and the build's
// resources and Info.plist linked, so that the real tables and version are in force.
inline std::string layOutLinkedAppBundle(const std::string& root) {
  namespace fs = std::filesystem;
  const std::string bundle = root + "/FeederBench.app";
  fs::create_directories(bundle + "/Contents/MACOS");
  const fs::path built = fs::path(FB_TEST_BUNDLE_DIR) / "Contents";
  fs::create_directory_symlink(built / "Resources", bundle + "/Contents/Resources");
  fs::create_symlink(built / "Info.plist", bundle + "/Contents/Info.plist");
  return bundle;
}

// root/FeederBench.app of the test's own: Contents/MACOS, a copy of the English table from the
// source tree, and an Info.plist of version 1.0.0.
inline std::string layOutPrivateAppBundle(const std::string& root) {
  namespace fs = std::filesystem;
  const std::string bundle = root + "/FeederBench.app";
  fs::create_directories(bundle + "/Contents/MACOS");
  fs::create_directories(bundle + "/Contents/Resources");
  fs::copy(fs::path(FB_TEST_SOURCE_TREE) / "resources/en.lproj",
           fs::path(bundle) / "Contents/Resources/en.lproj", fs::copy_options::recursive);
  EXPECT_TRUE(fb::plist::writeDictionaryFile(bundle + "/Contents/Info.plist",
                                             {{"CFBundleShortVersionString", "1.0.0"}}));
  return bundle;
}

// A copy of the built bundle `built` in `sourcesFolder` (made when missing), in a folder named
// `folderName` (the built bundle's own name when empty); its path.
inline std::string copyBundleInto(const std::string& sourcesFolder, const std::string& built,
                                  const std::string& folderName = "") {
  namespace fs = std::filesystem;
  fs::create_directories(sourcesFolder);
  const std::string bundle =
      sourcesFolder + "/" + (folderName.empty() ? fs::path(built).filename().string() : folderName);
  fs::copy(built, bundle, fs::copy_options::recursive);
  return bundle;
}

// A copy of the built virtual feeder; its path.
inline std::string copyFeederInto(const std::string& sourcesFolder,
                                  const std::string& folderName = kFeederBundle) {
  return copyBundleInto(sourcesFolder, std::string(FB_TEST_SOURCES_DIR) + "/" + kFeederBundle,
                        folderName);
}

// Writes a data-source bundle "folderName" into `sourcesFolder`: an Info.plist naming
// `executable` (unless `withInfoPlist` is false), and that file copied from `binary` (no file
// when `binary` is empty). Returns the plugin file's path.
inline std::string layOutSourceBundle(const std::string& sourcesFolder,
                                      const std::string& folderName, const std::string& executable,
                                      const std::string& binary, bool withInfoPlist = true) {
  namespace fs = std::filesystem;
  const std::string bundle = sourcesFolder + "/" + folderName;
  fs::create_directories(bundle + "/Versions/A/Resources");
  if (withInfoPlist) {
    fb::plist::Dictionary info{{"CFBundleExecutable", executable},
                               {"ProductName", folderName},
                               {"Manufacturer", "Testmaker"}};
    EXPECT_TRUE(fb::plist::writeDictionaryFile(bundle + "/Versions/A/Resources/Info.plist", info));
  }
  if (!binary.empty()) fs::copy_file(binary, bundle + "/Versions/A/" + executable);
  return bundle + "/Versions/A/" + executable;
}

inline std::string sourceInfoPath(const std::string& bundle) {
  return bundle + "/Versions/A/Resources/Info.plist";
}
inline std::string sourceSettingsPath(const std::string& bundle) {
  return bundle + "/Versions/A/zvscan.plist";
}

// Sets the product name (and the maker, unless empty) a copied source reports.
inline void renameSource(const std::string& bundle, const std::string& product,
                         const std::string& maker = "") {
  auto dict = fb::plist::readDictionaryFile(sourceInfoPath(bundle));
  ASSERT_TRUE(dict) << bundle;
  (*dict)["ProductName"] = product;
  if (!maker.empty()) (*dict)["Manufacturer"] = maker;
  ASSERT_TRUE(fb::plist::writeDictionaryFile(sourceInfoPath(bundle), *dict));
}

// Replaces the "Default" dictionary of a bundle's settings file.
inline void writeSourceDefaults(const std::string& bundle, const fb::plist::Dictionary& defaults) {
  ASSERT_TRUE(fb::plist::writeDictionaryFile(sourceSettingsPath(bundle), {{"Default", defaults}}));
}

// Sets keys of a bundle's "Default" settings, keeping the others.
inline void mergeSourceDefaults(const std::string& bundle, const fb::plist::Dictionary& values) {
  auto file = fb::plist::readDictionaryFile(sourceSettingsPath(bundle));
  ASSERT_TRUE(file) << bundle;
  fb::plist::Dictionary d;
  if (auto* old = fb::plist::dictionaryFor(*file, "Default")) d = *old;
  for (const auto& [k, v] : values) d[k] = v;
  (*file)["Default"] = d;
  ASSERT_TRUE(fb::plist::writeDictionaryFile(sourceSettingsPath(bundle), *file));
}

// An integer of a bundle's "Default" settings; nullopt when the file or the key is missing.
inline std::optional<std::int64_t> sourceDefault(const std::string& bundle, const char* key) {
  auto file = fb::plist::readDictionaryFile(sourceSettingsPath(bundle));
  if (!file) return std::nullopt;
  const fb::plist::Dictionary* d = fb::plist::dictionaryFor(*file, "Default");
  return d ? fb::plist::integerFor(*d, key) : std::nullopt;
}

}  // namespace fbtest
