#pragma once
// The command line of feederbench-cli: options, then the user's actions in order. Parsing is
// pure; a usage error is reported as a message (the program exits with status 2).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The text of --help.
std::string cliHelpText(const std::string& programName);
