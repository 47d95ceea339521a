/*
 * Splits and joins slash-separated path text without looking at the disk. The splitting and
 * joining calls trim trailing slashes first, so "/a/b/" and "/a/b" give equal parts, while
 * endsWithSlash reads the raw text and still tells them apart. A lone "/" survives as the root.
 */
#include "settings/PathText.h"

namespace pathtext {

namespace {

// The text without its trailing slashes; a text of slashes only keeps one.
std::string_view withoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

bool endsWithSlash(std::string_view text) {
  return !text.empty() && text.back() == '/';
}

std::string lastPathComponent(std::string_view path) {
  std::string_view p = withoutTrailingSlashes(path);
  if (p == "/") return "/";
  auto slash = p.rfind('/');
  if (slash == std::string_view::npos) return std::string(p);
  return std::string(p.substr(slash + 1));
}

std::string deletingLastPathComponent(std::string_view path) {
  std::string_view p = withoutTrailingSlashes(path);
  if (p == "/") return "/";
  auto slash = p.rfind('/');
  if (slash == std::string_view::npos) return "";
  // A doubled slash leaves one behind: "/a//b" is cut to "/a/", then trimmed to "/a".
  std::string_view parent = withoutTrailingSlashes(p.substr(0, slash));
  if (parent.empty()) return "/";  // the component sat right below the root
  return std::string(parent);
}

std::string appendingPathComponent(std::string_view path, std::string_view component) {
  while (!component.empty() && component.front() == '/') component.remove_prefix(1);
  std::string_view base = withoutTrailingSlashes(path);
  std::string out(base);
  if (component.empty()) return out;
  // An empty base stays relative, and the root gives "/b", not "//b".
  if (!out.empty() && out != "/") out += '/';
  out += component;
  return out;
}

}  // namespace pathtext
