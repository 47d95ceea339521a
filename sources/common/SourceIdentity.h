#pragma once
// What a data source says about itself in DG_CONTROL / DAT_IDENTITY / MSG_GET: version 1.0
// ("1.00", English, USA), the protocol version of TwainTypes.h, the control and image groups,
// and its names. A bundle's own Info.plist "Manufacturer" and "ProductName" (and, for a source
// that allows it, "ProductFamily") win over the built-in names when they are non-empty texts, so
// that differently named copies of one plugin are different sources. Names are cut to their
// fields without splitting a UTF-8 character.

#include <string>

#include "platform/twain/TwainTypes.h"

namespace fb::sourcekit {

struct IdentityNames {
  std::string manufacturer;
  std::string productFamily;
  std::string productName;
};

inline constexpr const char* kVersionInfo = "1.00";

// Whether the Info.plist may rename the product family too.
enum class FamilyFromInfo { Kept, Read };

// `builtIn` with whatever the Info.plist at this path states instead; `builtIn` as it is when
// the file is missing or unreadable.
IdentityNames identityNamesFrom(const std::string& infoPlistPath, IdentityNames builtIn,
                                FamilyFromInfo family);

// Fills every field but Id, which the manager assigns and which is kept.
void fillIdentity(TW_IDENTITY& identity, const IdentityNames& names);

}  // namespace fb::sourcekit
