/*
 * Finds the application bundle around the running executable and reads its resources and property
 * list. Bundle::main takes the executable's path from /proc, derives the bundle folder from it by
 * name alone, and gives nullopt if either step fails. The version lookup goes through infoValue
 * and infoDictionary, and no dictionary is kept between calls.
 */
#include "platform/foundation/Bundle.h"

#include <filesystem>

namespace fb {

namespace fs = std::filesystem;

std::optional<Bundle> Bundle::main() {
  std::optional<std::string> exe = runningExecutablePath();
  if (!exe) return std::nullopt;
  std::optional<std::string> bundle = bundlePathForExecutable(*exe);
  if (!bundle) return std::nullopt;
  return Bundle(*bundle);
}

// Only joins the path; whether the resource exists is left to the caller.
std::string Bundle::pathForResource(std::string_view name) const {
  std::string p = resourcesPath();
  p += '/';
  p += name;
  return p;
}

std::optional<plist::Dictionary> Bundle::infoDictionary() const {
  return plist::readDictionaryFile(infoPlistPath());
}

std::optional<plist::Value> Bundle::infoValue(const std::string& key) const {
  std::optional<plist::Dictionary> info = infoDictionary();
  if (!info) return std::nullopt;
  const plist::Value* v = plist::find(*info, key);
  if (!v) return std::nullopt;
  // Copied out, because `v` points into the local dictionary.
  return *v;
}

// Empty when the list, the key or a string value is missing.
std::string Bundle::shortVersionString() const {
  std::optional<plist::Value> v = infoValue("CFBundleShortVersionString");
  const std::string* text = v ? v->string() : nullptr;
  return text ? *text : std::string();
}

// "/opt/A.app/Contents/MACOS/A" gives "/opt/A.app"; the relative "Contents/MACOS/A" leaves no
// bundle folder and gives nullopt.
std::optional<std::string> bundlePathForExecutable(std::string_view executablePath) {
  fs::path exe(executablePath);
  fs::path folder = exe.parent_path();
  fs::path contents = folder.parent_path();
  if (exe.filename().empty() || folder.filename() != "MACOS" || contents.filename() != "Contents")
    return std::nullopt;
  fs::path bundle = contents.parent_path();
  if (bundle.empty()) return std::nullopt;
  return bundle.string();
}

std::optional<std::string> runningExecutablePath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe.string();
}

}  // namespace fb
