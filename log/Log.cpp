/*
 * Maps each kind of log line to one outputDebugLog call with fixed filler arguments. The shared
 * pointer is derived from the global log and its level, so raising debugLevel from 0 by hand has
 * no effect here until refreshActiveOutputLog runs.
 */
#include "log/Log.h"

#include "log/ZvOutputLog.h"

namespace fblog {

using detail::gActiveOutputLog;

void entry(std::string_view operation) {
  if (gActiveOutputLog) gActiveOutputLog->outputDebugLog(operation, "In ", 1, -1, 0);
}

void exit(std::string_view operation) {
  if (gActiveOutputLog) gActiveOutputLog->outputDebugLog(operation, "Out", 1, -1, 0);
}

void event(std::string_view operation, std::string_view text) {
  if (gActiveOutputLog) gActiveOutputLog->outputDebugLog(operation, text, 1, -1, 0);
}

void intValue(std::string_view label, std::int64_t value) {
  // The number travels in the return position, because as data -1 would mean "no data" and be left
  // out.
  if (gActiveOutputLog) gActiveOutputLog->outputDebugLog(label, "   ", low32(value), -1, 0);
}

void intValueStatus(std::string_view operation, std::string_view label, std::int64_t value) {
  if (gActiveOutputLog) gActiveOutputLog->outputDebugLog(operation, label, low32(value), -1, 0);
}

void textValue(std::string_view label, std::string_view text) {
  // Type 1 is required: with type 0 a text counts as no data.
  if (gActiveOutputLog) gActiveOutputLog->outputDebugLog(label, "   ", 1, text, 1);
}

}  // namespace fblog
