#pragma once
// Path components of POSIX path text, the way the save-folder field is read: trailing slashes
// do not make an empty component, and nothing is expanded ("~" stays literal) or resolved.
//
//   lastPathComponent("/a/b/Scan") == "Scan"    deletingLastPathComponent("/a/b/Scan") == "/a/b"
//   lastPathComponent("/a/b/")     == "b"       deletingLastPathComponent("/a/b/")     == "/a"
//   lastPathComponent("/")         == "/"       deletingLastPathComponent("/Scan")     == "/"
//   lastPathComponent("Batch")     == "Batch"   deletingLastPathComponent("Batch")     == ""
//   appendingPathComponent("/a/", "b") == "/a/b"    appendingPathComponent("", "b") == "b"

#include <string>
#include <string_view>

namespace pathtext {

std::string lastPathComponent(std::string_view path);
std::string deletingLastPathComponent(std::string_view path);
std::string appendingPathComponent(std::string_view path, std::string_view component);
bool endsWithSlash(std::string_view text);

}  // namespace pathtext
