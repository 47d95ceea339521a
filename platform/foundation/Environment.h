#pragma once
// Reading environment variables through a replaceable lookup, so that the functions that
// depend on the environment can be tested as pure functions over a table.

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace fb {

// The value of a variable, or nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// One variable of the process's own environment, or nullopt when it is not set. Every look-up
// of the process environment goes through here.
std::optional<std::string> environmentVariable(const std::string& name);
// The process's own environment, as a lookup.
EnvLookup processEnvironment();
// A fixed environment (tests).
EnvLookup fixedEnvironment(std::map<std::string, std::string> variables);

}  // namespace fb
