/*
 * Turns the argument list into a CliCommand and checks its values against what the built edition
 * offers. The work is split in two: parseCliCommand looks at the form of the words and needs no
 * edition, while checkCliValues compares format numbers and language names with the limits that
 * cliLimitsOfEdition collects. A caller needs both steps, in that order, before it runs the
 * actions. Both report the first problem they meet as a message and print nothing themselves.
 */
#include "frontends/cli/CliCommand.h"

#include <charconv>
#include <set>

#include "l10n/LanguageCatalogue.h"
#include "product/BuildEdition.h"
#include "product/EditionTable.h"

#ifndef FEEDERBENCH_VERSION
#error "FEEDERBENCH_VERSION is set by the build"
#endif

namespace {

// The three sets sort the action words by what follows them: nothing, a text or a number. The
// parser picks its branch by the set that holds the word, so a word belongs in one set; in two,
// the earlier branch would win.
const std::set<std::string> kPlainWords = {"scan",           "setup", "save",  "fit",   "actual",
                                           "show-in-finder", "about", "state", "close", "quit"};
const std::set<std::string> kTextWords = {"folder", "choose-folder", "language", "ocr"};
const std::set<std::string> kNumberWords = {"format", "select"};

// The whole text has to be one decimal number. For "12x" from_chars stops at the x, ptr differs
// from end and the result is nullopt; a leading "+", a leading blank and a value beyond 64 bits
// are refused too. A minus sign is accepted, so callers that need a lower bound test it
// themselves.
std::optional<std::int64_t> parseNumber(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// Merging the words into one set puts them in alphabetical order for the error message, whichever
// set they come from.
std::string actionList() {
  std::set<std::string> all(kPlainWords);
  all.insert(kTextWords.begin(), kTextWords.end());
  all.insert(kNumberWords.begin(), kNumberWords.end());
  std::string list;
  for (const std::string& word : all) list += (list.empty() ? "" : ", ") + word;
  return list;
}

}  // namespace

namespace {

// The program's own edition: the command line is checked before the application object
// stores the edition code for the run.
const EditionInfo& builtEdition() {
  return editionInfo(buildEditionCode());
}

}  // namespace

CliLimits cliLimitsOfEdition() {
  const EditionInfo& edition = builtEdition();
  CliLimits limits;
  // Format numbers start at 0 and PNG is the last one, so an edition without it just ends the
  // range one earlier.
  limits.lastFormat = edition.keepsPngFormat ? 7 : 6;
  // Rows the edition does not list are skipped and the catalogue's order is kept. The names are
  // the untranslated display names, which a language action has to match exactly, including case.
  for (const l10n::LanguageRow& row : l10n::languageCatalogue())
    if (l10n::isListed(edition.supportedLanguage, row.index))
      limits.languageNames.emplace_back(row.displayName);
  return limits;
}

// Stops at the first refused action. With lastFormat 6, "format 7" gives a message while "format
// 6" passes. Messages quote a.text, the argument as typed, rather than the parsed number.
std::string checkCliValues(const CliCommand& command, const CliLimits& limits) {
  for (const CliAction& a : command.actions) {
    if (a.word == "format" && (a.number < 0 || a.number > limits.lastFormat)) {
      return "format " + a.text + ": the formats are 0 to " + std::to_string(limits.lastFormat) +
             " (0 BMP, 1 JPEG, 2 GIF, 3 PDF, 4 multi-page PDF, 5 TIFF, 6 multi-page TIFF" +
             (limits.lastFormat >= 7 ? ", 7 PNG)" : "; this edition writes no PNG)");
    }
    if (a.word == "language") {
      bool known = false;
      std::string names;
      // The loop does not stop at a match, because the same pass builds the list of names for the
      // message.
      for (const std::string& name : limits.languageNames) {
        known = known || name == a.text;
        names += (names.empty() ? "" : ", ") + name;
      }
      if (!known) return "language " + a.text + ": the languages are " + names;
    }
  }
  return "";
}

std::string cliVersionText() {
  return std::string(builtEdition().windowTitle) + " " FEEDERBENCH_VERSION "\n";
}

// Walks the arguments once; options and actions may be mixed, and the actions keep their order. A
// repeated --choose, --root or --bundle replaces the earlier value. The first error ends the
// parse, so a --help that stands before a bad word does not hide it.
std::optional<CliCommand> parseCliCommand(const std::vector<std::string>& args,
                                          std::string* error) {
  CliCommand command;
  auto fail = [error](std::string message) -> std::optional<CliCommand> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Takes the next argument and moves i onto it, so that the loop's own step goes past it.
    // Whatever stands there is taken as the value, even if it looks like an option: "folder
    // --help" types "--help". The reference word still names the option or action itself, which
    // the messages below rely on.
    auto argument = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string value;
    if (word == "--help" || word == "-h") {
      command.help = true;
    } else if (word == "--version") {
      command.version = true;
    } else if (word == "--cancel") {
      command.cancel = true;
    } else if (word == "--choose") {
      if (!argument(value)) return fail("--choose needs a row number");
      auto row = parseNumber(value);
      if (!row || *row < 0) return fail("--choose needs a row number, not \"" + value + "\"");
      command.chooseRow = *row;
    } else if (word == "--root" || word == "--bundle") {
      // An empty folder is refused here, whereas a text action such as folder accepts an empty
      // text.
      if (!argument(value) || value.empty()) return fail(word + " needs a folder");
      (word == "--root" ? command.root : command.bundle) = value;
    } else if (word.rfind("--", 0) == 0) {
      // Reached after the known options, so any other word that begins with "--" ends here. A
      // single dash, as in "-x", falls through to the unknown action message.
      return fail("unknown option " + word);
    } else if (kPlainWords.count(word)) {
      command.actions.push_back({word, "", 0});
    } else if (kTextWords.count(word)) {
      if (!argument(value)) return fail(word + " needs a text");
      // The two values of ocr are the same in every edition, so they are checked here and not
      // against CliLimits.
      if (word == "ocr" && value != "on" && value != "off")
        return fail("ocr needs on or off, not \"" + value + "\"");
      command.actions.push_back({word, value, 0});
    } else if (kNumberWords.count(word)) {
      if (!argument(value)) return fail(word + " needs a number");
      auto number = parseNumber(value);
      if (!number) return fail(word + " needs a number, not \"" + value + "\"");
      command.actions.push_back({word, value, *number});
    } else {
      return fail("unknown action \"" + word + "\"; the actions are: " + actionList());
    }
  }
  // Tested after the loop so that the order of the two options does not matter.
  if (command.cancel && command.chooseRow) return fail("--choose and --cancel exclude each other");
  return command;
}

std::string cliHelpText(const std::string& programName) {
  return "Usage: " + programName + R"( [OPTION]... [ACTION]...

Starts Feeder Bench without a window, exactly as the desktop program starts (same bundle,
same start-up, same settings), performs the ACTIONs in order as a user would, and quits as
File > Quit does. After each action every pending event is handled. Alerts are answered with
their only button and printed as "ALERT <key>: <text>".

Actions:
  scan                 press Scan
  setup                press Setup
  format N             choose item N of the format list
  folder TEXT          type TEXT into the save-folder field
  choose-folder DIR    press the folder button and pick DIR in the folder panel
  save                 File > Save (the save toggle)
  fit                  Fit Page
  actual               Actual Page
  select ROW           select row ROW of the page list
  language NAME        choose NAME (as the menu shows it) in Options > Language
  show-in-finder       Options > Others > the show-in-folder item
  ocr on|off           Options > Others > Searchable PDF, chosen when it is not already so
  about                the About item
  state                print the ui state as one JSON object on one line
  close                close the main window
  quit                 File > Quit

Options:
  --choose ROW         answer the select-source window: choose ROW, then OK
                       (without it: OK on the preselected row)
  --cancel             answer the select-source window with Cancel
  -h, --help           print this text
  --version            print the product name and version

Test-only options and settings (not user features):
  --root DIR           move every fixed path of the program under DIR
  --bundle DIR         use DIR as the application bundle instead of the one holding
                       this program (so tests keep their profile out of the build)
  FEEDERBENCH_TEST_FREE_MEMORY=BYTES
                       report BYTES of free memory
  FEEDERBENCH_TEST_FREE_DISK=DIR=B1,B2,...
                       successive free-disk readings for paths in DIR (the last repeats);
                       other paths are measured as usual
  FEEDERBENCH_TEST_PAGE_FAULTS=N:CODE,...
                       the N-th page written in save mode fails with writer result CODE
                       (-1 nothing written, -2 disk full) instead of being written
  FEEDERBENCH_TEST_PAGE_BYTES=BYTES
                       a decoded page may take at most BYTES (in place of 4 GiB): a page
                       above it is refused as one too large

Exit status (when several apply, the lowest non-zero one):
  0    every action was done; a scan saved every page of its batch
  1    the program could not run (its application bundle was not found)
  2    bad arguments: an unknown action or option, a missing or malformed value, a format
       number the edition does not offer, a language not in Options > Language; nothing
       is started
  3    no scanner: none is installed, the select-source window was cancelled, or the
       chosen scanner could not be opened or would not start a scan (none found, an
       empty feeder, a fault at the first sheet)
  4    some or all pages of a batch could not be saved (the alerts say why)
  5    the scanner cancelled the batch
  129, 130, 143
       ended by SIGHUP, SIGINT (Ctrl+C) or SIGTERM, after the same ending as File > Quit
       (settings saved, the scanner's language given back)
)";
}
