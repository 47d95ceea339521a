// Text that is not UTF-8 in the save field: the program neither aborts when it shows its state
// nor when it writes the profile; the state shows the stray bytes escaped, and the profile
// stays a readable property list.
#include <string>

#include "frontends/cli/CliFixture.h"

namespace e2e {
namespace {

using ForeignTextTest = CliFixture;

TEST_F(ForeignTextTest, ASaveFolderTextThatIsNotUtf8NeverAborts) {
  smallPages();
  feeder({{"PageCount", std::int64_t(1)}});
  const std::string folder = out_ +
                             "/Sc\xff\xfe"
                             "an";
  CliRun r = run("feederbench-cli-e2", {"format", "1", "folder", folder, "scan", "state", "quit"});
  EXPECT_RAN(r);
  auto state = r.lastState();
  ASSERT_FALSE(state.is_null()) << r.out;
  EXPECT_EQ(state["outlets"]["currentSaveFolder"]["text"], out_ + "/Sc\\xFF\\xFEan");
  // The page was saved under the text's own bytes.
  EXPECT_EQ(names(out_), (std::vector<std::string>{"Sc\xff\xfe"
                                                   "an_00001.jpg"}));
  auto profile = fb::plist::readDictionaryFile(bundle_ + "/Contents/MACOS/ZvFeederBench_lng.plist");
  ASSERT_TRUE(profile) << "the profile was not written or cannot be read back";
}

}  // namespace
}  // namespace e2e
