#pragma once
// String tables in the ".strings" format: entries `"key" = "value";`, with /* */ and //
// comments, the escapes \" \\ \n \t \r (and \a \b \f \v, \' , octal \ooo, \UXXXX or \uXXXX
// with surrogate pairs joined), unquoted simple tokens as keys or values, and `"key";` for an
// entry whose value is its key. Files may be UTF-8 (with or without a byte-order mark) or
// UTF-16 of either byte order with its mark.
//
// Reading never fails on bad content: an entry that does not parse is skipped up to the end of
// the line it starts on, and reading goes on from there. A later entry replaces an earlier one
// of the same key.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace fb {

using StringsTable = std::map<std::string, std::string, std::less<>>;

// Parses the bytes of a table (any of the encodings above).
StringsTable parseStringsTable(std::string_view bytes);

// Reads a table file; nullopt when it cannot be read, is not a regular file or is larger than
// file::kSettingsReadLimit.
std::optional<StringsTable> readStringsFile(const std::string& path);

}  // namespace fb
