#pragma once
// Building the text of one debug-log line from the five arguments of the output operation, and
// the record that is appended to the log file for it.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace fblog {

// The data argument: a text when the line's type is 1, otherwise an integer of which the low
// 32 bits count, -1 meaning that there is no data.
class LogData {
 public:
  template <std::integral T>
  LogData(T value) : value_(static_cast<std::int64_t>(value)) {}
  LogData(std::string_view text) : value_(text) {}
  LogData(const std::string& text) : value_(std::string_view(text)) {}
  LogData(const char* text) : value_(std::string_view(text ? text : "")) {}

  // The integer meaning: the low 32 bits as a signed number; a text counts as no data (-1).
  std::int32_t integer() const;
  // The text meaning: the text itself, or an integer in decimal (its low 32 bits).
  std::string text() const;

 private:
  std::variant<std::int64_t, std::string_view> value_;
};

// The low 32 bits of a value as a signed 32-bit number.
constexpr std::int32_t low32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The message by the table of patterns:
//   type 1                            "%@ %d: %@ : %@"  status, return, name, data text
//   data -1, status not empty         "%@ %d: %@"       status, return, name
//   data -1, status empty             "%@"              name
//   any other data                    "%@ %d: %@ : %d"  status, return, name, data
// Types other than 0 and 1 behave as 0.
std::string buildLogMessage(std::string_view name, std::string_view functionStatus,
                            std::int32_t functionReturn, const LogData& data, std::int32_t type);

// One record of the log file: "<time stamp> ==> <message>\n" as UTF-16 little-endian, led by
// its own byte-order mark.
std::string encodeLogRecord(std::string_view timeStamp, std::string_view message);

}  // namespace fblog
