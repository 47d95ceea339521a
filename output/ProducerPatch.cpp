#include "output/ProducerPatch.h"

#include <algorithm>
#include <cstdio>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::size_t find(const Bytes& bytes, std::string_view needle, std::size_t from = 0) {
  if (needle.empty() || from > bytes.size()) return std::string::npos;
  auto it = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                        needle.begin(), needle.end());
  return it == bytes.end() ? std::string::npos : static_cast<std::size_t>(it - bytes.begin());
}

bool isDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

// What "%s" prints of a byte range: up to its first zero byte.
std::string printable(const Bytes& bytes, std::size_t from, std::size_t count) {
  std::string text;
  for (std::size_t i = from; i < from + count && i < bytes.size() && bytes[i] != 0; ++i)
    text.push_back(static_cast<char>(bytes[i]));
  return text;
}

std::string foundAt(std::size_t position) {
  char line[64];
  std::snprintf(line, sizeof line, "Bytes found at position %lu",
                static_cast<unsigned long>(position));
  return line;
}

// The model's bytes as they may stand inside a PDF literal string.
std::vector<std::string> escapedUnits(std::string_view model) {
  std::vector<std::string> units;
  for (char c : model) {
    if (c == '(' || c == ')' || c == '\\')
      units.push_back(std::string{'\\', c});
    else
      units.push_back(std::string(1, c));
  }
  return units;
}

}  // namespace

ProducerPatch patchPDFProducer(Bytes& bytes, std::string_view model) {
  ProducerPatch result;
  auto& console = result.consoleLines;

  const std::size_t key = find(bytes, "Producer");
  if (key == std::string::npos) {
    console.push_back("Bytes not found");
    return result;
  }
  console.push_back(foundAt(key));

  // The object number: up to 9 bytes from just after "Producer ", cut at the first blank.
  const std::size_t windowStart = std::min(key + 9, bytes.size());
  const std::size_t windowLength = std::min<std::size_t>(9, bytes.size() - windowStart);
  std::size_t i = 0;
  while (i < windowLength && bytes[windowStart + i] != ' ') ++i;
  const std::string number(bytes.begin() + static_cast<std::ptrdiff_t>(windowStart),
                           bytes.begin() + static_cast<std::ptrdiff_t>(windowStart + i));
  console.push_back("fileByte = " + printable(bytes, windowStart, i));

  // Only digits name an object: an empty or other "number" would match some other object.
  const bool isNumber = !number.empty() && std::all_of(number.begin(), number.end(), [](char c) {
    return isDigit(static_cast<std::uint8_t>(c));
  });
  std::size_t object = std::string::npos;
  if (isNumber) {
    const std::string pattern = number + " 0 obj\n";
    for (std::size_t at = find(bytes, pattern); at != std::string::npos;
         at = find(bytes, pattern, at + 1)) {
      if (at == 0 || !isDigit(bytes[at - 1])) {  // "2 0 obj" inside "12 0 obj" is not it
        object = at;
        break;
      }
    }
  }
  const std::size_t open = object == std::string::npos ? object : object + i + 7;
  if (object == std::string::npos || open >= bytes.size() || bytes[open] != '(') {
    console.push_back("Bytes not found");
    return result;
  }
  console.push_back(foundAt(object));

  const std::size_t text = open + 1;
  console.push_back("fileByte2 = " + printable(bytes, text, 35));

  // The patch window: 34 bytes, cut at the old closing parenthesis and at the end of the file.
  std::size_t limit = std::min(text + kProducerPatchLength, bytes.size());
  for (std::size_t k = text; k < limit; ++k) {
    if (bytes[k] == ')') {
      limit = k;
      break;
    }
  }
  std::size_t k = text;
  for (const std::string& unit : escapedUnits(model)) {
    if (k + unit.size() > limit) break;
    std::copy(unit.begin(), unit.end(), bytes.begin() + static_cast<std::ptrdiff_t>(k));
    k += unit.size();
  }
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(k),
            bytes.begin() + static_cast<std::ptrdiff_t>(limit), 0);
  result.patched = true;
  return result;
}
