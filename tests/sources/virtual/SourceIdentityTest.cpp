/*
 * Checks how the virtual source names itself, with and without a property list file. For each case
 * a path in a temporary folder goes through identityNamesFrom, whose result fillIdentity writes
 * into a TW_IDENTITY, and the fields are read back as Pascal strings. Manufacturer and product
 * name fall back separately, so one can come from the file while the other stays built in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "platform/twain/PascalString.h"
#include "sources/virtual/SourceIdentity.h"
#include "support/TempDir.h"

using namespace fb::virtualfeeder;
using fb::twain::fromPascal;

TEST(SourceIdentity, InfoPlistNamesWinOverTheBuiltInOnes) {
  fbtest::TempDir dir;
  using fb::plist::Dictionary;
  struct Case {
    const char* name;
    // With nullopt no file is written, so the path names a file that does not exist.
    std::optional<Dictionary> info;
    const char* manufacturer;
    const char* product;
  } cases[] = {
      {"no file", std::nullopt, "Zelvora", "Zelvora Virtual Feeder"},
      {"both", Dictionary{{"Manufacturer", "Acme Imaging"}, {"ProductName", "Desk Feeder 9"}},
       "Acme Imaging", "Desk Feeder 9"},
      {"product only", Dictionary{{"ProductName", "Second Feeder"}}, "Zelvora", "Second Feeder"},
      {"empty texts", Dictionary{{"Manufacturer", ""}, {"ProductName", ""}}, "Zelvora",
       "Zelvora Virtual Feeder"},
      {"wrong types", Dictionary{{"Manufacturer", 5}, {"ProductName", true}}, "Zelvora",
       "Zelvora Virtual Feeder"},
  };
  for (const auto& c : cases) {
    std::string path = dir.file(std::string(c.name) + ".plist");
    if (c.info) {
      ASSERT_TRUE(fb::plist::writeDictionaryFile(path, *c.info));
    }
    TW_IDENTITY id;
    // A pattern other than zero shows up any checked field that fillIdentity leaves unwritten.
    std::memset(&id, 0xCD, sizeof id);
    id.Id = 4711;
    fillIdentity(id, identityNamesFrom(path));
    EXPECT_EQ(id.Id, 4711u) << "the manager's Id is kept";
    EXPECT_EQ(fromPascal(id.Manufacturer), c.manufacturer) << c.name;
    EXPECT_EQ(fromPascal(id.ProductName), c.product) << c.name;
    EXPECT_EQ(fromPascal(id.ProductFamily), "LeafKeeper");
    EXPECT_EQ(fromPascal(id.Version.Info), "1.00");
    EXPECT_EQ(id.ProtocolMajor, 1);
    EXPECT_EQ(id.ProtocolMinor, 9);
    EXPECT_EQ(id.SupportedGroups, DG_CONTROL | DG_IMAGE);
    // Byte 0 holds the length, so "Zelvora" fills bytes 1 to 7 and byte 8 must be zero in spite of
    // the 0xCD pattern.
    EXPECT_EQ(id.Manufacturer[1 + std::strlen(c.manufacturer)], 0);
  }
}
