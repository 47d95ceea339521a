#pragma once
// The feeder's messages to the user, in its own language: written to the console and handed
// to the dialog seam, which shows them where there are windows.

#include <cstdint>
#include <string>

#include "sources/virtual/SetupUi.h"

namespace fb::virtualfeeder {

// The text of `key` in the feeder's table for `language` (English outside 0-26).
std::string feederText(const std::string& resourcesFolder, std::int64_t language, const char* key);

// "The document feeder is empty.": a scan found no page to give.
void tellFeederEmpty(const std::string& resourcesFolder, std::int64_t language, SetupUi& ui);

}  // namespace fb::virtualfeeder
