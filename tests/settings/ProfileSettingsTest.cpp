/*
 * Exercises the profile functions directly, without the application object: loading the property
 * list, filling a ProfileState from it and saving it back. The read tests build a ProfileFile in
 * memory and pass one state first through readUISettingForLastLanguage, which takes the root's
 * language, and then through readUISetting, which lets the user's own entry override it. A
 * counting detector shows when language detection runs: for a missing file, but not for one that
 * is loaded or unreadable. The save tests write to a fresh temporary folder and judge the result
 * by reading the file again.
 */
#include "settings/ProfileSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/foundation/Console.h"
#include "settings/SaveFolder.h"
#include "support/FileIdentity.h"
#include "support/TempDir.h"

namespace {

using fb::plist::Dictionary;
using fb::plist::Value;
using fbtest::ageFile;
using fbtest::identityOf;
using profile::ProfileFile;
using profile::ProfileState;

// A language's position is its zero-based place in this list. Codes 0 to 2 equal their position;
// since 03 is left out, 05 is at 4 and 08 at 7, and 25 comes last at 10.
constexpr std::string_view kEdition2List = "00,01,02,04,05,06,07,08,11,12,25";
// The second member is the file format used when there is no profile file. An edition without a
// list, as below, offers every language and has no position to look up.
const profile::EditionDefaults kEdition2{kEdition2List, 0};
const profile::EditionDefaults kEdition1{std::nullopt, 1};

// A detector that answers a fixed language and counts its calls.
struct FakeDetector {
  std::int32_t answer = 0;
  int calls = 0;
  profile::DetectLanguage fn() {
    // Captures this, so the detector must outlive every function made from it. Functions from the
    // same detector share one call count.
    return [this] {
      ++calls;
      return answer;
    };
  }
};

// Stands for a file read successfully, without touching the disk. The state has to be set, as a
// default ProfileFile counts as missing and would bring in detection and edition defaults.
ProfileFile loaded(Dictionary root) {
  ProfileFile f;
  f.state = ProfileFile::State::Loaded;
  f.root = std::move(root);
  return f;
}

TEST(ProfileSettings, EntryKeyJoinsUserAndModel) {
  EXPECT_EQ(profile::entryKey("alice", "FS 300"), "alice/FS 300");
}

TEST(ProfileSettings, ScannerNameOrEmpty) {
  EXPECT_EQ(profile::readDefaultScannerName(ProfileFile{}), "");
  EXPECT_EQ(profile::readDefaultScannerName(loaded({})), "");
  EXPECT_EQ(profile::readDefaultScannerName(loaded({{"ScannerName", "FS 300"}})), "FS 300");
  // A number under the key names no model.
  EXPECT_EQ(profile::readDefaultScannerName(loaded({{"ScannerName", 5}})), "");
}

TEST(ProfileSettings, LoadTellsMissingUnreadableAndLoadedApart) {
  fbtest::TempDir tmp;
  std::string path = tmp.file("p.plist");
  EXPECT_EQ(profile::loadProfileFile(path).state, ProfileFile::State::Missing);

  fbtest::writeFile(path, "not a property list");
  fb::ConsoleCapture console;
  ProfileFile bad = profile::loadProfileFile(path);
  // A file that exists but does not parse must not pass for a missing one: the root is empty in
  // both cases, so only the state tells them apart. The console message names the path.
  EXPECT_EQ(bad.state, ProfileFile::State::Unreadable);
  EXPECT_TRUE(bad.root.empty());
  EXPECT_TRUE(console.contains(path));

  ASSERT_TRUE(fb::plist::writeDictionaryFile(path, {{"ScannerName", "X"}}));
  ProfileFile good = profile::loadProfileFile(path);
  EXPECT_EQ(good.state, ProfileFile::State::Loaded);
  EXPECT_EQ(profile::readDefaultScannerName(good), "X");
}

struct FirstRunCase {
  const char* name;
  profile::EditionDefaults edition;
  std::int32_t detected;  // what detection mode returns (already restricted by the edition)
  // The position is checked only for editions that have a language list; in the edition 1 row it
  // is a filler.
  std::int32_t format, language, position;
};

class FirstRun : public testing::TestWithParam<FirstRunCase> {};

TEST_P(FirstRun, DefaultsWhenThereIsNoFile) {
  const FirstRunCase& c = GetParam();
  FakeDetector detect{c.detected};
  ProfileState s;
  s.supportLanguageProfileLanguage = 9;  // must be replaced, not kept
  // Leftovers of an earlier load. With no file the flags have to go back to 0 and the entry has to
  // be dropped, not just left alone.
  s.profileShowInFinder = 1;
  s.profileSearchablePDF = 1;
  s.dictCurrentFolder = Dictionary{};
  profile::readUISettingForLastLanguage(ProfileFile{}, s, c.edition, detect.fn());
  EXPECT_EQ(s.profileLanguage, c.language);
  profile::readUISetting(ProfileFile{}, "alice/FS 300", s, c.edition, detect.fn());
  EXPECT_EQ(s.profileFileformatSelect, c.format) << c.name;
  EXPECT_EQ(s.profileLanguage, c.language) << c.name;
  if (c.edition.supportedLanguage) {
    EXPECT_EQ(s.supportLanguageProfileLanguage, c.position);
  }
  EXPECT_EQ(s.profileShowInFinder, 0);
  EXPECT_EQ(s.profileSearchablePDF, 0);  // off by default
  EXPECT_FALSE(s.dictCurrentFolder);
  EXPECT_TRUE(s.SelectFolderAutoDetectFlag);
  EXPECT_EQ(s.profileFolderName, "");
  // One call from each load, so neither relies on the other having run first.
  EXPECT_EQ(detect.calls, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstRun,
                         testing::Values(
                             // German is listed in edition 2 at position 4.
                             FirstRunCase{"edition 2 German", kEdition2, 5, 0, 5, 4},
                             // Japanese is not listed: detection already gave English.
                             FirstRunCase{"edition 2 Japanese", kEdition2, 0, 0, 0, 0},
                             FirstRunCase{"edition 2 Turkish", kEdition2, 25, 0, 25, 10},
                             FirstRunCase{"edition 1 Japanese", kEdition1, 3, 1, 3, 0}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "edition
                           // 2 German" becomes "edition_2_German". The cast is needed because
                           // isalnum is undefined for negative char values.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(ProfileSettings, NoEntryForUserAndModelKeepsFormatZeroEvenWhereTheDefaultIsJpeg) {
  // Answers 7, which occurs nowhere in the file, so a detection that should not run would show in
  // the language as well as in the count.
  FakeDetector detect{7};
  ProfileFile file = loaded({{"ScannerName", "FS 300"},
                             {"Language", 5},
                             {"bob/FS 300", Dictionary{{"FileFormat", 3}, {"Language", 2}}}});
  ProfileState s;
  profile::readUISettingForLastLanguage(file, s, kEdition1, detect.fn());
  profile::readUISetting(file, "alice/FS 300", s, kEdition1, detect.fn());
  EXPECT_EQ(s.profileFileformatSelect, 0);
  EXPECT_EQ(s.profileLanguage, 5);  // from the root "Language"
  EXPECT_FALSE(s.dictCurrentFolder);
  EXPECT_EQ(s.profileFolderName, "");
  EXPECT_EQ(detect.calls, 0);
}

TEST(ProfileSettings, EntryReplacesTheFieldsItHolds) {
  FakeDetector detect;
  // Each field differs from its default or from the root's value, so a field that was not taken
  // from the entry shows up.
  Dictionary entry{{"SavePath", "/home/alice/Scans/Batch"},
                   {"FileFormat", 4},
                   {"Language", "8"},  // numeric text reads leniently
                   {"ShowInFinder", 1},
                   {"SearchablePDF", 7}};  // any value but 0 is on
  ProfileFile file = loaded({{"Language", 1}, {"alice/FS 300", entry}});
  ProfileState s;
  s.supportLanguageProfileLanguage = 3;
  profile::readUISettingForLastLanguage(file, s, kEdition2, detect.fn());
  EXPECT_EQ(s.profileLanguage, 1);
  // The position follows each load: language 1 from the root gives position 1, then 8 from the
  // entry gives 7.
  EXPECT_EQ(s.supportLanguageProfileLanguage, 1);
  profile::readUISetting(file, "alice/FS 300", s, kEdition2, detect.fn());
  EXPECT_EQ(s.profileFolderName, "/home/alice/Scans/Batch");
  EXPECT_EQ(s.profileFileformatSelect, 4);
  EXPECT_EQ(s.profileLanguage, 8);
  EXPECT_EQ(s.supportLanguageProfileLanguage, 7);
  EXPECT_EQ(s.profileShowInFinder, 1);
  EXPECT_EQ(s.profileSearchablePDF, 1);
  ASSERT_TRUE(s.dictCurrentFolder);
  // The entry is kept as it was stored, with "Language" still text and "SearchablePDF" still 7,
  // not with the converted values.
  EXPECT_EQ(*s.dictCurrentFolder, entry);
}

TEST(ProfileSettings, UnlistedLanguageKeepsTheOldPosition) {
  FakeDetector detect;
  ProfileState s;
  s.supportLanguageProfileLanguage = 6;
  // Code 3 is not in edition 2's list. The language is taken all the same, but with no place to
  // look up the position stays at 6, so the two no longer match.
  profile::readUISettingForLastLanguage(loaded({{"Language", 3}}), s, kEdition2, detect.fn());
  EXPECT_EQ(s.profileLanguage, 3);
  EXPECT_EQ(s.supportLanguageProfileLanguage, 6);
}

TEST(ProfileSettings, FileWithoutRootLanguageLeavesTheLanguage) {
  FakeDetector detect{4};
  ProfileState s;
  s.profileLanguage = 11;
  // An entry from an earlier load, which must be dropped even though this file has nothing to
  // replace it with.
  s.dictCurrentFolder = Dictionary{};
  profile::readUISettingForLastLanguage(loaded({}), s, kEdition2, detect.fn());
  EXPECT_EQ(s.profileLanguage, 11);
  EXPECT_FALSE(s.dictCurrentFolder);
  // An unreadable file behaves like one without a language: nothing is detected and the 11 stays.
  ProfileFile unreadable;
  unreadable.state = ProfileFile::State::Unreadable;
  profile::readUISettingForLastLanguage(unreadable, s, kEdition2, detect.fn());
  EXPECT_EQ(s.profileLanguage, 11);
  EXPECT_EQ(detect.calls, 0);
}

struct FormatCase {
  Value stored;
  std::int32_t read;
};

class StoredFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(StoredFormat, OutsideTheCodesReadsAsBmp) {
  FakeDetector detect;
  ProfileState s;
  // Starts at 2, a valid format that no case expects, so a result of 0 proves that the field was
  // set and not merely skipped.
  s.profileFileformatSelect = 2;
  profile::readUISetting(loaded({{"u/m", Dictionary{{"FileFormat", GetParam().stored}}}}), "u/m", s,
                         kEdition1, detect.fn());
  EXPECT_EQ(s.profileFileformatSelect, GetParam().read);
}

// The last value is 4294967299. Its low 32 bits are 3, a valid format; taken at full width it
// would lie outside the codes and read as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredFormat,
    testing::Values(FormatCase{7, 7}, FormatCase{0, 0}, FormatCase{9, 0}, FormatCase{-1, 0},
                    FormatCase{"5", 5},
                    // Stored integers are read as 32-bit values, like every other field.
                    FormatCase{std::int64_t{1} << 32 | 3, 3}));

TEST(ProfileSettings, BadlyTypedValuesCountAsAbsent) {
  FakeDetector detect;
  ProfileState s;
  s.profileFileformatSelect = 3;
  s.profileLanguage = 2;
  s.profileFolderName = "/old";
  // Absent means something different for each field once the entry exists: the folder becomes
  // empty, while format and language keep their values. A format of the right type but out of
  // range gives 0 instead, as the cases above show.
  Dictionary entry{
      {"SavePath", 17}, {"FileFormat", Dictionary{}}, {"Language", fb::plist::Array{}}};
  profile::readUISetting(loaded({{"u/m", entry}}), "u/m", s, kEdition1, detect.fn());
  EXPECT_EQ(s.profileFolderName, "");
  EXPECT_EQ(s.profileFileformatSelect, 3);
  EXPECT_EQ(s.profileLanguage, 2);
  // An entry that is not a dictionary is no entry.
  s.profileFolderName = "/old";
  // Without an entry the folder is not cleared either: "/old" stays, where the badly typed
  // "SavePath" above emptied it.
  profile::readUISetting(loaded({{"u/m", "text"}}), "u/m", s, kEdition1, detect.fn());
  EXPECT_EQ(s.profileFolderName, "/old");
  EXPECT_FALSE(s.dictCurrentFolder);
}

class ProfileSave : public testing::Test {
 protected:
  // Declared before path, whose initializer uses it; members are initialized in the order of
  // declaration. Each test gets its own folder, with no profile in it yet.
  fbtest::TempDir tmp;
  std::string path = tmp.file("ZvFeederBench_lng.plist");
};

TEST_F(ProfileSave, RoundTripKeepsUnknownKeysAndOtherUsers) {
  Dictionary bobEntry{{"SavePath", "/home/bob/Scans/X"}, {"FileFormat", 2}};
  // "Window", "Extra" and bob's entry are unknown or foreign to this save and have to come through
  // it. The scanner name, the root language and alice's format are old values to be replaced.
  ASSERT_TRUE(fb::plist::writeDictionaryFile(
      path, {{"ScannerName", "Old"},
             {"Language", 3},
             {"Window", Dictionary{{"x", 1.5}}},
             {"bob/FS 300", bobEntry},
             {"alice/FS 300", Dictionary{{"Extra", true}, {"FileFormat", 1}}}}));

  ProfileState s;
  s.scannerName = "FS 300";
  s.profileLanguage = 5;
  s.profileFileformatSelect = 6;
  s.profileShowInFinder = 1;
  s.profileSearchablePDF = 1;
  // The folder text is turned into a save path before it reaches the state, here by adding "Image"
  // after the trailing "/". saveProfile stores the field as it finds it.
  s.profileFolderName = savefolder::savePathForProfile("/Users/alice/Scans/");
  ASSERT_TRUE(profile::saveProfile(path, "alice/FS 300", s));

  auto root = fb::plist::readDictionaryFile(path);
  ASSERT_TRUE(root);
  EXPECT_EQ(fb::plist::stringFor(*root, "ScannerName"), "FS 300");
  EXPECT_EQ(fb::plist::integerFor(*root, "Language"), 5);
  EXPECT_EQ(*fb::plist::find(*root, "Window"), Value(Dictionary{{"x", 1.5}}));
  EXPECT_EQ(*fb::plist::dictionaryFor(*root, "bob/FS 300"), bobEntry);
  // The old entry merged with the new fields: "Extra" stays, format 1 becomes 6 and the rest is
  // added.
  Dictionary expected{{"Extra", true},     {"SavePath", "/Users/alice/Scans/Image"},
                      {"FileFormat", 6},   {"Language", 5},
                      {"ShowInFinder", 1}, {"SearchablePDF", 1}};
  EXPECT_EQ(*fb::plist::dictionaryFor(*root, "alice/FS 300"), expected);

  // Read back, the same user finds what was saved.
  FakeDetector detect;
  ProfileState back;
  ProfileFile file = profile::loadProfileFile(path);
  back.scannerName = profile::readDefaultScannerName(file);
  profile::readUISettingForLastLanguage(file, back, kEdition2, detect.fn());
  // The key uses the scanner name just read from the root, so the name has to be loaded before the
  // entry can be found.
  profile::readUISetting(file, profile::entryKey("alice", back.scannerName), back, kEdition2,
                         detect.fn());
  EXPECT_EQ(back.scannerName, "FS 300");
  EXPECT_EQ(back.profileFolderName, "/Users/alice/Scans/Image");
  EXPECT_EQ(back.profileFileformatSelect, 6);
  EXPECT_EQ(back.profileLanguage, 5);
  // The position is not stored in the file. It is looked up again from language 5 in edition 2's
  // list.
  EXPECT_EQ(back.supportLanguageProfileLanguage, 4);
  EXPECT_EQ(back.profileShowInFinder, 1);
  EXPECT_EQ(back.profileSearchablePDF, 1);
}

TEST_F(ProfileSave, EmptyTextIsSavedAsEmptySavePath) {
  ProfileState s;
  // Empty text stays empty: "Image" is added after a trailing "/", not in place of a missing
  // folder.
  s.profileFolderName = savefolder::savePathForProfile("");
  ASSERT_TRUE(profile::saveProfile(path, "alice/FS 300", s));
  auto root = fb::plist::readDictionaryFile(path);
  ASSERT_TRUE(root);
  const Dictionary* entry = fb::plist::dictionaryFor(*root, "alice/FS 300");
  ASSERT_TRUE(entry);
  EXPECT_EQ(fb::plist::stringFor(*entry, "SavePath"), "");
  EXPECT_EQ(fb::plist::integerFor(*entry, "FileFormat"), 0);
}

TEST_F(ProfileSave, UnreadableFileIsReplacedButKeptBesideIt) {
  fbtest::writeFile(path, "<<garbage>>");
  ProfileState s;
  s.scannerName = "FS 300";
  fb::ConsoleCapture console;
  ASSERT_TRUE(profile::saveProfile(path, "alice/FS 300", s));
  // The old bytes move to a file with ".unreadable" added to its name, so settings that could not
  // be parsed are still there to recover by hand, while the profile itself becomes a valid
  // property list.
  EXPECT_EQ(fbtest::readFile(path + ".unreadable"), "<<garbage>>");
  auto root = fb::plist::readDictionaryFile(path);
  ASSERT_TRUE(root);
  EXPECT_EQ(fb::plist::stringFor(*root, "ScannerName"), "FS 300");
}

// A profile that this user may not read holds other users' settings: it is never replaced, the
// session goes on with defaults, and the console says so once however often it is loaded.
TEST_F(ProfileSave, AProfileTheUserCannotReadIsNeverReplaced) {
  // Permission bits do not hold root back, so the check has to run as another user, and only root
  // can switch to one.
  if (::geteuid() != 0) GTEST_SKIP() << "running as a second user needs root";
  const Dictionary others{{"ScannerName", "FS 300"},
                          {"bob/FS 300", Dictionary{{"SavePath", "/home/bob/Scans/Bob"}}}};
  ASSERT_TRUE(fb::plist::writeDictionaryFile(path, others));
  const std::string before = fbtest::readFile(path);
  ::chmod(path.c_str(), 0600);  // root's, private
  // The folder is open to all, so a write would succeed if it were tried.
  ::chmod(tmp.str().c_str(), 0777);
  const std::string lines = tmp.file("console.txt");

  // Giving up root cannot be undone, so a child does it. The parent stays root and can still read
  // the private file afterwards.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user ID is changed, the process may no longer change its
    // group.
    if (::setgid(54321) != 0 || ::setuid(54321) != 0) ::_exit(3);
    std::vector<std::string> told;
    {
      fb::ConsoleCapture console;
      // A failed expectation in the child would not reach the parent's test result, so the outcome
      // travels as the exit code. A later failure overwrites an earlier one: if the state is wrong
      // and the console count too, the parent sees 6, not 4.
      int code = 0;
      for (int i = 0; i < 3; ++i)
        if (profile::loadProfileFile(path).state != ProfileFile::State::Forbidden) code = 4;
      ProfileState s;
      s.scannerName = "Mine";
      if (profile::saveProfile(path, "alice/FS 300", s)) code = 5;
      told = console.lines();
      // Three loads and one refused save must give a single line in all. Leaving by _exit right
      // after this skips the destructors, so the child does not clean up the folder the parent
      // still needs.
      if (told.size() != 1) code = 6;
      ::_exit(code);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status, so this must hold before WEXITSTATUS means
  // anything.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3 no second user, 4 not Forbidden, 5 replaced, 6 not once";
  EXPECT_EQ(fbtest::readFile(path), before);
}

// A file that can be read but whose mode shuts everyone out is replaced by one its owner can
// read and write again.
TEST_F(ProfileSave, AReplacementNeverKeepsModeZero) {
  ASSERT_TRUE(fb::plist::writeDictionaryFile(path, {{"ScannerName", "Old"}}));
  ::chmod(path.c_str(), 0);
  // For a user other than root, mode 0 makes this a file that may not be read, which is the case
  // above where nothing is replaced.
  if (::access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "only root reads a mode-000 file";
  ProfileState s;
  s.scannerName = "New";
  ASSERT_TRUE(profile::saveProfile(path, "alice/FS 300", s));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Only the owner's read and write bits are required; the other bits are left open.
  EXPECT_EQ(st.st_mode & 0600, 0600u);
  auto root = fb::plist::readDictionaryFile(path);
  ASSERT_TRUE(root);
  EXPECT_EQ(fb::plist::stringFor(*root, "ScannerName"), "New");
}

// Quitting saves the profile every time; with nothing changed the file is left as it is.
TEST_F(ProfileSave, TheSameSettingsAgainLeaveTheFileAsItIsAndChangedOnesAreWritten) {
  ProfileState s;
  s.scannerName = "FS 300";
  s.profileLanguage = 4;
  s.profileFolderName = "/home/alice/Scans/Image";
  ASSERT_TRUE(profile::saveProfile(path, "alice/FS 300", s));
  ageFile(path);
  const auto saved = identityOf(path);
  const std::string bytes = fbtest::readFile(path);

  ASSERT_TRUE(profile::saveProfile(path, "alice/FS 300", s));
  // Equal bytes alone would not prove that the write was skipped, since writing the same settings
  // again gives the same bytes. The identity shows whether it is still the same file.
  EXPECT_EQ(identityOf(path), saved);
  EXPECT_EQ(fbtest::readFile(path), bytes);

  s.profileLanguage = 5;
  ASSERT_TRUE(profile::saveProfile(path, "alice/FS 300", s));
  // A change is not written into the old file but put in its place as a new one, so the first part
  // of the identity differs.
  EXPECT_NE(identityOf(path).first, saved.first) << "replaced by a new file";
  EXPECT_EQ(fb::plist::integerFor(*fb::plist::readDictionaryFile(path), "Language"), 5);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"ZvFeederBench_lng.plist"}) << "no temporary is left";
}

// The same settings in a file whose mode shuts its owner out: it is still replaced by one its
// owner can read and write.
TEST_F(ProfileSave, TheSameSettingsInAFileOfModeZeroAreWrittenAgain) {
  ProfileState s;
  s.scannerName = "FS 300";
  ASSERT_TRUE(profile::saveProfile(path, "alice/FS 300", s));
  ::chmod(path.c_str(), 0);
  if (::access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "only root reads a mode-000 file";
  // The settings are equal, which in the test before was enough to skip the write. The decision
  // that nothing changed therefore has to look at the file's mode as well as its contents.
  ASSERT_TRUE(profile::saveProfile(path, "alice/FS 300", s));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0600, 0600u);
}

TEST_F(ProfileSave, FailedWriteReportsFalseAndLeavesNothing) {
  ProfileState s;
  // Saving does not create missing parent folders. It returns false, and the caller has to notice
  // that the settings were not stored.
  std::string inMissingFolder = tmp.str() + "/no/such/folder/p.plist";
  EXPECT_FALSE(profile::saveProfile(inMissingFolder, "u/m", s));
  EXPECT_FALSE(std::filesystem::exists(inMissingFolder));
}

}  // namespace
