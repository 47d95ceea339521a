#pragma once
// The feeder's names in DG_CONTROL / DAT_IDENTITY / MSG_GET: the shared identity
// (sources/common/SourceIdentity.h) with these built-in names. A bundle's own Info.plist
// "Manufacturer" and "ProductName" win over them; the product family stays the built-in one.

#include <string>

#include "sources/common/SourceIdentity.h"

namespace fb::virtualfeeder {

inline const fb::sourcekit::IdentityNames kBuiltInNames{"Zelvora", "LeafKeeper",
                                                        "Zelvora Virtual Feeder"};

// The built-in names with whatever the Info.plist at this path states instead.
fb::sourcekit::IdentityNames identityNamesFrom(const std::string& infoPlistPath);

using fb::sourcekit::fillIdentity;

}  // namespace fb::virtualfeeder
