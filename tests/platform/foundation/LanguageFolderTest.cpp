/*
 * Writes small language folders into a temporary directory and checks what loading and lookup give
 * back. Loading needs an existing directory, while the strings table inside it is optional. A key
 * without an entry comes back as its own text, both from the member lookup and from the free
 * function, which also accepts the result of a load that gave nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/LanguageFolder.h"
#include "support/TempDir.h"

namespace {

using fb::LanguageFolder;
using fb::lookupText;

TEST(LanguageFolder, LookupGivesTheTextOrTheKey) {
  fbtest::TempDir dir;
  std::string folder = dir.file("de.lproj");
  // "Empty" has an entry whose text is empty, so its lookup gives "" rather than the key. "scan"
  // differs from the entry "Scan" only in case and therefore falls back to itself.
  fbtest::writeFile(folder + "/Localizable.strings", "\"Scan\" = \"Scannen\";\n\"Empty\" = \"\";");
  auto de = LanguageFolder::load(folder);
  ASSERT_TRUE(de);
  EXPECT_EQ(de->path(), folder);
  struct {
    const char* key;
    const char* text;
  } cases[] = {{"Scan", "Scannen"}, {"Empty", ""}, {"scan", "scan"}, {"繁體中文", "繁體中文"}};
  for (const auto& c : cases) {
    EXPECT_EQ(de->lookup(c.key), c.text) << c.key;
    EXPECT_EQ(lookupText(de, c.key), c.text) << c.key;
  }
}

TEST(LanguageFolder, NoFolderAndFolderWithoutTable) {
  fbtest::TempDir dir;
  EXPECT_FALSE(LanguageFolder::load(dir.file("xx.lproj")));
  EXPECT_FALSE(LanguageFolder::load(""));
  fbtest::writeFile(dir.file("file.lproj"), "not a folder");
  EXPECT_FALSE(LanguageFolder::load(dir.file("file.lproj")));

  std::optional<LanguageFolder> none;
  EXPECT_EQ(lookupText(none, "OK"), "OK");
  EXPECT_EQ(lookupText(nullptr, "OK"), "OK");

  // A folder without a table still loads, so its lookups fall back key by key.
  std::filesystem::create_directories(dir.file("en.lproj"));
  auto bare = LanguageFolder::load(dir.file("en.lproj"));
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->table().empty());
  EXPECT_EQ(bare->lookup("Cancel"), "Cancel");
}

}  // namespace
