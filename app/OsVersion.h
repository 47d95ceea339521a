#pragma once
// The running system's version numbers, asked of the platform directly (no shell command).

#include <cstdint>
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

// The numbers the application object keeps of it (0 when not read).
struct SystemVersionNumbers {
  std::int32_t mVersionMajor = 0;
  std::int32_t mVersionMinor = 0;
  std::int32_t mVersionBugFix = 0;
};

// "%d.%d.%d".
std::string formatOsVersion(const OsVersion& v);
