#pragma once
// The command line of feederbench-cli: options, then the user's actions in order. Parsing is
// pure; a usage error is reported as a message (the program exits with kCliBadArguments).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The exit statuses, for scripts and cron jobs; when several apply, the lowest non-zero one.
enum CliStatus : int {
  kCliSuccess = 0,            // every action done; a scan saved every page
  kCliFailed = 1,             // the program could not run at all (no bundle found)
  kCliBadArguments = 2,       // usage error or a refused value; nothing was started
  kCliNoScanner = 3,          // no scanner installed, the chooser cancelled, the scanner refused
                              // to open or to start a Scan
  kCliPagesNotSaved = 4,      // some or all pages of a batch failed to save
  kCliCancelledAtSource = 5,  // the scanner cancelled the batch
};

struct CliAction {
  // The word: "scan", "setup", "format", "folder", "choose-folder", "save", "fit", "actual",
  // "select", "language", "show-in-finder", "ocr", "about", "state", "close", "quit".
  std::string word;
  // The word's argument, if it takes one.
  std::string text;
  std::int64_t number = 0;
};

struct CliCommand {
  bool help = false;
  bool version = false;
  // The select-source window: choose this row then OK; Cancel when `cancel`; OK on the
  // preselected row otherwise.
  std::optional<std::int64_t> chooseRow;
  bool cancel = false;
  // Test-only: every fixed path under this folder; another bundle folder.
  std::optional<std::string> root;
  std::optional<std::string> bundle;
  std::vector<CliAction> actions;
};

// nullopt with `error` set for a usage error.
std::optional<CliCommand> parseCliCommand(const std::vector<std::string>& args, std::string* error);

// What the edition accepts as action values.
struct CliLimits {
  std::int64_t lastFormat = 6;             // 7 where the edition writes PNG
  std::vector<std::string> languageNames;  // the names of Options > Language, in menu order
};

// The limits of the running edition.
CliLimits cliLimitsOfEdition();

// Checks every action's value before anything runs: "" when all are valid, else a message that
// names the valid values.
std::string checkCliValues(const CliCommand& command, const CliLimits& limits);

// The text of --help.
std::string cliHelpText(const std::string& programName);

// The text of --version: the edition's product name and the program's version.
std::string cliVersionText();
