/*
 * Copies the platform's version numbers into an OsVersion, or leaves its defaults (known false,
 * text empty) when none could be read.
 */
#include "app/OsVersion.h"

#include <cstdio>

#include "platform/foundation/SystemVersion.h"

OsVersion readOsVersion() {
  fb::SystemVersion v = fb::currentSystemVersion();
  OsVersion out;
  // 0.0.0 is what the platform gives when nothing could be read.
  out.known = !(v.major == 0 && v.minor == 0 && v.patch == 0);
  if (!out.known) return out;
  out.major = v.major;
  out.minor = v.minor;
  out.patch = v.patch;
  out.text = fb::formatSystemVersion(v);
  return out;
}

std::string formatOsVersion(const OsVersion& v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%d.%d.%d", v.major, v.minor, v.patch);
  return buffer;
}
