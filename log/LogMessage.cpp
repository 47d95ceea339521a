/*
 * Turns the arguments of a log call into a message, and a message into the bytes of a file record.
 * LogData only views its text, so the text must outlive the call.
 */
#include "log/LogMessage.h"

#include "platform/foundation/TextEncoding.h"

namespace fblog {

std::int32_t LogData::integer() const {
  // 4294967295 also becomes -1 here and so counts as no data.
  if (auto* v = std::get_if<std::int64_t>(&value_)) return low32(*v);
  return -1;
}

std::string LogData::text() const {
  if (auto* t = std::get_if<std::string_view>(&value_)) return std::string(*t);
  return std::to_string(low32(std::get<std::int64_t>(value_)));
}

std::string buildLogMessage(std::string_view name, std::string_view functionStatus,
                            std::int32_t functionReturn, const LogData& data, std::int32_t type) {
  auto head = [&] {
    std::string s(functionStatus);
    s += ' ';
    s += std::to_string(functionReturn);
    s += ": ";
    s += name;
    return s;
  };
  if (type == 1) return head() + " : " + data.text();
  std::int32_t value = data.integer();
  // Name "load", status "In", return 1 and data -1 give "In 1: load"; data 7 gives "In 1: load :
  // 7".
  if (value == -1) return functionStatus.empty() ? std::string(name) : head();
  return head() + " : " + std::to_string(value);
}

std::string encodeLogRecord(std::string_view timeStamp, std::string_view message) {
  std::string record(timeStamp);
  record += " ==> ";
  record += message;
  record += '\n';
  return fb::text::utf16leWithBom(record);
}

}  // namespace fblog
