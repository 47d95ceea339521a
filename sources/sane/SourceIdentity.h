#pragma once
// The bridge's names in DG_CONTROL / DAT_IDENTITY / MSG_GET: the shared identity
// (sources/common/SourceIdentity.h) with these built-in names. The bundle's own Info.plist
// "Manufacturer", "ProductFamily" and "ProductName" win over them.

#include <string>

#include "sources/common/SourceIdentity.h"

namespace fb::sanebridge {

inline const fb::sourcekit::IdentityNames kBuiltInNames{"Zelvora", "LeafKeeper",
                                                        "Zelvora SANE Bridge"};

fb::sourcekit::IdentityNames identityNamesFrom(const std::string& infoPlistPath);

using fb::sourcekit::fillIdentity;

}  // namespace fb::sanebridge
