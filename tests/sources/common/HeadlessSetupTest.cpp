/*
 * Runs the setup without a window against a host that records every call, and checks how it ends.
 * The function reads the host's settings, stores a language if one is set, and finishes with one
 * outcome. It is a template, so the small types below only need the member names it uses.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/foundation/Console.h"
#include "sources/common/HeadlessSetup.h"

using fb::plist::Dictionary;

namespace {

enum class Close { Ok, Request };
enum class Outcome { Ok, CloseRequest, Transfer };

struct Settings {
  // When unset, nothing is stored and nothing is printed.
  std::optional<std::int64_t> setupLanguage;
  // Takes precedence over the close message: when true, the outcome is Transfer whatever
  // setupCloseMessage says.
  bool setupAnnouncesTransfer = false;
  Close setupCloseMessage = Close::Request;
};

// What a source shows its dialog, recording what the dialog does.
struct RecordingHost {
  Settings s;
  std::vector<Dictionary> updates;
  std::vector<Outcome> outcomes;
  const Settings& settings() const { return s; }
  bool updateSettings(const Dictionary& changes) {
    updates.push_back(changes);
    return true;
  }
  void finish(Outcome o) { outcomes.push_back(o); }
};

}  // namespace

TEST(HeadlessSetup, TheSettingsPlayTheUser) {
  struct Case {
    const char* name;
    Settings settings;
    Outcome outcome;
  } cases[] = {
      {"close by default", {}, Outcome::CloseRequest},
      {"ok", {std::nullopt, false, Close::Ok}, Outcome::Ok},
      {"scan wins over ok", {std::nullopt, true, Close::Ok}, Outcome::Transfer},
      {"scan", {std::nullopt, true, Close::Request}, Outcome::Transfer},
  };
  for (const auto& c : cases) {
    RecordingHost host{c.settings, {}, {}};
    fb::ConsoleCapture console;
    fb::sourcekit::runHeadlessSetup<Outcome>(host, "Test Source");
    // Comparing the whole vector also proves that finish was called exactly once.
    EXPECT_EQ(host.outcomes, std::vector<Outcome>{c.outcome}) << c.name;
    EXPECT_TRUE(host.updates.empty()) << c.name;
    EXPECT_TRUE(console.lines().empty()) << c.name;
  }
}

TEST(HeadlessSetup, ALanguageIsStoredBeforeTheDialogFinishes) {
  RecordingHost host{{4, false, Close::Ok}, {}, {}};
  fb::ConsoleCapture console;
  fb::sourcekit::runHeadlessSetup<Outcome>(host, "Test Source");
  ASSERT_EQ(host.updates.size(), 1u);
  // The change holds the language alone, so the host's other settings are not written back with
  // it.
  EXPECT_EQ(host.updates[0], (Dictionary{{"Language", 4}}));
  EXPECT_EQ(host.outcomes, std::vector<Outcome>{Outcome::Ok});
  EXPECT_EQ(console.lines(),
            std::vector<std::string>{"Test Source: setup switched its language to 4"});
}
