/*
 * Resolves the feeder's names through the shared reader, with the built-in names as its starting
 * point.
 */
#include "sources/virtual/SourceIdentity.h"

namespace fb::virtualfeeder {

fb::sourcekit::IdentityNames identityNamesFrom(const std::string& infoPlistPath) {
  return fb::sourcekit::identityNamesFrom(infoPlistPath, kBuiltInNames,
                                          fb::sourcekit::FamilyFromInfo::Kept);
}

}  // namespace fb::virtualfeeder
