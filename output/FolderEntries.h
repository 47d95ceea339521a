#pragma once
// The entries of a page folder and their order.

#include <string>
#include <vector>

// The names of a folder's entries (hidden ones included, "." and ".." not) in the order the
// file system lists them; empty when the folder cannot be listed.
std::vector<std::string> folderEntryNames(const std::string& folder);

// A new list with the same strings in ascending byte-wise order (case-sensitive, digits not
// read as numbers): "Image_00002.jpg" before "Image_00010.jpg", "B" before "a".
std::vector<std::string> sortArray(const std::vector<std::string>& list);

// The path of an entry: the folder (given with or without its trailing "/") plus the name.
std::string entryPath(const std::string& folder, const std::string& name);
