#pragma once
// Short forms of the debug log's calling conventions, writing through the process-wide log
// object. Each is a no-op costing one test when the log is off or not yet created.

#include <cstdint>
#include <string_view>

namespace fblog {

void entry(std::string_view operation);                         // "In " / 1 / -1 / 0
void exit(std::string_view operation);                          // "Out" / 1 / -1 / 0
void event(std::string_view operation, std::string_view text);  // text / 1 / -1 / 0
void intValue(std::string_view label, std::int64_t value);      // "   " / value (low 32 bits)
void intValueStatus(std::string_view operation, std::string_view label, std::int64_t value);
void textValue(std::string_view label, std::string_view text);  // "   " / 1 / text / 1

}  // namespace fblog
