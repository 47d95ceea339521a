#pragma once
// What the bridge says about itself in DG_CONTROL / DAT_IDENTITY / MSG_GET. The bundle's own
// Info.plist "Manufacturer" and "ProductName" win over the built-in names.

#include <string>

#include "platform/twain/TwainTypes.h"

namespace fb::sanebridge {

struct IdentityNames {
  std::string manufacturer = "Zelvora";
  std::string productFamily = "LeafKeeper";
  std::string productName = "Zelvora SANE Bridge";
};

inline constexpr const char* kVersionInfo = "1.00";

IdentityNames identityNamesFrom(const std::string& infoPlistPath);

// Fills every field but Id, which the manager assigns and which is kept.
void fillIdentity(TW_IDENTITY& identity, const IdentityNames& names);

}  // namespace fb::sanebridge
