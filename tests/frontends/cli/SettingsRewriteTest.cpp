// Every start and quit saves the profile and gives the data source its language back in its
// settings file. A run that changes no setting leaves both files as they are (the same inode, the
// same modification time: nothing was rewritten); a run that changes one writes both anew.
#include <string>

#include "frontends/cli/CliFixture.h"
#include "support/FileIdentity.h"

namespace e2e {
namespace {

using SettingsRewrite = CliFixture;
using fbtest::ageFile;
using fbtest::identityOf;

TEST_F(SettingsRewrite, ARunThatChangesNoSettingWritesNoSettingsFile) {
  const std::string profile = bundle_ + "/Contents/MACOS/ZvFeederBench_lng.plist";
  const std::string feederSettings = feederSettingsPath();
  // The first run writes both as the program writes them.
  EXPECT_RAN(run("feederbench-cli", {"state"}));
  const std::string profileBytes = fbtest::readFile(profile);
  const std::string feederBytes = fbtest::readFile(feederSettings);
  ASSERT_FALSE(profileBytes.empty());
  for (const std::string& path : {profile, feederSettings}) ageFile(path);
  const auto profileBefore = identityOf(profile), feederBefore = identityOf(feederSettings);

  CliRun again = run("feederbench-cli", {"state"});
  EXPECT_RAN(again);
  EXPECT_EQ(identityOf(profile), profileBefore);
  EXPECT_EQ(identityOf(feederSettings), feederBefore);
  EXPECT_EQ(fbtest::readFile(profile), profileBytes);
  EXPECT_EQ(fbtest::readFile(feederSettings), feederBytes);

  // German for this run: the profile keeps it, the source has it while the program runs and
  // gets English back at the end, so both files are written again.
  CliRun german = run("feederbench-cli", {"language", "Deutsch"});
  EXPECT_RAN(german);
  EXPECT_NE(identityOf(profile).first, profileBefore.first);
  EXPECT_NE(identityOf(feederSettings).first, feederBefore.first);
  EXPECT_EQ(fb::plist::integerFor(*fb::plist::readDictionaryFile(profile), "Language"), 5);
  EXPECT_EQ(fbtest::readFile(feederSettings), feederBytes);
}

}  // namespace
}  // namespace e2e
