#pragma once
// The running system's version numbers, asked of the platform directly (no shell command).

#include <string>

struct OsVersion {
  bool known = false;
  int major = 0;
  int minor = 0;
  int patch = 0;
  // The product version as the platform states it, e.g. "12.8".
  std::string text;
};

OsVersion readOsVersion();

// "%d.%d.%d".
std::string formatOsVersion(const OsVersion& v);
