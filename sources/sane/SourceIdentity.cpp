/*
 * Gives the shared identity reader this bridge's built-in names and has the family read as well.
 */
#include "sources/sane/SourceIdentity.h"

namespace fb::sanebridge {

fb::sourcekit::IdentityNames identityNamesFrom(const std::string& infoPlistPath) {
  return fb::sourcekit::identityNamesFrom(infoPlistPath, kBuiltInNames,
                                          fb::sourcekit::FamilyFromInfo::Read);
}

}  // namespace fb::sanebridge
