#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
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

// A file's times set a day back, so that a write since shows in them.
void age(const std::string& path) {
  struct timespec dayAgo[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), dayAgo, 0), 0);
}

// The shared tables are read once, but a table that changed while the program runs (an update
// of the package, an edited file) is read again.
TEST(LanguageFolder, ASharedTableIsReadAgainOnceItsFileChanged) {
  fbtest::TempDir dir;
  const std::string folder = dir.file("de.lproj");
  const std::string table = folder + "/" + LanguageFolder::kTableFileName;
  fbtest::writeFile(table, "\"Scan\" = \"Scannen\";");
  age(table);
  auto first = LanguageFolder::loadShared(folder);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->lookup("Scan"), "Scannen");
  EXPECT_EQ(LanguageFolder::loadShared(folder), first) << "unchanged: the same table";

  // Written over in place, with the same size.
  fbtest::writeFile(table, "\"Scan\" = \"Scanner\";");
  EXPECT_EQ(LanguageFolder::loadShared(folder)->lookup("Scan"), "Scanner");
  EXPECT_EQ(first->lookup("Scan"), "Scannen") << "a table handed out stays as it was";

  // Replaced by another file of the same size and times.
  struct stat old {};
  ASSERT_EQ(::stat(table.c_str(), &old), 0);
  const std::string next = dir.file("next.strings");
  fbtest::writeFile(next, "\"Scan\" = \"Scannex\";");
  struct timespec times[2] = {old.st_atim, old.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, next.c_str(), times, 0), 0);
  std::filesystem::rename(next, table);
  EXPECT_EQ(LanguageFolder::loadShared(folder)->lookup("Scan"), "Scannex");

  // Gone: the folder has an empty table, then no folder is there at all.
  std::filesystem::remove(table);
  auto bare = LanguageFolder::loadShared(folder);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->lookup("Scan"), "Scan");
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(LanguageFolder::loadShared(folder));
}

}  // namespace
