// What a script learns from feederbench-cli's exit status: success, a refused command line
// (before anything starts), no scanner, pages not saved, a batch the scanner cancelled, and
// an ending by signal that still runs Quit's ending.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>

#include "frontends/cli/CliFixture.h"

namespace e2e {
namespace {

using ExitStatusTest = CliFixture;

struct RefusalCase {
  std::string name;
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> named;  // what the message names among the valid values
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedValueTest : public CliFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedValueTest, IsRefusedWithTheValidValuesBeforeAnythingIsScanned) {
  const RefusalCase& c = GetParam();
  smallPages();
  std::vector<std::string> args = {"folder", out_ + "/Scan", "scan"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  CliRun r = run(c.program, args);
  EXPECT_STATUS(r, 2);
  for (const std::string& word : c.named) EXPECT_NE(r.err.find(word), std::string::npos) << word;
  // Refused before the program started: no page, no profile, no scratch folder.
  EXPECT_TRUE(names(out_).empty());
  EXPECT_FALSE(fs::exists(bundle_ + "/Contents/MACOS/ZvFeederBench_lng.plist"));
  EXPECT_FALSE(fs::exists(scratch()));
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedValueTest,
    ::testing::Values(
        RefusalCase{"UnknownAction", "feederbench-cli-e2", {"scann"}, {"scan", "setup", "quit"}},
        RefusalCase{"FormatNine", "feederbench-cli-e2", {"format", "9"}, {"0 to 6", "6 multi"}},
        RefusalCase{"FormatMinusOne", "feederbench-cli-e2", {"format", "-1"}, {"0 to 6"}},
        RefusalCase{"PngWithoutPng", "feederbench-cli-e2", {"format", "7"}, {"no PNG"}},
        RefusalCase{"Klingon",
                    "feederbench-cli-e2",
                    {"language", "Klingon"},
                    {"English", "Deutsch", "Русский"}},
        // Edition 2 offers eleven languages; Japanese is not one of them.
        RefusalCase{"NotInThisEdition", "feederbench-cli-e2", {"language", "日本語"}, {"Deutsch"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ExitStatusTest, PngAndEveryLanguageAreValidWhereTheEditionOffersThem) {
  CliRun png = run("feederbench-cli-e5", {"format", "7", "language", "日本語", "state"});
  EXPECT_RAN(png);
  EXPECT_EQ(png.lastState()["fields"]["profileFileformatSelect"], 7);
  EXPECT_EQ(png.lastState()["fields"]["profileLanguage"], 3);
}

struct OutcomeCase {
  std::string name;
  fb::plist::Dictionary feeder;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  int status;
  friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

class OutcomeTest : public CliFixture, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTest, EndsWithItsStatus) {
  const OutcomeCase& c = GetParam();
  smallPages();
  feeder(c.feeder);
  std::vector<std::string> args = c.args;
  for (std::string& a : args)
    if (a == "OUT") a = out_ + "/Scan";
  CliRun r = run("feederbench-cli-e2", args, c.env);
  EXPECT_STATUS(r, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OutcomeTest,
    ::testing::Values(OutcomeCase{"EveryPageSaved", {}, {"folder", "OUT", "scan"}, {}, 0},
                      OutcomeCase{"NoScanAllActionsDone", {}, {"format", "3", "state"}, {}, 0},
                      OutcomeCase{"ScannerRefusesToOpen", {{"RefuseOpen", true}}, {"scan"}, {}, 3},
                      OutcomeCase{"OnePageNotSaved",
                                  {},
                                  {"folder", "OUT", "scan"},
                                  {{"FEEDERBENCH_TEST_PAGE_FAULTS", "2:-1"}},
                                  4},
                      OutcomeCase{"DiskFull",
                                  {},
                                  {"folder", "OUT", "scan"},
                                  {{"FEEDERBENCH_TEST_PAGE_FAULTS", "1:-2,2:-2,3:-2"}},
                                  4},
                      OutcomeCase{"CancelledAtTheSource",
                                  {{"CancelPage", std::int64_t(2)}},
                                  {"folder", "OUT", "scan"},
                                  {},
                                  5},
                      // A failed save outweighs the cancel.
                      OutcomeCase{"NotSavedAndCancelled",
                                  {{"CancelPage", std::int64_t(3)}},
                                  {"folder", "OUT", "scan"},
                                  {{"FEEDERBENCH_TEST_PAGE_FAULTS", "1:-2"}},
                                  4}),
    [](const auto& info) { return info.param.name; });

TEST_F(ExitStatusTest, NoScannerInstalledIsThree) {
  fs::remove_all(sources_ + "/" + kFeederBundle);
  CliRun r = run("feederbench-cli-e2", {"scan"});
  EXPECT_STATUS(r, 3);
  EXPECT_EQ(r.alerts(), (std::vector<std::string>{"NOInstallDS"}));
}

TEST_F(ExitStatusTest, VersionNamesTheEditionsProduct) {
  CliRun two = run("feederbench-cli-e2", {"--version"}, {}, false);
  CliRun five = run("feederbench-cli-e5", {"--version"}, {}, false);
  EXPECT_RAN(two);
  EXPECT_RAN(five);
  EXPECT_EQ(two.out, "Tessaline Scan Utility 1.0.0\n");
  EXPECT_EQ(five.out.rfind("RK Harvest 1.0.0", 0), 0u) << five.out;
}

TEST_F(ExitStatusTest, HelpDocumentsEveryStatus) {
  CliRun r = run("feederbench-cli", {"--help"}, {}, false);
  EXPECT_RAN(r);
  for (const char* text : {"Exit status", "\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ",
                           "\n  5 ", "SIGTERM", "--version"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

// A signal that is already pending when the program starts (blocked by the parent, delivered
// once the program unblocks it) ends the run the way File > Quit does.
class SignalTest : public CliFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, EndsAsQuitDoes) {
  const int signo = GetParam();
  smallPages();
  // The feeder speaks Japanese (3); the program writes its own language over it at start-up.
  feeder({{"Language", std::int64_t(3)}});
  const std::string program =
      std::string(FB_TEST_BUNDLE_DIR) + "/Contents/MACOS/feederbench-cli-e2";
  const std::string outFile = tmp_.str() + "/signal-out.txt";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signo);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    kill(getpid(), signo);  // pending until the program unblocks it
    setenv("HOME", tmp_.str().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    FILE* out = freopen(outFile.c_str(), "w", stdout);
    (void)out;
    execl(program.c_str(), program.c_str(), "--root", root_.c_str(), "--bundle", bundle_.c_str(),
          "folder", (out_ + "/Scan").c_str(), "scan", "state", static_cast<char*>(nullptr));
    _exit(127);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << WTERMSIG(wstatus);
  EXPECT_EQ(WEXITSTATUS(wstatus), 128 + signo);
  // No action ran, but the ending did: profile saved, the feeder's language given back, the
  // scratch folder kept as Quit keeps it.
  EXPECT_TRUE(names(out_).empty());
  EXPECT_EQ(fbtest::readFile(outFile).find('{'), std::string::npos);
  auto profile = fb::plist::readDictionaryFile(bundle_ + "/Contents/MACOS/ZvFeederBench_lng.plist");
  ASSERT_TRUE(profile);
  EXPECT_TRUE(fb::plist::stringFor(*profile, "ScannerName"));
  auto settings = fb::plist::readDictionaryFile(feederSettingsPath());
  ASSERT_TRUE(settings);
  EXPECT_EQ(fb::plist::integerFor(*fb::plist::dictionaryFor(*settings, "Default"), "Language"), 3);
  EXPECT_TRUE(fs::is_directory(scratch()));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT), [](const auto& info) {
      return std::string(info.param == SIGTERM ? "Term" : info.param == SIGHUP ? "Hup" : "Int");
    });

}  // namespace
}  // namespace e2e
