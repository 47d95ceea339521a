#pragma once
// The bridge's own texts: its language tables "<folder>/Localizable.strings" in its bundle's
// Resources, by the language index of its settings (the program's catalogue numbering; an index
// outside 0-26 gives English). A key without an entry shows as the key itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/LanguageFolder.h"

namespace fb::sanebridge {

class BridgeTexts {
 public:
  BridgeTexts(const std::string& resourcesFolder, std::int64_t language);

  std::string text(std::string_view key) const;
  // The text with its "%@" replaced by `argument` (the first one only).
  std::string text(std::string_view key, std::string_view argument) const;

 private:
  std::optional<fb::LanguageFolder> folder_;
};

// "%@" in `format` replaced by `argument`, once. Pure.
std::string fillPlaceholder(std::string_view format, std::string_view argument);

}  // namespace fb::sanebridge
