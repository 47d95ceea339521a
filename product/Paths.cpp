/*
 * Prefixes the default paths with a root by plain concatenation, so root "/a" gives "/a/tmp/1.jpg"
 * and an empty root leaves the defaults.
 */
#include "product/Paths.h"

Paths Paths::under(const std::string& root, const std::string& bundlePath) {
  Paths defaults;
  Paths p;
  p.sourcesFolder = root + defaults.sourcesFolder;
  p.scratchFolder = root + defaults.scratchFolder;
  p.tempFolder = root + defaults.tempFolder;
  p.previewPage = root + defaults.previewPage;
  p.thumbnailFile = root + defaults.thumbnailFile;
  p.debugConfig = root + defaults.debugConfig;
  p.bundlePath = bundlePath;
  return p;
}
