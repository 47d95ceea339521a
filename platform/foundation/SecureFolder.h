#pragma once
// Private folders at fixed names in shared places (a scratch folder in /tmp). A folder is
// private when it is a real folder (not a link) owned by the running user with mode 0700.
//
// ensurePrivateFolder(path, fallback) creates the folder with mode 0700, or accepts an existing
// one that is a real folder of the running user (tightening its mode to 0700). When neither
// works — something else sits at the path, another user owns it, or it cannot be made — it uses
// a private fallback instead, checked the same way: "<runtime dir>/<name>" when the user has a
// private runtime folder ($XDG_RUNTIME_DIR), else "<temp dir>/<name>-<uid>". It writes one
// console line when it falls back and returns the path in use ("" when no private folder
// could be had at all).
//
// recreatePrivateFolder(path, fallback) deletes the folder with everything in it (never
// following a link) and makes it afresh the same way, so that it starts empty.
//
// userPrivateFolder(name, env) is the per-user folder a program or data source keeps its own
// files in: `name` in the user's runtime folder ($XDG_RUNTIME_DIR, when that is itself a
// private folder), else in $HOME/.cache, else "<temp dir>/<name>-<uid>" ($TMPDIR when it names
// a folder, else /tmp): the first of these that is, or can be made, a private folder. Never a
// fixed name in a shared folder that another user could plant.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Environment.h"

namespace fb {

// Where the fallbacks go: the runtime folder ("" for none) and the temporary folder.
struct PrivateFolderFallback {
  std::string runtimeDir;
  std::string tempDir = "/tmp";
  // $XDG_RUNTIME_DIR and /tmp.
  static PrivateFolderFallback fromEnvironment(const EnvLookup& env);
};

std::string ensurePrivateFolder(const std::string& path, const PrivateFolderFallback& fallback);

std::string recreatePrivateFolder(const std::string& path, const PrivateFolderFallback& fallback);

// Whether the path is a private folder now (no link, own, mode 0700).
bool isPrivateFolder(const std::string& path);

// The folder in use, or nothing with the reason in *error.
std::optional<std::string> userPrivateFolder(std::string_view name, const EnvLookup& env,
                                             std::string* error);

}  // namespace fb
