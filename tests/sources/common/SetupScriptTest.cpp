/*
 * Reads the setup keys of a settings dictionary into three fields and collects the keys whose
 * values are refused. The helper hands the fields' starting values to readSetupScript and returns
 * what they hold afterwards. A refused or absent key must leave its field as it was, so starting
 * values other than the defaults are tried too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/common/SetupScript.h"

using namespace fb::sourcekit;
using fb::plist::Dictionary;
using fb::plist::Value;

namespace {
struct Script {
  std::optional<std::int64_t> language;
  bool announces = false;
  SetupClose close = SetupClose::Ok;
};

// start is taken by value, so the caller's copy stays unchanged and can serve as the reference.
Script read(const Dictionary& d, std::vector<std::string>* refusedKeys, Script start = {}) {
  // Reports refusals through the callback and results through the last three arguments. Only the
  // key is recorded; the value and the text passed with it are ignored.
  readSetupScript(
      d,
      [&](const std::string& key, const Value&, const std::string&) {
        refusedKeys->push_back(key);
      },
      start.language, start.announces, start.close);
  return start;
}
}  // namespace

TEST(SetupScript, EachKeyIsReadAndRefusedOnItsOwn) {
  // Numbers written as text are accepted ("12" gives 12) and negative ones too, but "German" is
  // refused. The close message is matched by case, so "req" is taken and "REQ" is not.
  struct Case {
    const char* name;
    Dictionary d;
    std::optional<std::int64_t> language;
    bool announces;
    SetupClose close;
    std::vector<std::string> refused;
  } cases[] = {
      {"nothing", {}, std::nullopt, false, SetupClose::Ok, {}},
      {"all",
       {{"SetupLanguage", 3}, {"SetupAnnouncesTransfer", "yes"}, {"SetupCloseMessage", "req"}},
       3,
       true,
       SetupClose::Request,
       {}},
      {"any language index", {{"SetupLanguage", -40}}, -40, false, SetupClose::Ok, {}},
      {"language as text", {{"SetupLanguage", "12"}}, 12, false, SetupClose::Ok, {}},
      {"ok", {{"SetupCloseMessage", "ok"}}, std::nullopt, false, SetupClose::Ok, {}},
      {"bad values",
       {{"SetupLanguage", "German"},
        {"SetupAnnouncesTransfer", "maybe"},
        {"SetupCloseMessage", "REQ"}},
       std::nullopt,
       false,
       SetupClose::Ok,
       {"SetupLanguage", "SetupAnnouncesTransfer", "SetupCloseMessage"}},
      {"close message of another type",
       {{"SetupCloseMessage", 5}},
       std::nullopt,
       false,
       SetupClose::Ok,
       {"SetupCloseMessage"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> refused;
    const Script s = read(c.d, &refused);
    EXPECT_EQ(s.language, c.language) << c.name;
    EXPECT_EQ(s.announces, c.announces) << c.name;
    EXPECT_EQ(s.close, c.close) << c.name;
    // Comparing lists also fixes the order of the reports: language, announcement, close message.
    EXPECT_EQ(refused, c.refused) << c.name;
  }
}

TEST(SetupScript, MissingOrRefusedKeysLeaveTheFieldsAsTheyWere) {
  std::vector<std::string> refused;
  // Each value differs from the defaults in Script, so a field that was reset instead of kept
  // would show.
  const Script start{7, true, SetupClose::Request};
  const Script s = read({{"SetupCloseMessage", "neither"}}, &refused, start);
  EXPECT_EQ(s.language, 7);
  EXPECT_TRUE(s.announces);
  EXPECT_EQ(s.close, SetupClose::Request);
  EXPECT_EQ(refused, std::vector<std::string>{"SetupCloseMessage"});
}
