#pragma once
// File-system operations of the platform's file manager, on paths.
//
// Contract:
// - Nothing here follows a symbolic link where that could reach outside the path asked for:
//   removal deletes a link, never what it points to, and walks folders without following
//   links; a copy or move never replaces an existing destination.
// - Operations that change something return true on success; on failure they return false and,
//   when `error` is given, put a short reason there (the system's error text).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fb::fm {

// Names of a folder's entries in the order the system returns them, without "." and "..";
// no recursion, no sorting. nullopt when the folder cannot be read.
std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path);

// Whether something exists at the path (a link counts by its target, as the platform's test
// does); isDirectory tells whether it is a folder.
bool fileExists(const std::string& path);
bool fileExists(const std::string& path, bool& isDirectory);

// Creates a folder (mode 0777 less the umask). Without parents the parent must exist and the
// folder must not; with parents every missing folder is made and an existing folder is fine.
bool createDirectory(const std::string& path, bool withParents, std::string* error = nullptr);

// Removes a file, a link or a folder with everything in it. False when nothing was there or
// something could not be removed (what could be removed is gone).
bool removeItem(const std::string& path, std::string* error = nullptr);

// Copies a regular file to a new file (same permission bits). The destination must not exist;
// a failed copy leaves no partial destination behind.
bool copyItem(const std::string& from, const std::string& to, std::string* error = nullptr);

// Moves a file or folder to a new path that must not exist (rename). Across file systems a
// regular file is copied and the original then removed.
bool moveItem(const std::string& from, const std::string& to, std::string* error = nullptr);

// Free bytes of the file system that holds the path (see fb::sysinfo::freeDiskBytes).
std::int64_t freeSpace(const std::string& path);

}  // namespace fb::fm
