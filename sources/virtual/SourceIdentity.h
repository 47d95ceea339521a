#pragma once
// What the feeder says about itself in DG_CONTROL / DAT_IDENTITY / MSG_GET. A bundle's own
// Info.plist "Manufacturer" and "ProductName" win over the built-in names, so that differently
// named copies of the one plugin are different sources.

#include <string>

#include "platform/twain/TwainTypes.h"

namespace fb::virtualfeeder {

struct IdentityNames {
  std::string manufacturer = "Zelvora";
  std::string productFamily = "LeafKeeper";
  std::string productName = "Zelvora Virtual Feeder";
};

inline constexpr const char* kVersionInfo = "1.00";

// The built-in names with whatever the Info.plist at this path states instead.
IdentityNames identityNamesFrom(const std::string& infoPlistPath);

// Fills every field but Id, which the manager assigns and which is kept.
void fillIdentity(TW_IDENTITY& identity, const IdentityNames& names);

}  // namespace fb::virtualfeeder
