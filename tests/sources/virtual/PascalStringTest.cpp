/*
 * Checks the length-prefixed text fields of TWAIN structures and the identity record built from
 * them. The first tests write and read single fields, with the cuts and clamps at their ends. The
 * identity test then writes a property list, passes its names through identityNamesFrom() and
 * fillIdentity(), and reads the record back with pascalString().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "sources/virtual/PascalString.h"
#include "sources/virtual/SourceIdentity.h"
#include "support/TempDir.h"

using namespace fb::virtualfeeder;

TEST(PascalString, TextIsStoredWithItsLengthAndCutToTheField) {
  struct Case {
    std::string text;
    // Counts the length byte too, so a field of 34 holds 33 bytes of text. Thirty-two letters and
    // a two-byte character would need 34, so the character is dropped whole; with thirty-one
    // letters it just fits. At 256 the text stops at 255, the largest length one byte can state.
    std::size_t capacity;
    std::string stored;
  } cases[] = {
      {"", 34, ""},
      {"Zelvora", 34, "Zelvora"},
      {std::string(40, 'x'), 34, std::string(33, 'x')},
      {std::string(33, 'y'), 34, std::string(33, 'y')},
      {std::string(32, 'a') + "\xC3\xA9", 34, std::string(32, 'a')},  // "é" does not fit whole
      {std::string(31, 'a') + "\xC3\xA9", 34, std::string(31, 'a') + "\xC3\xA9"},
      {std::string(300, 'p'), 256, std::string(255, 'p')},
  };
  for (const auto& c : cases) {
    // Filled with a nonzero byte so that the zeroed tail can be told from bytes left untouched.
    std::string field(c.capacity, '\x77');
    setPascalString(field.data(), c.capacity, c.text);
    // A length of 255 would be negative where char is signed, hence the cast.
    EXPECT_EQ(static_cast<unsigned char>(field[0]), c.stored.size());
    EXPECT_EQ(pascalString(field.data(), c.capacity), c.stored);
    for (std::size_t i = 1 + c.stored.size(); i < c.capacity; ++i)
      ASSERT_EQ(field[i], 0) << "byte " << i << " of " << c.text.size() << "-char text";
  }
}

TEST(PascalString, ALengthBeyondTheFieldIsClamped) {
  char field[34];
  std::memset(field, 'z', sizeof field);
  // Claims 200 bytes where 33 follow; reading must stop at the end of the field.
  field[0] = static_cast<char>(200);
  EXPECT_EQ(pascalString(field, sizeof field), std::string(33, 'z'));
}

TEST(SourceIdentity, InfoPlistNamesWinOverTheBuiltInOnes) {
  fbtest::TempDir dir;
  using fb::plist::Dictionary;
  struct Case {
    const char* name;
    // No value means that no file is written at all, as opposed to a file without usable names.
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
    // The pattern exposes fields that are not filled in. The Id is set after it, since it must
    // survive fillIdentity().
    std::memset(&id, 0xCD, sizeof id);
    id.Id = 4711;
    fillIdentity(id, identityNamesFrom(path));
    EXPECT_EQ(id.Id, 4711u) << "the manager's Id is kept";
    EXPECT_EQ(pascalString(id.Manufacturer, sizeof id.Manufacturer), c.manufacturer) << c.name;
    EXPECT_EQ(pascalString(id.ProductName, sizeof id.ProductName), c.product) << c.name;
    EXPECT_EQ(pascalString(id.ProductFamily, sizeof id.ProductFamily), "LeafKeeper");
    EXPECT_EQ(pascalString(id.Version.Info, sizeof id.Version.Info), "1.00");
    EXPECT_EQ(id.ProtocolMajor, 1);
    EXPECT_EQ(id.ProtocolMinor, 9);
    EXPECT_EQ(id.SupportedGroups, DG_CONTROL | DG_IMAGE);
    // The byte after the text is zero, so the name also ends like a C string: for "Zelvora" that
    // is byte 8.
    EXPECT_EQ(id.Manufacturer[1 + std::strlen(c.manufacturer)], 0);
  }
}
