/*
 * Checks how installed data sources are found and how a chosen one is described. The folder tests
 * lay bundles out in a temporary folder of their own, scan it and look at the entries and at the
 * product name the scan leaves behind. The lookup is tested on a list made by hand, so it needs no
 * disk. The record tests turn a TW_IDENTITY filled with garbage into a TWAIN_INFO, compare its
 * bytes and then read the texts back through the accessors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "support/TempDir.h"
#include "twain/DataSourceCatalogue.h"

namespace {

namespace fs = std::filesystem;

// Writes the description where the scan looks for it. A failed ASSERT_TRUE leaves only this
// helper, so the calling test runs on with the failure recorded.
void bundle(const std::string& sources, const std::string& name,
            const fb::plist::Dictionary& info) {
  std::string dir = sources + "/" + name + "/Versions/A/Resources";
  fs::create_directories(dir);
  ASSERT_TRUE(fb::plist::writeDictionaryFile(dir + "/Info.plist", info));
}

// Seven entries, two hits: the extension must be exactly "ds" in either case, and the entry must
// be a folder whose description can be read.
TEST(Catalogue, ReadsDsBundlesInAnyCaseAndNothingElse) {
  fbtest::TempDir dir;
  std::string sources = dir.str();
  bundle(sources, "Scanner.DS", {{"ProductName", "Upper"}, {"Manufacturer", "Zelvora"}});
  bundle(sources, "Scanner.dsx", {{"ProductName", "Longer"}, {"Manufacturer", "Zelvora"}});
  bundle(sources, "Other.ds", {{"ProductName", "Lower"}, {"Manufacturer", "Nuvreth"}});
  bundle(sources, "NoExtension", {{"ProductName", "Plain"}});
  fs::create_directories(sources + "/Empty.ds");  // no description file
  fbtest::writeFile(sources + "/Broken.ds/" + kDsInfoPlistPath, "not a plist");
  fbtest::writeFile(sources + "/File.ds", "a file, not a bundle");

  CatalogueScan scan = scanSourcesFolder(sources);
  std::vector<std::string> names;
  for (const DsData& d : scan.dsDatas) {
    names.push_back(*d.ProductName);
    EXPECT_EQ(d.dsPath, sources + "/" + d.dsName);
  }
  // The order of the folder listing is not fixed, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Lower", "Upper"}));
  // The last bundle read is what the scan leaves behind.
  ASSERT_TRUE(scan.lastProductName);
  // Compared with the last entry and not with a fixed name, since either bundle may be read last.
  EXPECT_EQ(*scan.lastProductName, scan.dsDatas.back().ProductName);
}

TEST(Catalogue, BundleWithoutKeysIsListedWithoutValues) {
  fbtest::TempDir dir;
  bundle(dir.str(), "Bare.ds", {{"CFBundleExecutable", "x"}, {"ProductName", 12}});
  CatalogueScan scan = scanSourcesFolder(dir.str());
  ASSERT_EQ(scan.dsDatas.size(), 1u);
  EXPECT_EQ(scan.dsDatas[0].dsName, "Bare.ds");
  EXPECT_FALSE(scan.dsDatas[0].Manufacturer);
  EXPECT_FALSE(scan.dsDatas[0].ProductName);  // not a text: no value
  EXPECT_FALSE(findCatalogueEntry(scan.dsDatas, ""));
}

TEST(Catalogue, MissingOrEmptyFolderGivesNothing) {
  fbtest::TempDir dir;
  EXPECT_TRUE(scanSourcesFolder(dir.file("missing")).dsDatas.empty());
  CatalogueScan empty = scanSourcesFolder(dir.str());
  EXPECT_TRUE(empty.dsDatas.empty());
  EXPECT_FALSE(empty.lastProductName);
}

// The result is an index into the list: "FS 300" stands at 0 and 2 and gives 0. The whole name
// must match, so the prefix "FS 30" finds nothing.
TEST(Catalogue, FirstEntryOfAProductNameWins) {
  std::vector<DsData> list = {
      DsData("A.ds", "/s/A.ds", "Zelvora", "FS 300"),
      DsData("B.ds", "/s/B.ds", "Zelvora", "FS 500"),
      DsData("C.ds", "/s/C.ds", "Zelvora", "FS 300"),
  };
  EXPECT_EQ(findCatalogueEntry(list, "FS 300"), 0);
  EXPECT_EQ(findCatalogueEntry(list, "FS 500"), 1);
  EXPECT_FALSE(findCatalogueEntry(list, "fs 300"));  // case-sensitive
  EXPECT_FALSE(findCatalogueEntry(list, "FS 30"));
}

TW_IDENTITY identity(const char* maker, const char* family, const char* product) {
  TW_IDENTITY id;
  std::memset(&id, 0x5A, sizeof id);  // garbage everywhere the record must not carry over
  id.Version.MajorNum = 2;
  id.Version.MinorNum = 5;
  id.Version.Language = 13;
  id.Version.Country = 1;
  id.ProtocolMajor = 2;
  id.ProtocolMinor = 4;
  // A bit above the low 16 is set so that the narrowing in the record shows.
  id.SupportedGroups = 0x40000003u;
  // Length byte first, no terminator: "4.2" becomes 3, '4', '.', '2', and the rest of the field
  // keeps 0x5A. The text must fit in 33 characters, as nothing here checks it.
  auto pascal = [](char* field, const char* text) {
    std::size_t n = std::strlen(text);
    field[0] = static_cast<char>(n);
    std::memcpy(field + 1, text, n);
  };
  pascal(id.Version.Info, "4.2");
  pascal(id.Manufacturer, maker);
  pascal(id.ProductFamily, family);
  pascal(id.ProductName, product);
  return id;
}

TEST(TwainInfoRecord, FieldsAsTheRecordPrescribes) {
  // Eight 16-bit fields and four 256-byte texts, 1040 bytes without padding, as the encoding
  // string spells out.
  static_assert(sizeof(TWAIN_INFO) == 8 * 2 + 4 * 256);
  EXPECT_STREQ(kTWAIN_INFOEncoding, "{TWAIN_INFO=SSSSSSSS[256c][256c][256c][256c]}");
  TW_IDENTITY id = identity("Zelvora", "LeafKeeper", "Virtual");
  TWAIN_INFO info = makeTwainInfo(id);
  EXPECT_EQ(info.Reserved, 0);
  EXPECT_EQ(info.MajorNum, 2);
  EXPECT_EQ(info.MinorNum, 5);
  EXPECT_EQ(info.Language, 13);
  EXPECT_EQ(info.Country, 1);
  EXPECT_EQ(info.ProtocolMajor, 2);
  EXPECT_EQ(info.ProtocolMinor, 4);
  EXPECT_EQ(info.SupportedGroups, 0x0003);  // the low 16 bits only
  // Info and Manufacturer: the 34-byte Pascal strings as they came, then zeros.
  EXPECT_EQ(0, std::memcmp(info.Info, id.Version.Info, 34));
  EXPECT_EQ(0, std::memcmp(info.Manufacturer, id.Manufacturer, 34));
  // Family and name: converted to zero-terminated strings, then zeros.
  EXPECT_STREQ(info.ProductFamily, "LeafKeeper");
  EXPECT_STREQ(info.ProductName, "Virtual");
  for (std::size_t i = 34; i < 256; ++i) {
    ASSERT_EQ(info.Info[i], 0) << i;
    ASSERT_EQ(info.Manufacturer[i], 0) << i;
  }
  // Starts at the terminator, index 7, so 0x5A bytes copied from behind the name would be caught.
  for (std::size_t i = std::strlen("Virtual"); i < 256; ++i) ASSERT_EQ(info.ProductName[i], 0);
  EXPECT_EQ(productNameOf(info), "Virtual");
  // Manufacturer still carries its length byte, so this accessor has to decode it, unlike the two
  // for the converted texts.
  EXPECT_EQ(manufacturerOf(info), "Zelvora");
  EXPECT_EQ(productFamilyOf(info), "LeafKeeper");
}

TEST(TwainInfoRecord, LengthByteBeyondTheFieldIsCutToTheField) {
  TW_IDENTITY id = identity("Zelvora", "LeafKeeper", "Virtual");
  // The byte is negative where char is signed, so it has to be read as unsigned. The field has 34
  // bytes, one of them the length: the 7 letters of "Virtual" and 26 bytes of 0x5A make the 33
  // characters expected.
  id.ProductName[0] = static_cast<char>(200);  // claims more than 33 characters
  TWAIN_INFO info = makeTwainInfo(id);
  EXPECT_EQ(productNameOf(info).size(), 33u);
}

}  // namespace
