/*
 * Reads key and value pairs from decoded text into a table, dropping what it cannot parse. Parser
 * goes through the text by recursive descent with one cursor, pos_, which its methods share. A
 * parse method that returns false can leave the cursor in the middle of an entry; run then moves
 * it to the next line, so one broken entry does not end the parse.
 */
#include "platform/foundation/StringsTable.h"

#include "platform/foundation/FileRead.h"
#include "platform/foundation/TextEncoding.h"

namespace fb {

namespace {

bool isUnquotedChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  StringsTable run() {
    StringsTable table;
    while (skipBlanksAndComments()) {
      // A failed entry may have swallowed several lines, as an unclosed quote does. Restarting
      // from the line after start gives those lines another chance, and the cursor still ends up
      // past start, so the loop terminates.
      std::size_t start = pos_;
      std::string key, value;
      if (parseEntry(key, value)) {
        // A repeated key keeps its last value.
        table.insert_or_assign(std::move(key), std::move(value));
      } else {
        // Skip the broken entry up to the end of the line it starts on.
        std::size_t eol = s_.find('\n', start);
        pos_ = eol == std::string_view::npos ? s_.size() : eol + 1;
      }
    }
    return table;
  }

 private:
  // Skips white space and comments; false at the end of the text (or inside an unclosed
  // comment, which runs to the end).
  bool skipBlanksAndComments() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (s_.substr(pos_, 2) == "/*") {
        std::size_t end = s_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) return false;
        pos_ = end + 2;
      } else if (s_.substr(pos_, 2) == "//") {
        std::size_t end = s_.find('\n', pos_);
        pos_ = end == std::string_view::npos ? s_.size() : end + 1;
      } else {
        return true;
      }
    }
    return false;
  }

  bool parseEntry(std::string& key, std::string& value) {
    // A true result from skipBlanksAndComments means that pos_ is inside the text, which makes the
    // s_[pos_] reads after it valid.
    if (!parseString(key) || !skipBlanksAndComments()) return false;
    if (s_[pos_] == ';') {
      ++pos_;
      // A key followed directly by ';' is its own value: "Cancel"; maps Cancel to Cancel.
      value = key;
      return true;
    }
    if (s_[pos_] != '=') return false;
    ++pos_;
    if (!skipBlanksAndComments() || !parseString(value) || !skipBlanksAndComments()) return false;
    if (s_[pos_] != ';') return false;
    ++pos_;
    return true;
  }

  bool parseString(std::string& out) {
    if (pos_ >= s_.size()) return false;
    if (s_[pos_] == '"') return parseQuoted(out);
    std::size_t start = pos_;
    while (pos_ < s_.size() && isUnquotedChar(s_[pos_])) ++pos_;
    out.assign(s_.substr(start, pos_ - start));
    // An unquoted string needs at least one character, whereas a quoted one may be empty.
    return !out.empty();
  }

  bool parseQuoted(std::string& out) {
    ++pos_;                    // opening quote
    char16_t pendingHigh = 0;  // a high surrogate waiting for its low half
    // Runs before other output is added, so that an unpaired high half leaves its U+FFFD ahead of
    // the text that follows it.
    auto flushPending = [&] {
      if (pendingHigh) text::appendUtf8(out, 0xFFFD);
      pendingHigh = 0;
    };
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') {
        flushPending();
        return true;
      }
      if (c != '\\') {
        flushPending();
        // Bytes are copied as they are, line breaks included, so a quoted string may span lines.
        out.push_back(c);
        continue;
      }
      if (pos_ >= s_.size()) return false;
      char e = s_[pos_++];
      if (e == 'U' || e == 'u') {
        char32_t unit = 0;
        int digits = 0;
        // Takes one to four hex digits, so \U41 before a non-hex character gives 0x41, the letter
        // A.
        for (; digits < 4 && pos_ < s_.size() && hexValue(s_[pos_]) >= 0; ++digits)
          unit = unit * 16 + static_cast<char32_t>(hexValue(s_[pos_++]));
        if (digits == 0) {  // not an escape after all: keep the letter
          flushPending();
          out.push_back(e);
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
          flushPending();
          pendingHigh = static_cast<char16_t>(unit);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF && pendingHigh) {
          // Joins the two halves: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          text::appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
          pendingHigh = 0;
        } else {
          flushPending();
          text::appendUtf8(out, unit);  // a lone low surrogate turns into U+FFFD here
        }
        continue;
      }
      flushPending();
      switch (e) {
        case 'n':
          out.push_back('\n');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 'a':
          out.push_back('\a');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'v':
          out.push_back('\v');
          break;
        default:
          if (e >= '0' && e <= '7') {
            char32_t value = static_cast<char32_t>(e - '0');
            // Takes at most three octal digits in all: \101 gives 64 + 0 + 1 = 65, the letter A.
            for (int n = 1; n < 3 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++n)
              value = value * 8 + static_cast<char32_t>(s_[pos_++] - '0');
            text::appendUtf8(out, value);
          } else {
            out.push_back(e);  // \" \\ \' and any other character stand for themselves
          }
      }
    }
    return false;  // no closing quote
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

StringsTable parseStringsTable(std::string_view bytes) {
  // Parser keeps only a view, so the decoded text needs a named variable that lives until run()
  // returns.
  std::string text = text::decodeWithByteOrderMark(bytes);
  return Parser(text).run();
}

std::optional<StringsTable> readStringsFile(const std::string& path) {
  auto bytes = file::readFileText(path, file::kSettingsReadLimit);
  // nullopt means that the file could not be read; a readable file without a valid entry gives an
  // empty table.
  if (!bytes) return std::nullopt;
  return parseStringsTable(*bytes);
}

}  // namespace fb
