/*
 * Checks how a source's identity record is filled and where its names come from. identityNamesFrom
 * starts with the built-in names and replaces those for which the property list has a usable text;
 * fillIdentity then writes the names into the record's fixed-size fields beside the version,
 * protocol and groups.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "platform/twain/PascalString.h"
#include "sources/common/SourceIdentity.h"
#include "support/TempDir.h"

using namespace fb::sourcekit;
using fb::plist::Dictionary;

namespace {
const IdentityNames kBuiltIn{"Maker", "Family", "Product"};

// Taking the field as an array reference keeps its size N known, so one helper reads the Pascal
// strings of every field length.
template <std::size_t N>
std::string text(const char (&field)[N]) {
  return fb::twain::fromPascal(field);
}
}  // namespace

TEST(IdentityFilling, EveryFieldButTheManagersIdIsFilled) {
  TW_IDENTITY id;
  // Junk in every byte makes an unwritten field visible. The Id is set afterwards because it
  // belongs to the manager, and filling must leave it as it was.
  std::memset(&id, 0xCD, sizeof id);
  id.Id = 31337;
  fillIdentity(id, kBuiltIn);
  EXPECT_EQ(id.Id, 31337u);
  EXPECT_EQ(id.Version.MajorNum, 1);
  EXPECT_EQ(id.Version.MinorNum, 0);
  EXPECT_EQ(id.Version.Language, TWLG_ENGLISH_USA);
  EXPECT_EQ(id.Version.Country, TWCY_USA);
  EXPECT_EQ(text(id.Version.Info), "1.00");
  EXPECT_EQ(id.ProtocolMajor, TWON_PROTOCOLMAJOR);
  EXPECT_EQ(id.ProtocolMinor, TWON_PROTOCOLMINOR);
  EXPECT_EQ(id.SupportedGroups, DG_CONTROL | DG_IMAGE);
  EXPECT_EQ(text(id.Manufacturer), "Maker");
  EXPECT_EQ(text(id.ProductFamily), "Family");
  EXPECT_EQ(text(id.ProductName), "Product");
  // Skips the length byte and the 7 letters of "Product", so the check runs from index 8 to the
  // end of the field.
  for (std::size_t i = 1 + 7; i < sizeof id.ProductName; ++i)
    ASSERT_EQ(id.ProductName[i], 0) << "nothing of the old record is left after the name";
}

TEST(IdentityFilling, LongNamesAreCutWithoutSplittingACharacter) {
  TW_IDENTITY id{};
  // 31 letters and a two-byte "ö" fill 33 bytes; one more "ö" would not fit whole.
  const std::string name = std::string(31, 'a') + "\xC3\xB6" + "\xC3\xB6";
  // The name has 35 bytes and the expected result 33: the second "ö" goes as a whole, since half
  // of it would be invalid UTF-8.
  fillIdentity(id, {name, name, name});
  EXPECT_EQ(text(id.ProductName), std::string(31, 'a') + "\xC3\xB6");
  EXPECT_EQ(text(id.Manufacturer), std::string(31, 'a') + "\xC3\xB6");
}

TEST(IdentityFilling, InfoPlistNamesWinWhereTheSourceAllowsThem) {
  fbtest::TempDir dir;
  struct Case {
    const char* name;
    // Without a value no file is written for the row, so the reader meets a path that does not
    // exist.
    std::optional<Dictionary> info;
    // Affects the family alone: with Kept, "F2" in the file is ignored while "M2" and "P2" still
    // win.
    FamilyFromInfo family;
    IdentityNames expected;
  } cases[] = {
      {"no file", std::nullopt, FamilyFromInfo::Read, kBuiltIn},
      {"all, family kept",
       Dictionary{{"Manufacturer", "M2"}, {"ProductFamily", "F2"}, {"ProductName", "P2"}},
       FamilyFromInfo::Kept,
       {"M2", "Family", "P2"}},
      {"all, family read",
       Dictionary{{"Manufacturer", "M2"}, {"ProductFamily", "F2"}, {"ProductName", "P2"}},
       FamilyFromInfo::Read,
       {"M2", "F2", "P2"}},
      {"empty texts", Dictionary{{"Manufacturer", ""}, {"ProductFamily", ""}, {"ProductName", ""}},
       FamilyFromInfo::Read, kBuiltIn},
      {"wrong types",
       Dictionary{{"Manufacturer", 5}, {"ProductFamily", true}, {"ProductName", 2.5}},
       FamilyFromInfo::Read, kBuiltIn},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file(std::string(c.name) + ".plist");
    if (c.info) {
      ASSERT_TRUE(fb::plist::writeDictionaryFile(path, *c.info));
    }
    // An empty text or a value of another type counts as absent and is not converted: the number 5
    // does not become the name "5".
    const IdentityNames got = identityNamesFrom(path, kBuiltIn, c.family);
    EXPECT_EQ(got.manufacturer, c.expected.manufacturer) << c.name;
    EXPECT_EQ(got.productFamily, c.expected.productFamily) << c.name;
    EXPECT_EQ(got.productName, c.expected.productName) << c.name;
  }
  // A file that cannot be parsed must behave like one that is not there, leaving the built-in
  // names.
  fbtest::writeFile(dir.file("garbage.plist"), "\x01 not a list");
  EXPECT_EQ(
      identityNamesFrom(dir.file("garbage.plist"), kBuiltIn, FamilyFromInfo::Read).productName,
      "Product");
}
