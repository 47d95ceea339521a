#pragma once
// Test-only settings of feederbench-cli, read from the environment by the CLI alone (the
// program itself reads no environment variable): the free memory, free-disk readings for one
// folder, page writes that fail, and the decoders' page-size limit. See cliHelpText.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct TestSeams {
  std::optional<std::uint64_t> freeMemory;
  struct FreeDisk {
    std::string folder;
    std::vector<std::int64_t> readings;  // successive answers; the last repeats
  };
  std::optional<FreeDisk> freeDisk;
  // Page number (from 1) → writer result.
  std::map<std::int64_t, std::int32_t> pageFaults;
  // The most bytes a decoded page may take (in place of 4 GiB).
  std::optional<std::uint64_t> pageBytes;
};

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// nullopt with `error` set when a setting is malformed.
std::optional<TestSeams> parseTestSeams(const EnvironmentLookup& lookup, std::string* error);

// Whether `path` is `folder` or lies inside it (trailing slashes ignored).
bool pathIsInFolder(const std::string& path, const std::string& folder);

// Installs the seams for the rest of the process.
void installTestSeams(const TestSeams& seams);
