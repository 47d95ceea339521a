#pragma once
// The real feederbench-cli programs run as child processes on a temporary root: a private
// bundle folder whose resources and Info.plist are the build's (linked), with its own
// Contents/MACOS for the profile; a sources folder holding a copy of the virtual feeder whose
// settings each test edits; a private runtime folder for the feeder's transfer files. Every
// fixed path of the program lies under the root (--root), so nothing real is touched.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "support/BundleTree.h"
#include "support/TempDir.h"

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

using fbtest::kFeederBundle;

struct CliRun {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;

  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
  // The keys of the printed alerts, in order.
  std::vector<std::string> alerts() const {
    std::vector<std::string> keys;
    for (const std::string& line : lines()) {
      if (line.rfind("ALERT ", 0) != 0) continue;
      keys.push_back(line.substr(6, line.find(':') - 6));
    }
    return keys;
  }
  // The states printed by "state", in order.
  std::vector<nlohmann::json> states() const {
    std::vector<nlohmann::json> result;
    for (const std::string& line : lines()) {
      if (!line.empty() && line[0] == '{') result.push_back(nlohmann::json::parse(line));
    }
    return result;
  }
  nlohmann::json lastState() const {
    auto all = states();
    return all.empty() ? nlohmann::json() : all.back();
  }
};

class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tmp_.str() + "/root";
    bundle_ = fbtest::layOutLinkedAppBundle(root_);
    sources_ = fbtest::sourcesFolderUnder(root_);
    fbtest::copyFeederInto(sources_);
    runtime_ = tmp_.str() + "/run";
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    out_ = tmp_.str() + "/out";
  }

  // Sets keys of the feeder's "Default" settings, keeping the others.
  void feeder(const fb::plist::Dictionary& values) {
    fbtest::mergeSourceDefaults(sources_ + "/" + kFeederBundle, values);
  }
  // Small pages at 200 dpi: 400 × 500 pixels (144 × 180 points) in colour, three of them.
  void smallPages(std::int64_t pixelType = 2) {
    feeder({{"ImageWidth", std::int64_t(400)},
            {"ImageLength", std::int64_t(500)},
            {"XResolution", 200.0},
            {"YResolution", 200.0},
            {"PixelType", pixelType},
            {"RowsPerStrip", std::int64_t(64)}});
  }
  std::string feederSettingsPath() const {
    return sources_ + "/" + kFeederBundle + "/Versions/A/zvscan.plist";
  }

  // Runs a program of the bundle ("feederbench-cli-e2", ...) with the test root and bundle.
  CliRun run(const std::string& program, const std::vector<std::string>& words,
             const std::map<std::string, std::string>& env = {}, bool withRoot = true) {
    std::vector<std::string> args;
    if (withRoot) args = {"--root", root_, "--bundle", bundle_};
    args.insert(args.end(), words.begin(), words.end());
    return runPath(std::string(FB_TEST_BUNDLE_DIR) + "/Contents/MACOS/" + program, args, env);
  }

  // Runs the program at `path` with exactly these arguments.
  CliRun runPath(const std::string& path, std::vector<std::string> args,
                 const std::map<std::string, std::string>& env = {}) {
    Started started = startPath(path, std::move(args), env);
    return finish(started);
  }

  // A program started and not yet waited for; its output goes to files named by `tag`.
  struct Started {
    pid_t pid = -1;
    std::string outFile, errFile;
  };
  Started start(const std::string& program, const std::vector<std::string>& words,
                const std::map<std::string, std::string>& env = {}, const std::string& tag = "",
                const std::string& root = "") {
    const std::string r = root.empty() ? root_ : root;
    std::vector<std::string> args = {"--root", r, "--bundle", r + "/FeederBench.app"};
    args.insert(args.end(), words.begin(), words.end());
    return startPath(std::string(FB_TEST_BUNDLE_DIR) + "/Contents/MACOS/" + program, args, env,
                     tag);
  }

  Started startPath(const std::string& path, std::vector<std::string> args,
                    const std::map<std::string, std::string>& env = {},
                    const std::string& tag = "") {
    args.insert(args.begin(), path);

    std::map<std::string, std::string> environment;
    for (char** e = environ; *e; ++e) {
      std::string entry(*e);
      auto eq = entry.find('=');
      if (eq != std::string::npos) environment[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const char* name : {"FEEDERBENCH_TEST_FREE_MEMORY", "FEEDERBENCH_TEST_FREE_DISK",
                             "FEEDERBENCH_TEST_PAGE_FAULTS", "XDG_CONFIG_HOME"}) {
      environment.erase(name);
    }
    environment["XDG_RUNTIME_DIR"] = runtime_;
    environment["HOME"] = tmp_.str();
    for (const auto& [k, v] : env) environment[k] = v;

    std::vector<std::string> envStrings;
    for (const auto& [k, v] : environment) envStrings.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    Started started;
    started.outFile = tmp_.str() + "/stdout" + tag + ".txt";
    started.errFile = tmp_.str() + "/stderr" + tag + ".txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, started.outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, started.errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!cwd_.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd_.c_str());
    int rc = posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << argv[0];
    if (rc != 0) started.pid = -1;
    return started;
  }

  // Waits for a started program and collects what it wrote.
  static CliRun finish(const Started& started) {
    CliRun result;
    if (started.pid < 0) return result;
    int wstatus = 0;
    while (waitpid(started.pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    result.out = fbtest::readFile(started.outFile);
    result.err = fbtest::readFile(started.errFile);
    return result;
  }

  // The names in a folder, sorted; empty when it does not exist.
  static std::vector<std::string> names(const std::string& folder) {
    std::vector<std::string> result;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      result.push_back(entry.path().filename().string());
    }
    std::sort(result.begin(), result.end());
    return result;
  }

  std::string scratch() const { return root_ + "/tmp/ZelvoraTempImage"; }

  fbtest::TempDir tmp_;
  std::string root_;
  std::string bundle_;
  std::string sources_;
  std::string runtime_;
  std::string out_;  // the save folder the tests scan into
  std::string cwd_;  // the programs' working folder; empty: the test's own
};

// Expectations with the program's output attached, so a failure shows what it said.
#define EXPECT_STATUS(run, code)                                                \
  EXPECT_EQ((run).status, (code)) << "stdout:\n"                                \
                                  << (run).out.substr(0, 4000) << "\nstderr:\n" \
                                  << (run).err.substr(0, 4000)
#define EXPECT_RAN(run) EXPECT_STATUS(run, 0)

}  // namespace e2e
