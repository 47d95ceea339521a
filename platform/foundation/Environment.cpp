/*
 * Supplies the two lookups behind EnvLookup: the live process environment, and a table that the
 * returned function owns.
 */
#include "platform/foundation/Environment.h"

#include <cstdlib>

namespace fb {

std::optional<std::string> environmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  // A variable set to nothing gives an empty string, not nullopt.
  return std::string(value);
}

EnvLookup processEnvironment() {
  return &environmentVariable;
}

EnvLookup fixedEnvironment(std::map<std::string, std::string> variables) {
  return [vars = std::move(variables)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace fb
