#pragma once
// A strict reader for our own language tables. The program's reader is lenient (it skips what
// it cannot parse and lets a later entry win); this one reports every line that is not a blank
// line, a one-line /* comment */ or exactly one `"key" = "value";` entry, and every key that
// occurs twice, so that a slip in a table cannot hide behind that leniency.

#include <string>
#include <string_view>
#include <vector>

namespace fbtest {

struct StrictEntry {
  std::string key;
  std::string value;  // escapes resolved
  int line = 0;
};

struct StrictTable {
  std::vector<StrictEntry> entries;
  std::vector<std::string> problems;  // "line N: what is wrong"
};

StrictTable readStrictStrings(std::string_view text);

// The printf conversions of a text ("%d", "%@", "%1$@", "%%", ...), sorted.
std::vector<std::string> placeholders(std::string_view text);

}  // namespace fbtest
