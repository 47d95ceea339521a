#include "platform/foundation/SystemVersion.h"

#include <sys/utsname.h>

#include "platform/foundation/FileRead.h"

namespace fb {

namespace {

std::optional<std::string> readSmallFile(const char* path) {
  // These files are a few hundred bytes; a huge one is not an os-release file.
  auto text = file::readFileText(path, std::size_t{1} << 16);
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<ParsedVersion> parseVersionNumbers(std::string_view text) {
  ParsedVersion parsed;
  int* fields[] = {&parsed.version.major, &parsed.version.minor, &parsed.version.patch};
  std::size_t i = 0;
  while (parsed.components < 3) {
    std::size_t start = i;
    long long value = 0;
    // Nine digits at most go into one number, so value stays within 999999999 and the cast to int
    // cannot overflow.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 9)
      value = value * 10 + (text[i++] - '0');
    if (i == start) break;
    *fields[parsed.components++] = static_cast<int>(value);
    // A dot is stepped over only when a digit follows it, so "12." gives one component, and "12.8"
    // gives two.
    if (i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9')
      ++i;
    else
      break;
  }
  if (parsed.components == 0) return std::nullopt;
  return parsed;
}

std::optional<std::string> osReleaseValue(std::string_view osRelease, std::string_view key) {
  std::optional<std::string> result;
  std::size_t at = 0;
  while (at < osRelease.size()) {
    std::size_t end = osRelease.find('\n', at);
    if (end == std::string_view::npos) end = osRelease.size();
    std::string_view line = trim(osRelease.substr(at, end - at));
    // For a last line without a newline this lands one past the size, which ends the loop.
    at = end + 1;
    if (line.empty() || line.front() == '#') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || trim(line.substr(0, eq)) != key) continue;
    std::string_view value = trim(line.substr(eq + 1));
    std::string out;
    // Holds the quote character now open, or 0 outside quotes. The other kind of quote inside is
    // kept as text, so "a'b" in double quotes gives a'b; a backslash takes the next character
    // literally except within single quotes.
    char quote = 0;
    for (std::size_t k = 0; k < value.size(); ++k) {
      char c = value[k];
      if (quote == 0 && (c == '"' || c == '\''))
        quote = c;
      else if (c == quote)
        quote = 0;
      else if (c == '\\' && quote != '\'' && k + 1 < value.size())
        out.push_back(value[++k]);
      else
        out.push_back(c);
    }
    result = out;  // a later assignment wins, as in a shell
  }
  return result;
}

SystemVersion systemVersionFrom(const std::optional<std::string>& osRelease,
                                const std::optional<std::string>& debianVersion,
                                const std::optional<std::string>& kernelRelease) {
  std::optional<ParsedVersion> fromOs;
  if (osRelease)
    if (std::optional<std::string> id = osReleaseValue(*osRelease, "VERSION_ID"))
      fromOs = parseVersionNumbers(*id);
  if (fromOs) {
    // "12.0" already has two components and is kept. A Debian text that starts with no number, or
    // names another major, leaves the os-release version standing.
    if (fromOs->components == 1 && debianVersion) {
      std::optional<ParsedVersion> point = parseVersionNumbers(trim(*debianVersion));
      if (point && point->version.major == fromOs->version.major) return point->version;
    }
    return fromOs->version;
  }
  // Also reached when VERSION_ID is present but does not begin with a digit.
  if (kernelRelease)
    if (std::optional<ParsedVersion> kernel = parseVersionNumbers(*kernelRelease))
      return kernel->version;
  return {};
}

SystemVersion currentSystemVersion() {
  // The system the process runs on does not change under it: read once.
  static const SystemVersion version = [] {
    std::optional<std::string> osRelease = readSmallFile("/etc/os-release");
    if (!osRelease) osRelease = readSmallFile("/usr/lib/os-release");
    std::optional<std::string> kernel;
    struct utsname names {};
    if (::uname(&names) == 0) kernel = names.release;
    return systemVersionFrom(osRelease, readSmallFile("/etc/debian_version"), kernel);
  }();
  return version;
}

std::string formatSystemVersion(const SystemVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

}  // namespace fb
