#pragma once
// Property lists with a dictionary root, backed by libplist. Files are read whole (XML or
// binary), changed in memory and written whole and atomically as XML. Every value type survives
// a round trip, so keys the program does not know are carried over unchanged.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fb::plist {

class Value;
using Dictionary = std::map<std::string, Value>;
using Array = std::vector<Value>;
using Data = std::vector<std::uint8_t>;

// A date, as seconds since 2001-01-01 00:00:00 UTC (the property-list epoch).
struct Date {
  double secondsSince2001 = 0;
  bool operator==(const Date&) const = default;
};

class Value {
 public:
  using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date,
                               Array, Dictionary>;

  Value() = default;
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(std::int64_t i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Data d) : v_(std::move(d)) {}
  Value(Date d) : v_(d) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Dictionary d) : v_(std::move(d)) {}

  const Storage& storage() const { return v_; }
  Storage& storage() { return v_; }

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  const std::string* string() const { return std::get_if<std::string>(&v_); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&v_); }
  Dictionary* dictionary() { return std::get_if<Dictionary>(&v_); }
  const Array* array() const { return std::get_if<Array>(&v_); }

  // Lenient integer conversion (the platform's intValue): integers as they are, reals truncated,
  // booleans as 0/1, strings by their leading decimal number (atoi rules, so "12abc" is 12 and
  // "abc" is 0). Other types give nullopt.
  std::optional<std::int64_t> integer() const;
  // Lenient real conversion; strings by strtod rules.
  std::optional<double> real() const;

  bool operator==(const Value&) const = default;

 private:
  Storage v_;
};

// Reads a property-list file whose root is a dictionary. nullopt when the file is missing,
// unreadable, not a regular file, larger than file::kSettingsReadLimit, not a property list or
// has another root type.
std::optional<Dictionary> readDictionaryFile(const std::string& path);
// Parses property-list bytes (XML or binary) with a dictionary root.
std::optional<Dictionary> parseDictionary(const std::string& bytes);

// Writes the dictionary as an XML property list, atomically: a temporary file beside the target
// that replaces it. Returns false when anything failed; the old file is then untouched. A file
// that the write would leave exactly as it is is not written at all (FileWrite.h).
bool writeDictionaryFile(const std::string& path, const Dictionary& dict);
std::string toXml(const Dictionary& dict);

// Convenience look-ups on a dictionary.
const Value* find(const Dictionary& d, const std::string& key);
std::optional<std::int64_t> integerFor(const Dictionary& d, const std::string& key);
std::optional<std::string> stringFor(const Dictionary& d, const std::string& key);
const Dictionary* dictionaryFor(const Dictionary& d, const std::string& key);

}  // namespace fb::plist
