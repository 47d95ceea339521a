/*
 * Turns the text of a language table into entries plus a list of problems, and separately extracts
 * the printf conversions of a text. Each line is read by one cursor that skipSpaces and readQuoted
 * move along in turn: key, equals sign, value, semicolon. The first part that does not fit reports
 * the line and drops it, and reading goes on with the next line. No state outlives a call.
 */
#include "resources/StrictStrings.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace fbtest {
namespace {

// Reads a quoted text at pos (which must hold the opening quote); resolves \" \\ \n \t.
bool readQuoted(std::string_view line, size_t& pos, std::string& out, std::string& error) {
  if (pos >= line.size() || line[pos] != '"') {
    error = "expected a quoted text";
    return false;
  }
  // Characters are appended to out without clearing it, so callers pass an empty string. On
  // success pos stands just behind the closing quote.
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\') {
      // A backslash as the last character leaves the loop here and ends up as unterminated text.
      if (++pos >= line.size()) break;
      switch (line[pos]) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        default:
          error = std::string("unknown escape \\") + line[pos];
          return false;
      }
      continue;
    }
    out += c;
  }
  error = "unterminated quoted text";
  return false;
}

void skipSpaces(std::string_view line, size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
}

}  // namespace

StrictTable readStrictStrings(std::string_view text) {
  StrictTable table;
  std::map<std::string, int> seen;
  int number = 0;
  size_t start = 0;
  // The <= admits one more round at the very end: a text ending in a newline then yields an empty
  // piece, which the break below discards.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    ++number;
    start = end + 1;
    if (end == text.size() && line.empty()) break;

    auto problem = [&](const std::string& what) {
      table.problems.push_back("line " + std::to_string(number) + ": " + what);
    };
    // Reported, then cut off, so the rest of the line is still parsed and can still give an entry.
    if (!line.empty() && line.back() == '\r') {
      problem("carriage return");
      line.remove_suffix(1);
    }
    size_t pos = 0;
    skipSpaces(line, pos);
    if (pos == line.size()) continue;
    if (line.substr(pos, 2) == "/*") {
      size_t close = line.find("*/", pos + 2);
      if (close == std::string_view::npos || close + 2 != line.size()) {
        problem("a comment must open and close on its own line");
      }
      continue;
    }
    StrictEntry entry;
    entry.line = number;
    std::string error;
    if (!readQuoted(line, pos, entry.key, error)) {
      problem(error);
      continue;
    }
    skipSpaces(line, pos);
    if (pos >= line.size() || line[pos] != '=') {
      problem("expected = after the key");
      continue;
    }
    ++pos;
    skipSpaces(line, pos);
    if (!readQuoted(line, pos, entry.value, error)) {
      problem(error);
      continue;
    }
    if (pos >= line.size() || line[pos] != ';' || pos + 1 != line.size()) {
      problem("expected ; at the end of the entry");
      continue;
    }
    if (entry.key.empty()) problem("empty key");
    // emplace keeps the first line number, so a third occurrence also points to the first. Empty
    // and repeated keys are reported but still stored.
    if (auto [it, fresh] = seen.emplace(entry.key, number); !fresh) {
      problem("key \"" + entry.key + "\" already on line " + std::to_string(it->second));
    }
    table.entries.push_back(std::move(entry));
  }
  return table;
}

std::vector<std::string> placeholders(std::string_view text) {
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    while (j < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[j])) ||
            std::string_view("$-+ #.lhqLzjt").find(text[j]) != std::string_view::npos)) {
      ++j;
    }
    // Without a conversion letter before the end of the text, only what was scanned counts: a
    // final "%" has length 1.
    size_t length = j < text.size() ? j - i + 1 : j - i;
    found.emplace_back(text.substr(i, length));
    // Skipping the whole conversion makes "%%" one result; its second sign does not start another.
    i += length - 1;
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace fbtest
