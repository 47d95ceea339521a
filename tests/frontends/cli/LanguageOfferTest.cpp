// The interface never shows a language its edition does not offer, through the real program:
// a stored language outside the edition's list (or outside the catalogue), and a language the
// data source took on in its own dialog, are shown as English, as detection would make them,
// and the language menu's one check mark names the language shown.
#include <ostream>
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"

namespace e2e {
namespace {

struct OfferCase {
  std::string name;
  std::string program;
  std::optional<std::int64_t> stored;       // the profile's "Language"
  std::optional<std::int64_t> setupChoice;  // the language the source's dialog takes on
  friend void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }
};

class LanguageOfferTest : public CliFixture, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(LanguageOfferTest, AnUnofferedLanguageIsShownAsEnglish) {
  const OfferCase& c = GetParam();
  smallPages();
  if (c.stored) {
    fb::plist::Dictionary profile;
    profile["Language"] = *c.stored;
    ASSERT_TRUE(fb::plist::writeDictionaryFile(bundle_ + "/Contents/MACOS/ZvFeederBench_lng.plist",
                                               profile));
  }
  std::vector<std::string> words;
  if (c.setupChoice) {
    feeder({{"SetupLanguage", *c.setupChoice}});
    // From German, which edition 2 offers, to the source's choice.
    words = {"language", "Deutsch", "setup"};
  }
  words.push_back("state");
  CliRun r = run(c.program, words);
  EXPECT_RAN(r);
  auto state = r.lastState();
  EXPECT_EQ(state["fields"]["profileLanguage"], 0);
  EXPECT_EQ(state["fields"]["currentLanguage"], 0);
  EXPECT_EQ(state["outlets"]["fileScan"]["title"], "Scan");
  EXPECT_EQ(state["outlets"]["fileQuit"]["title"], "Quit");
  std::vector<std::string> checked;
  for (const auto& item : state["outlets"]["languageItems"])
    if (item["checked"] == true) checked.push_back(item["title"]);
  EXPECT_EQ(checked, (std::vector<std::string>{"English"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageOfferTest,
    ::testing::Values(
        // Japanese (3) is not among edition 2's languages.
        OfferCase{"StoredJapaneseInEdition2", "feederbench-cli-e2", 3, std::nullopt},
        OfferCase{"StoredOutsideTheCatalogue", "feederbench-cli-e2", 40, std::nullopt},
        OfferCase{"StoredOutsideTheCatalogueInEdition0", "feederbench-cli-e0", 40, std::nullopt},
        OfferCase{"SourceTurnsJapaneseInEdition2", "feederbench-cli-e2", std::nullopt, 3}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
