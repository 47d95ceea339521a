#include "output/BatchJournal.h"

#include <unistd.h>

#include <charconv>

#include "platform/foundation/FileRead.h"
#include "platform/foundation/FileWrite.h"

namespace {

constexpr std::string_view kHeader = "feederbench-batch 1";
// Far more than the longest batch's journal; a larger file is no journal of ours.
constexpr std::size_t kJournalReadLimit = std::size_t{16} << 20;

std::string escaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> unescaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    if (value[i] == '\\') {
      out += '\\';
    } else if (value[i] == 'n') {
      out += '\n';
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// A name that stays inside its folder: no separator, not "." or "..".
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string journalPath(const std::string& scratchFolder) {
  return scratchFolder + "/" + kBatchJournalName;
}

}  // namespace

std::string serialiseBatchJournal(const BatchJournal& journal) {
  std::string text(kHeader);
  text += "\nformat " + std::to_string(journal.format);
  text += "\ntarget " + escaped(journal.target);
  text += "\nproducer " + escaped(journal.producer);
  text += "\npages " + escaped(journal.pageFolder);
  for (const std::string& page : journal.pages) text += "\npage " + escaped(page);
  text += "\nend\n";
  return text;
}

std::optional<BatchJournal> parseBatchJournal(std::string_view text) {
  BatchJournal journal;
  bool header = false, format = false, target = false, folder = false, end = false;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    // Every line ends in a newline: a file cut off inside its last line is not whole.
    if (newline == std::string_view::npos || end) return std::nullopt;
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    if (!header) {
      if (line != kHeader) return std::nullopt;
      header = true;
      continue;
    }
    if (line == "end") {
      end = true;
      continue;
    }
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space);
    std::optional<std::string> value = unescaped(line.substr(space + 1));
    if (!value) return std::nullopt;
    if (key == "format") {
      const char* first = value->data();
      const char* last = first + value->size();
      auto [ptr, ec] = std::from_chars(first, last, journal.format);
      if (ec != std::errc() || ptr != last || (journal.format != 4 && journal.format != 6))
        return std::nullopt;
      format = true;
    } else if (key == "target") {
      if (value->empty() || value->front() != '/') return std::nullopt;
      journal.target = std::move(*value);
      target = true;
    } else if (key == "producer") {
      journal.producer = std::move(*value);
    } else if (key == "pages") {
      if (!isPlainName(*value)) return std::nullopt;
      journal.pageFolder = std::move(*value);
      folder = true;
    } else if (key == "page") {
      if (!isPlainName(*value)) return std::nullopt;
      journal.pages.push_back(std::move(*value));
    }
    // An unknown key is one a later version added: it is passed over.
  }
  if (!header || !format || !target || !folder || !end) return std::nullopt;
  return journal;
}

fb::Status writeBatchJournal(const std::string& scratchFolder, const BatchJournal& journal) {
  fb::file::WritePolicy policy;
  policy.newFileMode = 0600;
  policy.keepReplacedMode = false;
  // Like the pages it lists, which are scratch files written without a sync: a kill leaves
  // both in the page cache; only a power cut could lose them, and then it loses both.
  policy.sync = false;
  return fb::file::writeFileAtomically(journalPath(scratchFolder), serialiseBatchJournal(journal),
                                       policy);
}

std::optional<BatchJournal> readBatchJournal(const std::string& scratchFolder) {
  fb::Result<std::string> text =
      fb::file::readFileText(journalPath(scratchFolder), kJournalReadLimit);
  if (!text) return std::nullopt;
  return parseBatchJournal(*text);
}

void removeBatchJournal(const std::string& scratchFolder) {
  ::unlink(journalPath(scratchFolder).c_str());
}
