#pragma once
// The running system's version numbers (major, minor, patch).
//
// Source: VERSION_ID of /etc/os-release (or /usr/lib/os-release), e.g. "12" or "12.8". When it
// holds only the major number, Debian's /etc/debian_version gives the point release if it
// names the same major ("12.11" → 12.11.0). Without a VERSION_ID the kernel release from uname
// is used ("6.1.0-18-amd64" → 6.1.0). Nothing readable gives 0.0.0.

#include <optional>
#include <string>
#include <string_view>

namespace fb {

struct SystemVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
  bool operator==(const SystemVersion&) const = default;
};

// Leading dot-separated numbers of a text ("12.8", "6.1.0-18-amd64", "12"), up to three;
// missing ones are 0. nullopt when the text does not begin with a number. components tells how
// many numbers were present.
struct ParsedVersion {
  SystemVersion version;
  int components = 0;
};
std::optional<ParsedVersion> parseVersionNumbers(std::string_view text);

// The value of KEY=value in an os-release text, without its quotes; nullopt when absent.
std::optional<std::string> osReleaseValue(std::string_view osRelease, std::string_view key);

// The version from the three sources' texts (each possibly unavailable).
SystemVersion systemVersionFrom(const std::optional<std::string>& osRelease,
                                const std::optional<std::string>& debianVersion,
                                const std::optional<std::string>& kernelRelease);

// Read once per process.
SystemVersion currentSystemVersion();

// "%d.%d.%d".
std::string formatSystemVersion(const SystemVersion& v);

}  // namespace fb
